// The debugger output of the DTMs a run loads (OutputDebugString: their information documents, a
// logger without its file) goes to fdtframe's log file, and with --trace to standard error too,
// instead of standing on the terminal. One per run; the output is dropped once it is gone.
#pragma once

#include <fstream>
#include <string>

namespace fdtframe {

// fdtframe/fdtframe.log in the application-data folder.
std::string DebugLogPath();

// The sink is called from any thread, one call at a time.
class CDebugLog {
public:
    explicit CDebugLog(bool trace);
    ~CDebugLog();
    CDebugLog(const CDebugLog&) = delete;
    CDebugLog& operator=(const CDebugLog&) = delete;

private:
    void Write(std::wstring_view text);

    std::ofstream m_file;
    bool m_trace;
};

} // namespace fdtframe
