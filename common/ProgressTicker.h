// CProgressTicker: keeps the frame's progress display moving while the DTM does something it cannot measure.
#pragma once

#include "platform/base/Types.h"

#include <memory>
#include <string>

// Where a ticker reports to. The DTM's notification interface provides it; the report must not
// throw (the implementation swallows the frame's failures). Called on the ticker's own thread.
class IProgressSink {
public:
    virtual ~IProgressSink() = default;
    virtual void SignalProgress(const std::wstring& title, SHORT percent, bool show) = 0;
};

// Told on the ticker's thread when a time-mode run has reached its duration (not when it was
// stopped or terminated first).
class IProgressFinished {
public:
    virtual ~IProgressFinished() = default;
    virtual void OnProgressFinished() = 0;
};

// The owner thread calls every operation; one worker thread reports (title, percent, show) at a
// fixed interval and, when a run ends, (title, 100, false) so that the frame removes the display.
class CProgressTicker {
public:
    enum State : LONG {
        STATE_TIME_MODE = 0,
        STATE_STEP_MODE = 1,
        STATE_STOPPED = 2, // not initialised, or terminated
        STATE_IDLE = 3,    // the worker waits for a run
    };

    virtual ~CProgressTicker() = default;

    // Keeps sink, finished (optional) and show, also when already initialised; neither pointer is
    // owned. The first call (and the first after Terminate) starts the worker; false when that fails.
    virtual bool Initialize(IProgressSink* sink, IProgressFinished* finished, bool show) = 0;
    // Ends a run (with its final report) and the worker, waiting for it while dispatching messages.
    virtual void Terminate() = 0;
    // Step mode: 0, then step, 2 * step ... up to 100, then again from step, until stopped. Throws
    // CBaseException 528 when not initialised and 551 for a step outside 0..100; false while a run
    // is active (nothing changes). The step is a SHORT so that the call selects this form.
    virtual bool RunProgress(DWORD intervalMs, SHORT percentStep, const std::wstring& title) = 0;
    // Time mode: the elapsed part of the duration, then the finished callback once the duration is
    // reached. False while a run is active and for a duration of INFINITE; 528 when not initialised.
    virtual bool RunProgress(DWORD intervalMs, DWORD durationMs, const std::wstring& title) = 0;
    // Signals the run to stop and polls until the worker is idle, dispatching the calling thread's
    // messages on each pass when asked. The signal stays set when no run is active, so the next
    // run ends at its first wait. Returns the state (STATE_IDLE or STATE_STOPPED).
    virtual LONG Stop(bool pumpMessages) = 0;
    virtual LONG GetState() = 0;
};

std::unique_ptr<CProgressTicker> CreateProgressTicker();
