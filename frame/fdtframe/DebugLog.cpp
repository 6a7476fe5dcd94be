#include "frame/fdtframe/DebugLog.h"

#include "platform/base/Text.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Folder.h"
#include "platform/win32/Path.h"

#include <cstdio>
#include <filesystem>

namespace fdtframe {

std::string DebugLogPath() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return win32::NativePath(folder) + "/fdtframe/fdtframe.log";
}

CDebugLog::CDebugLog(bool trace) : m_trace(trace) {
    const std::filesystem::path path = DebugLogPath();
    std::error_code ec;
    if (!path.empty() && (std::filesystem::create_directories(path.parent_path(), ec), !ec))
        m_file.open(path, std::ios::app | std::ios::binary);
    win32::SetDebugOutputSink([this](std::wstring_view text) { Write(text); });
}

CDebugLog::~CDebugLog() {
    // A thread of a DTM may still say something: it goes nowhere, never to the terminal.
    win32::SetDebugOutputSink([](std::wstring_view) {});
}

void CDebugLog::Write(std::wstring_view text) {
    std::string line = text::ToUtf8(text);
    if (line.empty() || line.back() != '\n')
        line += '\n';
    if (m_file.is_open())
        m_file.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
    if (m_trace) {
        const std::string traced = "trace: debug output: " + line;
        std::fwrite(traced.data(), 1, traced.size(), stderr);
        std::fflush(stderr);
    }
}

} // namespace fdtframe
