#include "platform/win32/WaitCore.h"

#include "platform/win32/Sync.h"
#include "platform/win32/ThreadState.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace win32::kernel {

std::optional<TimePoint> DeadlineAfter(DWORD milliseconds) {
    if (milliseconds == INFINITE)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

void CWaiter::Arm() {
    m_state.exchange(kArmed, std::memory_order_seq_cst);
}

void CWaiter::Wake() {
    if (m_state.exchange(kWoken, std::memory_order_seq_cst) == kAsleep)
        syscall(SYS_futex, &m_state, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void CWaiter::Sleep(const std::optional<TimePoint>& until) {
    uint32_t armed = kArmed;
    if (!m_state.compare_exchange_strong(armed, kAsleep, std::memory_order_seq_cst))
        return; // woken already
    m_sleeps.fetch_add(1, std::memory_order_relaxed);
    timespec at{};
    if (until) {
        // The steady clock is CLOCK_MONOTONIC, the clock of an absolute futex time-out.
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until->time_since_epoch()).count();
        at.tv_sec = static_cast<time_t>(ns / 1000000000);
        at.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    int savedErrno = errno;
    while (m_state.load(std::memory_order_seq_cst) == kAsleep) {
        long rc = syscall(SYS_futex, &m_state, FUTEX_WAIT_BITSET_PRIVATE, kAsleep, until ? &at : nullptr,
                          nullptr, FUTEX_BITSET_MATCH_ANY);
        if (rc != 0 && errno == ETIMEDOUT)
            break;
    }
    errno = savedErrno;
}

CWakeList::~CWakeList() {
    for (size_t i = 0; i < m_count; ++i)
        m_first[i]->Wake();
    for (auto& w : m_more)
        w->Wake();
}

void CWakeList::Add(const std::shared_ptr<CWaiter>& waiter) {
    if (m_count < std::size(m_first))
        m_first[m_count++] = waiter;
    else
        m_more.push_back(waiter);
}

void CWaitable::EnlistLocked(CWaitBlock* block, DWORD index) {
    m_waiters.push_back(CEntry{block, index});
}

void CWaitable::DelistLocked(CWaitBlock* block) {
    m_waiters.erase(std::remove_if(m_waiters.begin(), m_waiters.end(),
                                   [block](const CEntry& e) { return e.block == block; }),
                    m_waiters.end());
}

void CWaitable::ReleaseWaitersLocked(CWakeList& wakes) {
    for (const CEntry& e : m_waiters) {
        CWaitBlock* b = e.block;
        if (b->result.load(std::memory_order_acquire) != CWaitBlock::kPending || !IsSignalled(b->threadId))
            continue;
        if (b->all) {
            // Taken here when it can be; otherwise it looks again itself (and may miss it to a
            // wait that came later, if this one cannot take everything now).
            TryTakeAllLocked(*b);
            wakes.Add(b->waiter);
            continue;
        }
        DWORD r = (IsAbandoned() ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + e.index;
        if (b->Decide(r)) {
            Consume(b->threadId, b->thread);
            wakes.Add(b->waiter);
        }
    }
}

bool CWaitable::TryTakeAllLocked(CWaitBlock& block) {
    const auto& objects = *block.objects;
    CWaitable* held[MAXIMUM_WAIT_OBJECTS];
    size_t count = 0;
    std::mutex* queueLock = block.queue ? &block.queue->thread->queue.Lock() : nullptr;
    bool taken = false;
    bool locked = true;
    for (const auto& o : objects) {
        if (o.get() == this)
            continue;
        if (!o->m_lock.try_lock()) {
            locked = false;
            break;
        }
        held[count++] = o.get();
    }
    if (locked && queueLock && !queueLock->try_lock()) {
        queueLock = nullptr;
        locked = false;
    }
    if (locked) {
        std::optional<TimePoint> ignored;
        bool every = std::all_of(objects.begin(), objects.end(),
                                 [&](const auto& o) { return o->IsSignalled(block.threadId); });
        if (every && (!block.queue || block.queue->ready(ignored))) {
            DWORD r = WAIT_OBJECT_0;
            for (DWORD i = 0; i < objects.size(); ++i)
                if (objects[i]->IsAbandoned()) {
                    r = WAIT_ABANDONED_0 + i;
                    break;
                }
            if (block.Decide(r)) {
                for (const auto& o : objects)
                    o->Consume(block.threadId, block.thread);
                taken = true;
            }
        }
    }
    if (locked && queueLock)
        queueLock->unlock();
    while (count > 0)
        held[--count]->m_lock.unlock();
    return taken;
}

namespace {

// The objects of one wait locked together, in address order, with the queue after them.
class CWaitLocks {
public:
    struct Objects {
        CWaitable* items[MAXIMUM_WAIT_OBJECTS];
        size_t count = 0;
        CWaitable** begin() { return items; }
        CWaitable** end() { return items + count; }
    };

    CWaitLocks(Objects& ordered, const CQueueWait* queue) : m_ordered(ordered), m_queue(queue) {
        for (CWaitable* o : m_ordered)
            o->m_lock.lock();
        if (m_queue)
            m_queue->thread->queue.Lock().lock();
    }
    ~CWaitLocks() {
        if (m_queue)
            m_queue->thread->queue.Lock().unlock();
        for (size_t i = m_ordered.count; i-- > 0;)
            m_ordered.items[i]->m_lock.unlock();
    }
    CWaitLocks(const CWaitLocks&) = delete;
    CWaitLocks& operator=(const CWaitLocks&) = delete;

private:
    Objects& m_ordered;
    const CQueueWait* m_queue;
};

// With every lock of the wait held: the result when the wait ends now (objects consumed).
std::optional<DWORD> TryEnd(const std::vector<std::shared_ptr<CWaitable>>& objects, bool all,
                            CWaitBlock& block, const CQueueWait* queue, std::optional<TimePoint>& wakeAt) {
    const DWORD me = block.threadId;
    auto queueReady = [&] { return queue && queue->ready(wakeAt); };
    if (all && !objects.empty()) {
        bool every = std::all_of(objects.begin(), objects.end(), [&](auto& o) { return o->IsSignalled(me); });
        // The queue is asked even when not every object is signalled, for its wake-up time.
        bool input = !queue || queueReady();
        if (!every || !input)
            return std::nullopt;
        std::optional<DWORD> abandoned;
        for (DWORD i = 0; i < objects.size(); ++i)
            if (objects[i]->Consume(me, block.thread) && !abandoned)
                abandoned = i;
        return abandoned ? WAIT_ABANDONED_0 + *abandoned : WAIT_OBJECT_0;
    }
    for (DWORD i = 0; i < objects.size(); ++i)
        if (objects[i]->IsSignalled(me))
            return (objects[i]->Consume(me, block.thread) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    if (queueReady())
        return WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
    return std::nullopt;
}

} // namespace

DWORD WaitForObjects(const std::vector<std::shared_ptr<CWaitable>>& objects, bool all,
                     const std::optional<TimePoint>& deadline, const CQueueWait* queue) {
    CThreadState* self = CurrentThread();
    CWaitBlock block;
    block.waiter = self ? self->waiter : std::make_shared<CWaiter>();
    block.thread = self;
    block.threadId = self ? self->id : 0;
    block.all = all;
    block.objects = &objects;
    if (queue && queue->thread != self)
        queue = nullptr; // only a thread's own queue can be waited on
    block.queue = queue;

    // Locked in address order, each once. At most MAXIMUM_WAIT_OBJECTS: no allocation.
    CWaitLocks::Objects ordered;
    for (auto& o : objects)
        ordered.items[ordered.count++] = o.get();
    std::sort(ordered.begin(), ordered.end());
    ordered.count = static_cast<size_t>(std::unique(ordered.begin(), ordered.end()) - ordered.begin());

    bool enlisted = false;
    for (;;) {
        block.waiter->Arm();
        std::optional<TimePoint> wakeAt;
        {
            CWaitLocks locks(ordered, queue);
            DWORD result = block.result.load(std::memory_order_acquire); // a signaller may have decided
            if (result == CWaitBlock::kPending) {
                if (auto r = TryEnd(objects, all, block, queue, wakeAt))
                    result = *r;
                else if (deadline && Clock::now() >= *deadline)
                    result = WAIT_TIMEOUT;
                if (result != CWaitBlock::kPending)
                    block.Decide(result); // nobody else can: every lock of the wait is held
            }
            if (result != CWaitBlock::kPending) {
                if (enlisted) {
                    for (CWaitable* o : ordered)
                        o->DelistLocked(&block);
                    if (queue)
                        queue->thread->queue.DelistLocked();
                }
                return result;
            }
            if (!enlisted) {
                for (DWORD i = 0; i < objects.size(); ++i)
                    objects[i]->EnlistLocked(&block, i);
                if (queue)
                    queue->thread->queue.EnlistLocked(&block, queue->mask);
                enlisted = true;
            }
        }
        std::optional<TimePoint> until = deadline;
        if (wakeAt && (!until || *wakeAt < *until))
            until = wakeAt;
        block.waiter->Sleep(until);
    }
}

} // namespace win32::kernel
