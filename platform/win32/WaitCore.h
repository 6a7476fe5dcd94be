// Internal to platform/win32: how a thread sleeps and what wakes it.
//
// Every thread sleeps on a wake-up of its own (CWaiter). Every waitable object keeps, under its own
// lock, the list of the waits that look at it, and a change wakes only those: for an object that
// one wait takes (an auto-reset event, a mutex, a semaphore count) the signaller hands it to the
// first waiting wait-any and stops once it is taken; waits for all are only woken to look again.
// Locks are taken in this order, never the other way round: the window table, the thread table,
// objects (by address), a thread's message queue; a thread's list of owned mutexes inside a
// mutex's lock. The handle table is never held while another of them is taken, and threads are
// woken after the locks are released.
#pragma once

#include "platform/base/Types.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace win32::kernel {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

std::optional<TimePoint> DeadlineAfter(DWORD milliseconds);

// Anything a handle can name.
class CObject {
public:
    virtual ~CObject() = default;
};

// One thread's wake-up, a futex word of its own: waking a thread that is not asleep yet costs no
// system call.
class CWaiter {
public:
    // Forgets earlier wake-ups. Call before looking at what the wait waits for, so that a change
    // made after the look still ends the sleep that follows.
    void Arm();
    void Wake();
    // Until woken since Arm, or until the time passes.
    void Sleep(const std::optional<TimePoint>& until);
    // How many times the thread has gone to sleep here (it was not woken before it got there).
    unsigned Sleeps() const { return m_sleeps.load(std::memory_order_relaxed); }

private:
    enum : uint32_t { kArmed, kWoken, kAsleep };
    std::atomic<uint32_t> m_state{kArmed};
    std::atomic<unsigned> m_sleeps{0};
};

// Waiters to wake once the locks are released, so that a woken thread does not run into them.
// Declare it before the lock guard: it wakes them in its destructor, after the guard unlocks.
class CWakeList {
public:
    CWakeList() = default;
    CWakeList(const CWakeList&) = delete;
    CWakeList& operator=(const CWakeList&) = delete;
    ~CWakeList();
    void Add(const std::shared_ptr<CWaiter>& waiter);

private:
    std::shared_ptr<CWaiter> m_first[4];
    size_t m_count = 0;
    std::vector<std::shared_ptr<CWaiter>> m_more;
};

class CThreadState;
struct CQueueWait;
class CWaitable;

// One call of a wait function, as the objects it waits on see it. Lives on the waiting thread's
// stack; every object it was enlisted with drops it before the wait returns.
struct CWaitBlock {
    static constexpr DWORD kPending = 0xFFFFFFF0;

    std::shared_ptr<CWaiter> waiter;
    CThreadState* thread = nullptr; // null for a thread whose clean-up has run
    DWORD threadId = 0;
    bool all = false;
    // For "all": what the wait takes together, so that a signaller can hand it over in one step.
    const std::vector<std::shared_ptr<CWaitable>>* objects = nullptr;
    const CQueueWait* queue = nullptr;
    // kPending until the wait is decided: WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i or WAIT_TIMEOUT.
    // Decided once, by whoever changes it from kPending first.
    std::atomic<DWORD> result{kPending};

    bool Decide(DWORD r) {
        DWORD pending = kPending;
        return result.compare_exchange_strong(pending, r, std::memory_order_acq_rel);
    }
};

// An object the wait functions accept. m_lock guards the object's state (in the derived class) and
// the list of waits enlisted with it.
class CWaitable : public CObject {
public:
    // Both with m_lock held.
    virtual bool IsSignalled(DWORD threadId) const = 0;
    // Takes the signal for the thread; true when it was an abandoned mutex.
    virtual bool Consume(DWORD threadId, CThreadState* thread) = 0;
    // Whether Consume would report an abandoned mutex.
    virtual bool IsAbandoned() const { return false; }

    // With m_lock held.
    void EnlistLocked(CWaitBlock* block, DWORD index);
    void DelistLocked(CWaitBlock* block);

    mutable std::mutex m_lock;

protected:
    // After a change that may end waits, with m_lock held: hands the object to the enlisted
    // wait-any waits in arrival order while it stays signalled for them, and wakes the waits for
    // all (they take every object together, or nothing).
    void ReleaseWaitersLocked(CWakeList& wakes);

private:
    // For a wait for all, with m_lock held: takes every object (and checks the queue) without
    // waiting for a lock; false when one is busy or not signalled, and the wait must look itself.
    bool TryTakeAllLocked(CWaitBlock& block);

    struct CEntry {
        CWaitBlock* block;
        DWORD index;
    };
    std::vector<CEntry> m_waiters; // arrival order
};

// Besides the objects, what else may end a wait: the calling thread's message queue (input of the
// kinds in mask) and a condition checked with the queue's lock held. ready() tells whether the
// wait ends now and sets wakeAt when it may end by itself later (a timer falling due).
struct CQueueWait {
    CThreadState* thread = nullptr;
    UINT mask = 0;
    std::function<bool(std::optional<TimePoint>& wakeAt)> ready;
};

// The core of every wait: the lowest signalled index for "any" (only that object consumed), every
// object at once for "all", WAIT_OBJECT_0 + objects.size() when the queue ends the wait, and
// WAIT_TIMEOUT once the deadline passes. Takes no lock on entry.
DWORD WaitForObjects(const std::vector<std::shared_ptr<CWaitable>>& objects, bool all,
                     const std::optional<TimePoint>& deadline, const CQueueWait* queue = nullptr);

// Looks the handles up (GetCurrentThread() included); false with ERROR_INVALID_HANDLE when one is
// not waitable. In Sync.cpp.
bool ResolveWaitables(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<CWaitable>>& out);

} // namespace win32::kernel
