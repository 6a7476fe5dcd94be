#include "common/Paths.h"

#include "platform/win32/File.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"

#include <cstdlib>
#include <vector>

namespace {
bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}
} // namespace

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& file) {
    if (folder.empty())
        return L".\\" + file;
    return IsSeparator(folder.back()) ? folder + file : folder + L"\\" + file;
}

std::wstring JoinUrlPath(const std::wstring& first, const std::wstring& second) {
    if (!first.empty() && first.back() == L'/')
        return first + second;
    return first + L"/" + second;
}

std::wstring GetModuleDirectory(HMODULE module) {
    try {
        if (const char* folder = std::getenv("DTM_MODULE_DIR"); folder && *folder) {
            std::wstring windowsFolder = win32::WindowsPath(folder);
            if (!IsSeparator(windowsFolder.back()))
                windowsFolder += L'\\';
            return windowsFolder;
        }
        // MAX_PATH first; build trees here can nest deeper than Windows paths did, so grow as needed.
        std::vector<wchar_t> name(MAX_PATH);
        for (;;) {
            const DWORD n = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
            if (n == 0)
                return std::wstring();
            if (n < name.size())
                break;
            name.resize(name.size() * 2);
        }
        std::vector<wchar_t> full(MAX_PATH);
        wchar_t* filePart = nullptr;
        for (;;) {
            const DWORD n =
                GetFullPathNameW(name.data(), static_cast<DWORD>(full.size()), full.data(), &filePart);
            if (n == 0)
                return std::wstring();
            if (n < full.size())
                break;
            full.resize(n + 1);
        }
        if (filePart)
            *filePart = L'\0';
        return std::wstring(full.data());
    } catch (...) {
        return std::wstring();
    }
}
