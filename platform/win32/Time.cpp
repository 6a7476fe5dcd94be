#include "platform/win32/Time.h"

#include "platform/win32/ThreadState.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <ctime>
#include <sys/time.h>

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kEpochDifference = 11644473600ULL;

ULONGLONG MonotonicMilliseconds() {
    using namespace std::chrono;
    return static_cast<ULONGLONG>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

enum class ClockMode { Real, Whole, TimersOnly };

// The manual clock: where it started on the real clocks and how far it has been moved. The starts
// are written before mode, and only while mode is Real.
struct CManualClockState {
    std::atomic<ClockMode> mode{ClockMode::Real};
    std::atomic<LONGLONG> advanced{0}; // ms
    win32::kernel::TimePoint steadyStart;
    ULONGLONG tickStart = 0;
    timespec realtimeStart{};
};

CManualClockState& Manual() {
    static CManualClockState* state = new CManualClockState; // never destroyed: threads may run at exit
    return *state;
}

ClockMode Mode() {
    return Manual().mode.load(std::memory_order_acquire);
}

ULONGLONG TickMilliseconds() {
    if (Mode() == ClockMode::Whole)
        return Manual().tickStart + static_cast<ULONGLONG>(Manual().advanced.load());
    return MonotonicMilliseconds();
}

timespec RealtimeNow() {
    timespec ts{};
    if (Mode() != ClockMode::Whole) {
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts;
    }
    ts = Manual().realtimeStart;
    LONGLONG ns = ts.tv_nsec + Manual().advanced.load() % 1000 * 1000000;
    ts.tv_sec += static_cast<time_t>(Manual().advanced.load() / 1000 + ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    return ts;
}

void Fill(SYSTEMTIME* st, const std::tm& tm, long milliseconds) {
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec);
    st->wMilliseconds = static_cast<WORD>(milliseconds);
}

} // namespace

DWORD GetTickCount() {
    return static_cast<DWORD>(TickMilliseconds());
}
ULONGLONG GetTickCount64() {
    return TickMilliseconds();
}

void GetSystemTime(SYSTEMTIME* st) {
    if (!st)
        return;
    timespec ts = RealtimeNow();
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    Fill(st, tm, ts.tv_nsec / 1000000);
}

void GetLocalTime(SYSTEMTIME* st) {
    if (!st)
        return;
    timespec ts = RealtimeNow();
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    Fill(st, tm, ts.tv_nsec / 1000000);
}

void GetSystemTimeAsFileTime(FILETIME* ft) {
    if (!ft)
        return;
    timespec ts = RealtimeNow();
    ULONGLONG v = (static_cast<ULONGLONG>(ts.tv_sec) + kEpochDifference) * 10000000ULL +
                  static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    ft->dwLowDateTime = static_cast<DWORD>(v);
    ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
    if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601)
        return FALSE;
    std::tm tm{};
    tm.tm_year = st->wYear - 1900;
    tm.tm_mon = st->wMonth - 1;
    tm.tm_mday = st->wDay;
    tm.tm_hour = st->wHour;
    tm.tm_min = st->wMinute;
    tm.tm_sec = st->wSecond;
    time_t secs = timegm(&tm);
    ULONGLONG v =
        static_cast<ULONGLONG>(static_cast<LONGLONG>(secs) + static_cast<LONGLONG>(kEpochDifference)) *
            10000000ULL +
        static_cast<ULONGLONG>(st->wMilliseconds) * 10000ULL;
    ft->dwLowDateTime = static_cast<DWORD>(v);
    ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
    if (!ft || !st)
        return FALSE;
    ULONGLONG v = (static_cast<ULONGLONG>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    if (v >= 0x8000000000000000ULL)
        return FALSE;
    LONGLONG secs = static_cast<LONGLONG>(v / 10000000ULL) - static_cast<LONGLONG>(kEpochDifference);
    time_t t = static_cast<time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    Fill(st, tm, static_cast<long>((v / 10000ULL) % 1000ULL));
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* c) {
    if (!c)
        return FALSE;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    c->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* f) {
    if (!f)
        return FALSE;
    f->QuadPart = 1000000000LL;
    return TRUE;
}

namespace win32 {

namespace kernel {
TimePoint TimerNow() {
    if (Mode() == ClockMode::Real)
        return Clock::now();
    return Manual().steadyStart + std::chrono::milliseconds(Manual().advanced.load());
}
bool TimerClockIsManual() {
    return Mode() != ClockMode::Real;
}
} // namespace kernel

CManualClock::CManualClock(Scope scope) {
    CManualClockState& m = Manual();
    assert(m.mode.load() == ClockMode::Real && "one manual clock at a time");
    m.advanced = 0;
    m.steadyStart = kernel::Clock::now();
    m.tickStart = MonotonicMilliseconds();
    clock_gettime(CLOCK_REALTIME, &m.realtimeStart);
    m.mode.store(scope == Scope::Whole ? ClockMode::Whole : ClockMode::TimersOnly, std::memory_order_release);
}

CManualClock::~CManualClock() {
    Manual().mode.store(ClockMode::Real, std::memory_order_release);
    // Timers set on the manual clock are due on the real one now; waiting threads look again.
    kernel::Threads().ForEach([](const std::shared_ptr<kernel::CThreadState>& t) { t->queue.ClockMoved(); });
}

void CManualClock::Advance(DWORD milliseconds) {
    Manual().advanced.fetch_add(milliseconds);
    kernel::Threads().ForEach([](const std::shared_ptr<kernel::CThreadState>& t) { t->queue.ClockMoved(); });
}

} // namespace win32
