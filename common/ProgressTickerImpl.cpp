#include "common/ProgressTickerImpl.h"

#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/MemberThread.h"
#include "common/Threading.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

#include <algorithm>

namespace {
constexpr SHORT kFullPercent = 100;
}

std::unique_ptr<CProgressTicker> CreateProgressTicker() {
    return std::make_unique<CProgressTickerImpl>();
}

CProgressTickerImpl::CProgressTickerImpl() = default;

CProgressTickerImpl::~CProgressTickerImpl() {
    Terminate();
}

bool CProgressTickerImpl::Initialize(IProgressSink* sink, IProgressFinished* finished, bool show) {
    {
        CAutoLock lock(m_lock);
        m_pSink = sink;
        m_pFinished = finished;
        m_show = show;
        if (m_state != STATE_STOPPED)
            return true;
    }
    m_hStart.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    m_hStop.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    m_hTerminate.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_hStart || !m_hStop || !m_hTerminate) {
        CloseHandles();
        return false;
    }
    HANDLE thread = StartMemberThread(this, &CProgressTickerImpl::WorkerThread, &m_dwThreadId);
    if (!thread) {
        CloseHandles();
        return false;
    }
    m_hThread.reset(thread);
    SetState(STATE_IDLE);
    return true;
}

void CProgressTickerImpl::Terminate() {
    if (GetState() == STATE_STOPPED)
        return;
    SetEvent(m_hTerminate.get());
    HANDLE thread = m_hThread.get();
    Threading::WaitForEventWithMessageLoop(&thread, INFINITE);
    CloseHandles();
    SetState(STATE_STOPPED);
}

bool CProgressTickerImpl::RunProgress(DWORD intervalMs, SHORT percentStep, const std::wstring& title) {
    CAutoLock lock(m_lock);
    if (m_state == STATE_STOPPED)
        throw CBaseException(DTM_LOCATION(L"CProgressTickerImpl::RunProgress"), ERR_CLASS_NOT_INITIALIZED,
                             L"");
    // A negative step would walk the display below 0 and never end a cycle.
    if (percentStep > kFullPercent || percentStep < 0)
        throw CBaseException(DTM_LOCATION(L"CProgressTickerImpl::RunProgress"), ERR_INVALID_ARGUMENT,
                             L"dwPercentStep=" + std::to_wstring(percentStep));
    if (m_state == STATE_TIME_MODE || m_state == STATE_STEP_MODE)
        return false;
    m_nPercentStep = percentStep;
    m_dwInterval = intervalMs;
    m_title = title;
    return Start(STATE_STEP_MODE);
}

bool CProgressTickerImpl::RunProgress(DWORD intervalMs, DWORD durationMs, const std::wstring& title) {
    CAutoLock lock(m_lock);
    if (m_state == STATE_TIME_MODE || m_state == STATE_STEP_MODE)
        return false;
    if (m_state == STATE_STOPPED)
        throw CBaseException(DTM_LOCATION(L"CProgressTickerImpl::RunProgress"), ERR_CLASS_NOT_INITIALIZED,
                             L"");
    if (durationMs == INFINITE)
        return false;
    m_dwDuration = durationMs;
    m_dwInterval = intervalMs;
    m_title = title;
    return Start(STATE_TIME_MODE);
}

bool CProgressTickerImpl::Start(LONG state) {
    m_state = state;
    if (!SetEvent(m_hStart.get())) {
        m_state = STATE_IDLE;
        return false;
    }
    return true;
}

LONG CProgressTickerImpl::Stop(bool pumpMessages) {
    SetEvent(m_hStop.get());
    for (;;) {
        if (pumpMessages)
            Threading::PumpMessages();
        const LONG state = GetState();
        if (state == STATE_IDLE || state == STATE_STOPPED)
            return state;
        SwitchToThread();
    }
}

LONG CProgressTickerImpl::GetState() {
    CAutoLock lock(m_lock);
    return m_state;
}

void CProgressTickerImpl::SetState(LONG state) {
    CAutoLock lock(m_lock);
    m_state = state;
}

void CProgressTickerImpl::CloseHandles() {
    m_hStart.reset();
    m_hStop.reset();
    m_hTerminate.reset();
    m_hThread.reset();
    m_dwThreadId = 0;
}

DWORD CProgressTickerImpl::WorkerThread() {
    const HRESULT init = CoInitialize(nullptr);
    const HANDLE events[] = {m_hTerminate.get(), m_hStart.get()};
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        CRunTarget target{};
        LONG mode;
        {
            CAutoLock lock(m_lock);
            target = CRunTarget{m_pSink, m_pFinished, m_show};
            mode = m_state;
        }
        Report(target, 0, target.show);
        if (mode == STATE_STEP_MODE)
            RunStepMode(target);
        else if (mode == STATE_TIME_MODE)
            RunTimeMode(target);
        Report(target, kFullPercent, false);
        SetState(STATE_IDLE);
    }
    SetState(STATE_IDLE);
    if (SUCCEEDED(init))
        CoUninitialize();
    return 0;
}

bool CProgressTickerImpl::WaitForEnd(DWORD milliseconds) {
    const HANDLE events[] = {m_hTerminate.get(), m_hStop.get()};
    return WaitForMultipleObjects(2, events, FALSE, milliseconds) != WAIT_TIMEOUT;
}

void CProgressTickerImpl::RunStepMode(const CRunTarget& target) {
    for (;;) {
        SHORT percent = 0;
        while (percent < kFullPercent) {
            if (WaitForEnd(m_dwInterval))
                return;
            percent = static_cast<SHORT>(std::min<int>(percent + m_nPercentStep, kFullPercent));
            Report(target, percent, target.show);
        }
    }
}

void CProgressTickerImpl::RunTimeMode(const CRunTarget& target) {
    const DWORD start = GetTickCount();
    DWORD elapsed = 0;
    for (;;) {
        if (WaitForEnd(std::min(m_dwInterval, m_dwDuration - elapsed)))
            return;
        elapsed = GetTickCount() - start;
        if (elapsed >= m_dwDuration)
            break;
        const double part = static_cast<double>(elapsed) / static_cast<double>(m_dwDuration);
        Report(target, static_cast<SHORT>(part * 100.0 + 0.5), target.show);
    }
    if (target.finished)
        target.finished->OnProgressFinished();
}

void CProgressTickerImpl::Report(const CRunTarget& target, SHORT percent, bool show) {
    if (target.sink)
        target.sink->SignalProgress(m_title, percent, show);
}
