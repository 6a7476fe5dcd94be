// Clocks: tick counts, wall-clock time as SYSTEMTIME/FILETIME, the performance counter.
#pragma once

#include "platform/base/Types.h"

// Milliseconds of a monotonic clock; the 32-bit form wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// UTC and local time, with milliseconds and the day of the week (0 = Sunday).
void GetSystemTime(SYSTEMTIME* lpSystemTime);
void GetLocalTime(SYSTEMTIME* lpSystemTime);
// 100-ns intervals since 1601-01-01 UTC.
void GetSystemTimeAsFileTime(FILETIME* lpSystemTimeAsFileTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

namespace win32 {

// A clock that tests move by hand, on while an object of this class lives (one at a time in the
// process; it should be made before the windows and timers it drives).
// Whole: tick counts, system and local time and window timers follow it; due window timers are
// queued and threads waiting for them wake when it moves. Waits on handles keep real time.
// TimersOnly: only window timers (SetTimer) follow it; code that bounds its waits with tick-count
// loops keeps working.
class CManualClock {
public:
    enum class Scope { Whole, TimersOnly };

    explicit CManualClock(Scope scope = Scope::Whole);
    ~CManualClock();
    CManualClock(const CManualClock&) = delete;
    CManualClock& operator=(const CManualClock&) = delete;

    void Advance(DWORD milliseconds);
};

} // namespace win32
