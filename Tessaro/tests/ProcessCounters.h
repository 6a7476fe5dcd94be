// What the process holds, for the tests and benchmarks that check what DTMs leave behind: its
// resident memory, its threads and its windows.
#pragma once

#include "platform/win32/Sync.h"
#include "platform/win32/Window.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace processcounters {

inline double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

inline double Threads() {
    std::error_code ec;
    double count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}

// Message-only windows are not enumerated; handles are numbered in the order they are made, so the
// windows alive among the handle values handed out between two marks are counted.
inline ULONG_PTR HandleMark() {
    HANDLE mark = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(mark);
    return reinterpret_cast<ULONG_PTR>(mark);
}

inline double WindowsSince(ULONG_PTR start, ULONG_PTR end) {
    double count = 0;
    for (ULONG_PTR value = start; value < end; value += 4)
        if (IsWindow(reinterpret_cast<HWND>(value)))
            ++count;
    return count;
}

inline double WindowsAlive() {
    return WindowsSince(4, HandleMark());
}

} // namespace processcounters
