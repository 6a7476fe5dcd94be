// CProgressTickerImpl: the progress ticker with its one worker thread.
#pragma once

#include "common/ProgressTicker.h"
#include "common/Lock.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Sync.h"

#include <string>

// Owner thread: every public operation. Worker thread (its own single-threaded apartment): the
// reports. The worker reads the run parameters only after the start event, and the owner writes
// them only while no run is active; the state, and what Initialize may change under a running
// worker, are guarded by m_lock.
class CProgressTickerImpl : public CProgressTicker {
public:
    CProgressTickerImpl();
    CProgressTickerImpl(const CProgressTickerImpl&) = delete;
    CProgressTickerImpl& operator=(const CProgressTickerImpl&) = delete;
    // Terminates first.
    ~CProgressTickerImpl() override;

    bool Initialize(IProgressSink* sink, IProgressFinished* finished, bool show) override;
    void Terminate() override;
    bool RunProgress(DWORD intervalMs, SHORT percentStep, const std::wstring& title) override;
    bool RunProgress(DWORD intervalMs, DWORD durationMs, const std::wstring& title) override;
    LONG Stop(bool pumpMessages) override;
    LONG GetState() override;

private:
    // What a run reports through, taken when the run starts.
    struct CRunTarget {
        IProgressSink* sink;
        IProgressFinished* finished;
        bool show;
    };

    DWORD WorkerThread();
    void RunStepMode(const CRunTarget& target);
    void RunTimeMode(const CRunTarget& target);
    // Waits the time-out for terminate or stop; true when one of them (or the wait) ended it.
    bool WaitForEnd(DWORD milliseconds);
    void Report(const CRunTarget& target, SHORT percent, bool show);
    void SetState(LONG state);
    // Starts a run prepared by the caller (state under m_lock already checked).
    bool Start(LONG state) DTM_REQUIRES(m_lock);
    void CloseHandles();

    IProgressSink* m_pSink = nullptr;
    IProgressFinished* m_pFinished = nullptr;
    DWORD m_dwDuration = INFINITE;
    DWORD m_dwInterval = 0;
    SHORT m_nPercentStep = 0;
    std::wstring m_title;
    win32::CHandle m_hStart;     // auto-reset
    win32::CHandle m_hStop;      // auto-reset
    win32::CHandle m_hTerminate; // manual-reset
    CLock m_lock;
    LONG m_state DTM_GUARDED_BY(m_lock) = STATE_STOPPED;
    win32::CHandle m_hThread;
    DWORD m_dwThreadId = 0;
    bool m_show = true;
};
