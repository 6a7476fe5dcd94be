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
#include <stdexcept>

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
// handler ran, or when removed, when the queue owns its items); a refused one stays with the
// caller. A queue destroyed while its worker runs stops the worker first.
template <class Owner, class Item> class CWorkerQueue {
public:
    using Handler = void (Owner::*)(Item*);

    CWorkerQueue(bool ownsItems, bool initializeCom)
        : m_ownsItems(ownsItems), m_initializeCom(initializeCom) {
        m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_itemEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_pauseEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_resumeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_pausedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    CWorkerQueue(const CWorkerQueue&) = delete;
    CWorkerQueue& operator=(const CWorkerQueue&) = delete;

    virtual ~CWorkerQueue() {
        Stop(false);
        for (Item* item : m_items)
            Dispose(item);
        for (HANDLE event : {m_stopEvent, m_itemEvent, m_pauseEvent, m_resumeEvent, m_pausedEvent})
            CloseHandle(event);
    }

    // Starts the worker once; while one runs, the first owner and handler stay. Throws
    // std::runtime_error when no thread can be created (the queue then stays refusing).
    void Start(Owner* owner, Handler handler) {
        CAutoLock lock(m_threadLock);
        if (IsRunning())
            return;
        m_owner = owner;
        m_handler = handler;
        DWORD id = 0;
        HANDLE thread = StartMemberThread(this, &CWorkerQueue::ThreadProc, &id);
        if (!thread || thread == INVALID_HANDLE_VALUE) {
            m_thread.store(thread);
            throw std::runtime_error("CWorkerQueue: Thread creation failed!");
        }
        m_threadId = id;
        m_thread.store(thread);
        m_paused = false;
        m_accepting = true;
    }

    bool IsRunning() const {
        HANDLE thread = m_thread.load();
        return thread && thread != INVALID_HANDLE_VALUE;
    }

    // Queued items; the one being handled is no longer counted.
    unsigned GetCount() {
        CAutoLock lock(m_listLock);
        return static_cast<unsigned>(m_items.size());
    }

    bool PushBack(Item* item) { return Push(item, false); }
    bool PushFront(Item* item) { return Push(item, true); }

    // Removes (and, when owning, deletes) the queued items the predicate accepts; the item being
    // handled is not in the list. Returns how many went.
    unsigned RemoveIf(CPredicateBase<Item>& predicate) {
        CAutoLock lock(m_listLock);
        unsigned removed = 0;
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (predicate(*it)) {
                Dispose(*it);
                it = m_items.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    // Holds the worker between two items. With wait, pumps the caller's messages until the worker
    // reports itself paused or about 100 ms have passed.
    void Pause(bool wait) {
        ResetEvent(m_resumeEvent);
        SetEvent(m_pauseEvent);
        if (!wait)
            return;
        const DWORD start = GetTickCount();
        while (!IsPaused() && GetTickCount() - start <= 100) {
            PumpMessages();
            // At most the 10 ms step, but no longer than the worker takes to park.
            MsgWaitForMultipleObjects(1, &m_pausedEvent, FALSE, 10, QS_ALLINPUT);
        }
    }

    void Resume() {
        ResetEvent(m_pauseEvent);
        SetEvent(m_resumeEvent);
    }

    // Refuses further pushes, lets the worker run every queued item and waits for its end (pumping
    // the caller's messages when asked), also when another stop is under way: no caller leaves while
    // the worker runs. A later Start starts a new worker.
    void Stop(bool pumpMessages) {
        HANDLE thread = nullptr;
        HANDLE other = nullptr; // the worker of a stop under way on another thread
        {
            CAutoLock lock(m_threadLock);
            // Only the stop that ends the accepting closes the worker's handle.
            if (IsRunning() && m_accepting) {
                m_accepting = false;
                thread = m_thread.load();
            } else if (IsRunning()) {
                DuplicateHandle(GetCurrentProcess(), m_thread.load(), GetCurrentProcess(), &other, 0, FALSE,
                                DUPLICATE_SAME_ACCESS);
            }
        }
        if (other) {
            WaitForEnd(other, pumpMessages);
            CloseHandle(other);
        }
        if (thread) {
            Resume();
            SetEvent(m_itemEvent);
            SetEvent(m_stopEvent);
            WaitForEnd(thread, pumpMessages);
            CAutoLock lock(m_threadLock);
            ResetEvent(m_stopEvent);
            CloseHandle(thread);
            m_thread.store(INVALID_HANDLE_VALUE);
            m_threadId = 0;
        }
        CAutoLock lock(m_threadLock);
        m_handler = nullptr;
    }

protected:
    // Called only by the worker: the front item, or null.
    virtual Item* GetNextItem() {
        if (!IsRunning())
            return nullptr;
        CAutoLock lock(m_listLock);
        Item* item = nullptr;
        if (!m_items.empty()) {
            item = m_items.front();
            m_items.pop_front();
        }
        if (m_items.empty())
            ResetEvent(m_itemEvent);
        return item;
    }

private:
    bool Push(Item* item, bool front) {
        CAutoLock threadLock(m_threadLock);
        if (!IsRunning() || !m_accepting)
            return false;
        CAutoLock listLock(m_listLock);
        if (front)
            m_items.push_front(item);
        else
            m_items.push_back(item);
        if (m_items.size() == 1) {
            listLock.Unlock();
            // Filling an empty queue also drops a pending pause and releases a paused worker.
            ResetEvent(m_pauseEvent);
            SetEvent(m_resumeEvent);
            SetEvent(m_itemEvent);
        }
        return true;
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

    void Dispose(Item* item) {
        if (m_ownsItems)
            delete item;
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
        const HANDLE events[] = {m_pauseEvent, m_itemEvent, m_stopEvent};
        for (;;) {
            const DWORD result = WaitForMultipleObjects(3, events, FALSE, INFINITE);
            if (result == WAIT_OBJECT_0) {
                SetPaused(true);
                WaitForSingleObject(m_resumeEvent, INFINITE);
                SetPaused(false);
            } else if (result == WAIT_OBJECT_0 + 1) {
                if (Item* item = GetNextItem()) {
                    (owner->*handler)(item);
                    Dispose(item);
                }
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
            SetEvent(m_pausedEvent);
        else
            ResetEvent(m_pausedEvent);
    }

    const bool m_ownsItems;
    const bool m_initializeCom;
    std::list<Item*> m_items;
    Owner* m_owner = nullptr;
    Handler m_handler = nullptr;
    CLock m_listLock;
    CLock m_threadLock;
    std::atomic<HANDLE> m_thread{INVALID_HANDLE_VALUE};
    DWORD m_threadId = 0;
    HANDLE m_stopEvent;
    HANDLE m_itemEvent;
    HANDLE m_pauseEvent;
    HANDLE m_resumeEvent;
    HANDLE m_pausedEvent; // set while the worker is parked
    bool m_accepting = false;
    bool m_paused = false;
};

} // namespace Threading
