// Threading::CWorkerQueue: one worker thread that runs heap items, one at a time in list order,
// through a member function of its owner.
#pragma once

#include "common/AutoLock.h"
#include "common/Lock.h"
#include "common/MemberThread.h"
#include "common/Threading.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

#include <atomic>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Threading {

// Chooses queued items for CWorkerQueue::RemoveIf; the base keeps every item. Called under the
// queue's list lock: it must not push.
template <class Item> class CPredicateBase {
public:
    virtual ~CPredicateBase() = default;
    virtual bool operator()(Item* /*item*/) { return false; }
};

// Any thread pushes, removes, counts, pauses and stops; only the worker takes items and runs the
// handler, with no queue lock held (a handler may push into its own queue). Lock order: the
// thread lock before the list lock. An accepted item belongs to the queue (deleted after its
// handler ran, or when removed); a refused one stays with the caller. A queue destroyed while its
// worker runs stops the worker first.
template <class Owner, class Item> class CWorkerQueue {
public:
    using Handler = void (Owner::*)(Item*);

    explicit CWorkerQueue(bool initializeCom) : m_initializeCom(initializeCom) {}
    CWorkerQueue(const CWorkerQueue&) = delete;
    CWorkerQueue& operator=(const CWorkerQueue&) = delete;

    virtual ~CWorkerQueue() { Stop(false); }

    // Starts the worker once; while one runs, the first owner and handler stay. Throws
    // std::runtime_error when no thread can be created (the queue then stays refusing).
    void Start(Owner* owner, Handler handler) {
        CAutoLock lock(m_threadLock);
        if (IsRunning())
            return;
        m_owner = owner;
        m_handler = handler;
        DWORD id = 0;
        win32::CHandle thread(StartMemberThread(this, &CWorkerQueue::ThreadProc, &id));
        if (!thread)
            throw std::runtime_error("CWorkerQueue: Thread creation failed!");
        m_threadId = id;
        m_thread = std::move(thread);
        m_paused = false;
        m_accepting = true;
        m_running.store(true);
    }

    bool IsRunning() const { return m_running.load(); }

    // Queued items; the one being handled is no longer counted.
    unsigned GetCount() {
        CAutoLock lock(m_listLock);
        return static_cast<unsigned>(m_items.size());
    }

    // Takes the item when it is accepted; a refused one is left in `item`.
    bool PushBack(std::unique_ptr<Item>& item) { return Push(item, false); }
    bool PushFront(std::unique_ptr<Item>& item) { return Push(item, true); }
    // All at the back in their order, waking the worker once; refused together (left in `items`).
    bool PushBackAll(std::vector<std::unique_ptr<Item>>& items) {
        CAutoLock threadLock(m_threadLock);
        if (!IsRunning() || !m_accepting)
            return false;
        std::erase(items, nullptr);
        if (items.empty())
            return true;
        CAutoLock listLock(m_listLock);
        const bool wasEmpty = m_items.empty();
        for (std::unique_ptr<Item>& item : items)
            m_items.push_back(std::move(item));
        items.clear();
        if (wasEmpty) {
            listLock.Unlock();
            Wake();
        }
        return true;
    }

    // Removes (and deletes) the queued items the predicate accepts; the item being
    // handled is not in the list. Returns how many went.
    unsigned RemoveIf(CPredicateBase<Item>& predicate) {
        CAutoLock lock(m_listLock);
        unsigned removed = 0;
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (predicate(it->get())) {
                it = m_items.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    // From the handler only: takes up to `most` items from the front while `accept` holds for
    // them, none while a pause is asked for. Called under the list lock: `accept` must not push.
    template <class Accept> std::vector<std::unique_ptr<Item>> TakeWhile(Accept accept, std::size_t most) {
        std::vector<std::unique_ptr<Item>> taken;
        CAutoLock lock(m_listLock);
        while (!m_pauseAsked.load() && taken.size() < most && !m_items.empty() && accept(*m_items.front())) {
            taken.push_back(std::move(m_items.front()));
            m_items.pop_front();
        }
        if (m_items.empty())
            ResetEvent(m_itemEvent.get());
        return taken;
    }

    // Holds the worker between two items. With wait, pumps the caller's messages until the worker
    // reports itself paused or about 100 ms have passed.
    void Pause(bool wait) {
        m_pauseAsked.store(true);
        ResetEvent(m_resumeEvent.get());
        SetEvent(m_pauseEvent.get());
        if (!wait)
            return;
        const DWORD start = GetTickCount();
        const HANDLE paused = m_pausedEvent.get();
        while (!IsPaused() && GetTickCount() - start <= 100) {
            PumpMessages();
            // At most the 10 ms step, but no longer than the worker takes to park.
            MsgWaitForMultipleObjects(1, &paused, FALSE, 10, QS_ALLINPUT);
        }
    }

    void Resume() {
        m_pauseAsked.store(false);
        ResetEvent(m_pauseEvent.get());
        SetEvent(m_resumeEvent.get());
    }

    // Refuses further pushes, lets the worker run every queued item and waits for its end (pumping
    // the caller's messages when asked), also when another stop is under way: no caller leaves while
    // the worker runs. A later Start starts a new worker.
    void Stop(bool pumpMessages) {
        HANDLE thread = nullptr;
        win32::CHandle other; // the worker of a stop under way on another thread
        {
            CAutoLock lock(m_threadLock);
            // Only the stop that ends the accepting closes the worker's handle.
            if (IsRunning() && m_accepting) {
                m_accepting = false;
                thread = m_thread.get();
            } else if (IsRunning()) {
                HANDLE duplicate = nullptr;
                DuplicateHandle(GetCurrentProcess(), m_thread.get(), GetCurrentProcess(), &duplicate, 0,
                                FALSE, DUPLICATE_SAME_ACCESS);
                other.reset(duplicate);
            }
        }
        if (other)
            WaitForEnd(other.get(), pumpMessages);
        if (thread) {
            Resume();
            SetEvent(m_itemEvent.get());
            SetEvent(m_stopEvent.get());
            WaitForEnd(thread, pumpMessages);
            CAutoLock lock(m_threadLock);
            ResetEvent(m_stopEvent.get());
            m_running.store(false);
            m_thread.reset();
            m_threadId = 0;
        }
        CAutoLock lock(m_threadLock);
        m_handler = nullptr;
    }

protected:
    // Called only by the worker: the front item, or null.
    virtual std::unique_ptr<Item> GetNextItem() {
        if (!IsRunning())
            return nullptr;
        CAutoLock lock(m_listLock);
        std::unique_ptr<Item> item;
        if (!m_items.empty()) {
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        if (m_items.empty())
            ResetEvent(m_itemEvent.get());
        return item;
    }

private:
    bool Push(std::unique_ptr<Item>& item, bool front) {
        CAutoLock threadLock(m_threadLock);
        if (!item || !IsRunning() || !m_accepting)
            return false;
        CAutoLock listLock(m_listLock);
        if (front)
            m_items.push_front(std::move(item));
        else
            m_items.push_back(std::move(item));
        if (m_items.size() == 1) {
            listLock.Unlock();
            Wake();
        }
        return true;
    }

    // Filling an empty queue also drops a pending pause and releases a paused worker.
    void Wake() {
        m_pauseAsked.store(false);
        ResetEvent(m_pauseEvent.get());
        SetEvent(m_resumeEvent.get());
        SetEvent(m_itemEvent.get());
    }

    bool IsPaused() {
        CAutoLock lock(m_threadLock);
        return m_paused;
    }

    static void WaitForEnd(HANDLE thread, bool pumpMessages) {
        if (pumpMessages)
            WaitWithMessageLoop(1, &thread, FALSE, INFINITE);
        else
            WaitForSingleObject(thread, INFINITE);
    }

    DWORD ThreadProc() {
        if (m_initializeCom)
            CoInitialize(nullptr);
        Handler handler;
        Owner* owner;
        {
            CAutoLock lock(m_threadLock);
            handler = m_handler;
            owner = m_owner;
        }
        const HANDLE events[] = {m_pauseEvent.get(), m_itemEvent.get(), m_stopEvent.get()};
        for (;;) {
            const DWORD result = WaitForMultipleObjects(3, events, FALSE, INFINITE);
            if (result == WAIT_OBJECT_0) {
                SetPaused(true);
                WaitForSingleObject(m_resumeEvent.get(), INFINITE);
                SetPaused(false);
            } else if (result == WAIT_OBJECT_0 + 1) {
                if (std::unique_ptr<Item> item = GetNextItem())
                    (owner->*handler)(item.get());
            } else {
                break;
            }
        }
        if (m_initializeCom)
            CoUninitialize();
        return 0;
    }

    void SetPaused(bool paused) {
        CAutoLock lock(m_threadLock);
        m_paused = paused;
        if (paused)
            SetEvent(m_pausedEvent.get());
        else
            ResetEvent(m_pausedEvent.get());
    }

    static win32::CHandle NewEvent(bool manualReset) {
        return win32::CHandle(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr));
    }

    const bool m_initializeCom;
    std::list<std::unique_ptr<Item>> m_items;
    Owner* m_owner = nullptr;
    Handler m_handler = nullptr;
    CLock m_listLock;
    CLock m_threadLock;
    win32::CHandle m_thread;            // under m_threadLock
    std::atomic<bool> m_running{false}; // a worker runs until its stop has waited for its end
    std::atomic<bool> m_pauseAsked{false};
    DWORD m_threadId = 0;
    const win32::CHandle m_stopEvent = NewEvent(true);
    const win32::CHandle m_itemEvent = NewEvent(true);
    const win32::CHandle m_pauseEvent = NewEvent(false);
    const win32::CHandle m_resumeEvent = NewEvent(false);
    const win32::CHandle m_pausedEvent = NewEvent(true); // set while the worker is parked
    bool m_accepting = false;
    bool m_paused = false;
};

} // namespace Threading
