// Multimedia timers: callbacks at a fixed delay or period on one timer thread of the process.
//
// Callbacks of all timers run one at a time on that thread. A callback may kill its own timer (or
// any other). timeKillEvent called from another thread waits until a running callback of that timer
// has returned, so after it returns the callback never runs again; called from inside the callback
// it returns at once.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_CALLBACK_EVENT_SET = 0x0010;
constexpr UINT TIME_CALLBACK_EVENT_PULSE = 0x0020;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

// uDelay in ms (at least 1). With TIME_CALLBACK_EVENT_SET/PULSE lpTimeProc is an event handle
// (cast) that is set or pulsed instead of a call. Returns the timer id, 0 on failure.
MMRESULT timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser,
                      UINT fuEvent);
// MMSYSERR_INVALPARAM for an id that is not (or no longer: a one-shot that has fired) a timer.
MMRESULT timeKillEvent(UINT uTimerID);
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);
MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc);
// Milliseconds of the monotonic clock.
DWORD timeGetTime();
