// Progress as fdtframe prints it: one line rewritten in place on a terminal, a plain line per
// change otherwise. Frame thread only.
#pragma once

#include "frame/fdtframe/CommandLine.h"
#include "frame/services/FrameContainer.h"

#include <iosfwd>
#include <string>

namespace fdtframe {

class CProgressLine {
public:
    CProgressLine(std::ostream& out, bool terminal) : m_out(out), m_terminal(terminal) {}
    ~CProgressLine() { End(); }
    void Show(const std::wstring& tag, const std::wstring& title, int percent, bool visible);
    // Leaves the line on a terminal so that the next output starts on a fresh one.
    void End();

private:
    std::ostream& m_out;
    bool m_terminal;
    bool m_open = false;
    std::string m_last;
};

// The frame's settings from the options: output, errors, progress, trace and the dialog answer.
frameservices::FrameSettings MakeFrameSettings(const Options& options, std::ostream& out, std::ostream& err,
                                               CProgressLine& progress);

} // namespace fdtframe
