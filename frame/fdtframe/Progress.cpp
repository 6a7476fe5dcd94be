#include "frame/fdtframe/Progress.h"

#include "platform/base/Text.h"

#include <ostream>

namespace fdtframe {

void CProgressLine::Show(const std::wstring& tag, const std::wstring& title, int percent, bool visible) {
    if (!visible) {
        End();
        return;
    }
    std::string line = text::ToUtf8(tag) + ":";
    // Appended piece by piece: g++ 12 takes "literal" + a temporary string for an overlapping copy.
    if (!title.empty()) {
        line += ' ';
        line += text::ToUtf8(title);
    }
    if (percent >= 0) {
        line += ' ';
        line += std::to_string(percent);
        line += '%';
    }
    if (line == m_last)
        return;
    m_last = line;
    if (m_terminal) {
        m_out << "\r\033[K" << line << std::flush;
        m_open = true;
    } else {
        m_out << line << "\n";
    }
}

void CProgressLine::End() {
    if (m_open)
        m_out << "\n" << std::flush;
    m_open = false;
    m_last.clear();
}

frameservices::FrameSettings MakeFrameSettings(const Options& options, std::ostream& out, std::ostream& err,
                                               CProgressLine& progress) {
    frameservices::FrameSettings settings;
    settings.fdtVersion = options.fdtVersion;
    settings.schemaRoot = options.schemas;
    settings.consoleOnly = options.console;
    if (options.answer)
        settings.answer = text::FromUtf8(*options.answer);
    settings.show = [&out, &progress](const std::wstring& line) {
        progress.End();
        out << text::ToUtf8(line) << "\n";
    };
    settings.error = [&err, &progress](const std::wstring& line) {
        progress.End();
        err << text::ToUtf8(line) << "\n";
    };
    if (!options.quiet)
        settings.progress = [&progress](const std::wstring& tag, const std::wstring& title, int percent,
                                        bool visible) { progress.Show(tag, title, percent, visible); };
    if (options.trace)
        settings.trace = [&err](const std::wstring& line) { err << "trace: " << text::ToUtf8(line) << "\n"; };
    return settings;
}

} // namespace fdtframe
