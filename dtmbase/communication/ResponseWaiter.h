// CResponseWaiter: where the thread that waits for an answer meets the thread that delivers it.
#pragma once

#include "common/Lock.h"
#include "dtmbase/communication/CommunicationJob.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Sync.h"

#include <functional>
#include <list>
#include <memory>

// Any thread. One thread waits at a time; answers that nobody waits for yet are queued in order of
// arrival. Every field is guarded by m_lock; neither event is waited on with the lock held.
class CResponseWaiter {
public:
    enum WaitResult : int {
        WAIT_RESULT_TIMEOUT = 0,
        WAIT_RESULT_CANCELLED = 1,
        WAIT_RESULT_BUSY = 2,
        WAIT_RESULT_ANSWERED = 3
    };

    CResponseWaiter();
    CResponseWaiter(const CResponseWaiter&) = delete;
    CResponseWaiter& operator=(const CResponseWaiter&) = delete;
    virtual ~CResponseWaiter();

    // Disabling wakes a waiting thread with 1 and makes every later wait answer 1 at once (unless a
    // matching answer is queued) and every delivery drop its job.
    void Enable(bool enable);
    // Waits then dispatch the waiting thread's messages, keyboard and mouse input left out.
    void SetPumpMessages(bool pump);
    // The wait for the cancellation or an arrival (count, events, time-out, pump: a result of
    // WaitForMultipleObjects); empty for the real one. Replaced by tests.
    using WaitPrimitive = std::function<DWORD(DWORD, const HANDLE*, DWORD, bool)>;
    void SetWaitPrimitive(WaitPrimitive wait);

    // 3: a matching answer was copied into the pattern; 0: time-out (INFINITE allowed); 1: cancelled
    // or the wait failed; 2: another thread is waiting. An answer that reaches the pattern while the
    // wait ends for another reason still counts as received.
    int Wait(CCommunicationJob& pattern, DWORD timeoutMs);
    // Takes a delivered (answered or failed) job; false when it is null or the waiter is disabled
    // (the job is dropped).
    bool OnResponse(std::unique_ptr<CCommunicationJob> job);
    // The oldest queued match, copied into the pattern and removed.
    bool TakeQueued(CCommunicationJob& pattern);
    // Removes the oldest queued answer of the invoke id.
    void Purge(const std::wstring& invokeId);
    void Clear();

private:
    bool TakeQueuedLocked(CCommunicationJob& pattern) DTM_REQUIRES(m_lock);
    bool SetExpected(CCommunicationJob& pattern) DTM_REQUIRES(m_lock);
    // True when an answer was copied into the pattern meanwhile.
    bool ClearExpected() DTM_REQUIRES(m_lock);

    const win32::CHandle m_cancelEvent;
    CLock m_lock;
    std::list<std::unique_ptr<CCommunicationJob>> m_queue DTM_GUARDED_BY(m_lock);
    bool m_enabled DTM_GUARDED_BY(m_lock) = true;
    bool m_pumpMessages DTM_GUARDED_BY(m_lock) = false;
    WaitPrimitive m_wait DTM_GUARDED_BY(m_lock);
    CCommunicationJob* m_pExpected DTM_GUARDED_BY(m_lock) = nullptr;
    // The pattern holds its answer; the slot stays taken until its owner has seen that.
    bool m_expectedFilled DTM_GUARDED_BY(m_lock) = false;
    const win32::CHandle m_arrivalEvent;
};
