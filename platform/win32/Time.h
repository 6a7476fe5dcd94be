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
