#include "dtmbase/communication/ResponseWaiter.h"

#include "common/AutoLock.h"
#include "common/Threading.h"

CResponseWaiter::CResponseWaiter()
    : m_cancelEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_arrivalEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CResponseWaiter::~CResponseWaiter() {
    Clear();
}

void CResponseWaiter::Enable(bool enable) {
    CAutoLock lock(m_lock);
    m_enabled = enable;
    if (enable)
        ResetEvent(m_cancelEvent.get());
    else
        SetEvent(m_cancelEvent.get());
}

void CResponseWaiter::SetPumpMessages(bool pump) {
    CAutoLock lock(m_lock);
    m_pumpMessages = pump;
}

void CResponseWaiter::SetWaitPrimitive(WaitPrimitive wait) {
    CAutoLock lock(m_lock);
    m_wait = std::move(wait);
}

int CResponseWaiter::Wait(CCommunicationJob& pattern, DWORD timeoutMs) {
    bool pump = false;
    WaitPrimitive wait;
    {
        CAutoLock lock(m_lock);
        if (TakeQueuedLocked(pattern))
            return WAIT_RESULT_ANSWERED;
        if (!SetExpected(pattern))
            return WAIT_RESULT_BUSY;
        pump = m_pumpMessages;
        wait = m_wait;
    }
    const HANDLE events[2] = {m_cancelEvent.get(), m_arrivalEvent.get()};
    DWORD waited = 0;
    if (wait)
        waited = wait(2, events, timeoutMs, pump);
    else if (pump)
        waited = Threading::WaitForObjectsWithMessageLoop(2, events, FALSE, timeoutMs);
    else
        waited = WaitForMultipleObjects(2, events, FALSE, timeoutMs);

    CAutoLock lock(m_lock);
    // Decided under the lock: an answer copied into the pattern is never thrown away, even when the
    // time-out or the cancellation won the race.
    if (ClearExpected())
        return WAIT_RESULT_ANSWERED;
    if (!m_enabled)
        return WAIT_RESULT_CANCELLED;
    return waited == WAIT_TIMEOUT ? WAIT_RESULT_TIMEOUT : WAIT_RESULT_CANCELLED;
}

bool CResponseWaiter::OnResponse(std::unique_ptr<CCommunicationJob> job) {
    if (!job)
        return false;
    CAutoLock lock(m_lock);
    if (!m_enabled)
        return false;
    if (m_pExpected && !m_expectedFilled && job->Matches(*m_pExpected)) {
        job->CopyTo(*m_pExpected);
        m_expectedFilled = true;
        SetEvent(m_arrivalEvent.get());
        return true;
    }
    m_queue.push_back(std::move(job));
    return true;
}

bool CResponseWaiter::TakeQueued(CCommunicationJob& pattern) {
    CAutoLock lock(m_lock);
    return TakeQueuedLocked(pattern);
}

bool CResponseWaiter::TakeQueuedLocked(CCommunicationJob& pattern) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if ((*it)->Matches(pattern)) {
            (*it)->CopyTo(pattern);
            m_queue.erase(it);
            return true;
        }
    }
    return false;
}

void CResponseWaiter::Purge(const std::wstring& invokeId) {
    if (invokeId.empty())
        return; // an empty id with kind any would match every answer
    CCommunicationJob pattern;
    pattern.SetInvokeId(invokeId);
    TakeQueued(pattern);
}

void CResponseWaiter::Clear() {
    CAutoLock lock(m_lock);
    m_queue.clear();
}

bool CResponseWaiter::SetExpected(CCommunicationJob& pattern) {
    if (m_pExpected)
        return false;
    m_pExpected = &pattern;
    m_expectedFilled = false;
    ResetEvent(m_arrivalEvent.get());
    return true;
}

bool CResponseWaiter::ClearExpected() {
    const bool filled = m_expectedFilled;
    m_pExpected = nullptr;
    m_expectedFilled = false;
    ResetEvent(m_arrivalEvent.get());
    return filled;
}
