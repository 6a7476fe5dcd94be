#include "platform/win32/Sync.h"

#include "platform/win32/Error.h"
#include "platform/win32/HandleTable.h"
#include "platform/win32/Thread.h"
#include "platform/win32/ThreadState.h"

#include <algorithm>
#include <unistd.h>

using namespace win32::kernel;

namespace win32::kernel {

// An event: manual reset stays signalled until reset, auto reset releases one waiter.
class CEventObject : public CWaitable {
public:
    CEventObject(bool manual, bool initial) : m_manual(manual), m_signalled(initial) {}
    bool IsSignalled(DWORD) const override { return m_signalled; }
    bool Consume(DWORD, CThreadState*) override {
        if (!m_manual)
            m_signalled = false;
        return false;
    }
    void Set() {
        CWakeList wakes;
        std::lock_guard<std::mutex> g(m_lock);
        m_signalled = true;
        ReleaseWaitersLocked(wakes);
    }
    void Reset() {
        std::lock_guard<std::mutex> g(m_lock);
        m_signalled = false;
    }
    // Releases the waits there are now, as a set would, and leaves the event reset.
    void Pulse() {
        CWakeList wakes;
        std::lock_guard<std::mutex> g(m_lock);
        m_signalled = true;
        ReleaseWaitersLocked(wakes);
        m_signalled = false;
    }

private:
    const bool m_manual;
    bool m_signalled;
};

// A mutex: owned by one thread, recursively; abandoned when that thread ends while owning it.
class CMutexObject : public CWaitable, public std::enable_shared_from_this<CMutexObject> {
public:
    bool IsSignalled(DWORD threadId) const override { return m_owner == 0 || m_owner == threadId; }
    bool IsAbandoned() const override { return m_abandoned; }
    bool Consume(DWORD threadId, CThreadState* thread) override {
        if (m_owner == threadId) {
            ++m_count;
            return false;
        }
        m_owner = threadId;
        m_count = 1;
        if (thread)
            thread->AddOwned(shared_from_this());
        bool abandoned = m_abandoned;
        m_abandoned = false;
        return abandoned;
    }
    // False (ERROR_NOT_OWNER) when the thread does not own it.
    bool Release(DWORD threadId) {
        CWakeList wakes;
        std::lock_guard<std::mutex> g(m_lock);
        if (m_owner != threadId || m_count == 0 || threadId == 0) {
            SetLastError(ERROR_NOT_OWNER);
            return false;
        }
        if (--m_count == 0) {
            m_owner = 0;
            if (CThreadState* self = CurrentThread())
                self->RemoveOwned(this);
            ReleaseWaitersLocked(wakes);
        }
        return true;
    }
    void Abandon(DWORD threadId) {
        CWakeList wakes;
        std::lock_guard<std::mutex> g(m_lock);
        if (m_owner != threadId)
            return;
        m_owner = 0;
        m_count = 0;
        m_abandoned = true;
        ReleaseWaitersLocked(wakes);
    }

private:
    DWORD m_owner = 0;
    LONG m_count = 0;
    bool m_abandoned = false;
};

class CSemaphoreObject : public CWaitable {
public:
    CSemaphoreObject(LONG count, LONG maximum) : m_count(count), m_maximum(maximum) {}
    bool IsSignalled(DWORD) const override { return m_count > 0; }
    bool Consume(DWORD, CThreadState*) override {
        --m_count;
        return false;
    }
    bool Release(LONG count, LONG* previous) {
        CWakeList wakes;
        std::lock_guard<std::mutex> g(m_lock);
        if (count <= 0 || count > m_maximum - m_count) {
            SetLastError(count <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
            return false;
        }
        if (previous)
            *previous = m_count;
        m_count += count;
        ReleaseWaitersLocked(wakes);
        return true;
    }

private:
    LONG m_count;
    const LONG m_maximum;
};

void AbandonMutexes(CThreadState& thread) {
    for (auto& m : thread.TakeOwned())
        static_cast<CMutexObject&>(*m).Abandon(thread.id);
}

} // namespace win32::kernel

// --- critical sections ---------------------------------------------------------------------------

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->Lock, &attr);
    pthread_mutexattr_destroy(&attr);
    cs->OwningThread = 0;
    cs->RecursionCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
    InitializeCriticalSection(cs);
    return TRUE;
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION cs, DWORD, DWORD) {
    InitializeCriticalSection(cs);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    pthread_mutex_lock(&cs->Lock);
    cs->OwningThread = CurrentThreadId();
    ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (pthread_mutex_trylock(&cs->Lock) != 0)
        return FALSE;
    cs->OwningThread = CurrentThreadId();
    ++cs->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    if (--cs->RecursionCount == 0)
        cs->OwningThread = 0;
    pthread_mutex_unlock(&cs->Lock);
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    pthread_mutex_destroy(&cs->Lock);
}

// --- handles ------------------------------------------------------------------------------------

namespace {

// A named object of the right kind is opened again; a name held by another kind is an error.
template <class T> HANDLE CreateOrOpenNamed(LPCWSTR name, const std::function<std::shared_ptr<T>()>& make) {
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return Handles().Add(make());
    }
    HANDLE h = nullptr;
    bool existed = false;
    Handles().AddNamed(
        name, [&] { return make(); }, [](const CObject& o) { return dynamic_cast<const T*>(&o) != nullptr; },
        &h, &existed);
    SetLastError(!h ? ERROR_INVALID_HANDLE : existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

template <class T> HANDLE OpenNamed(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto existing = std::dynamic_pointer_cast<T>(Handles().FindNamed(name));
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return Handles().Add(existing);
}

template <class T, class F> BOOL WithObject(HANDLE h, F&& f) {
    auto object = Handles().Find<T>(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return f(*object) ? TRUE : FALSE;
}

// The object a handle names for the wait functions, the calling thread for its pseudo handle.
std::shared_ptr<CObject> FindObject(HANDLE h) {
    if (h == GetCurrentThread()) {
        CThreadState* self = CurrentThread();
        return self ? self->object : nullptr;
    }
    return Handles().Find(h);
}

} // namespace

namespace win32::kernel {

bool ResolveWaitables(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<CWaitable>>& out) {
    out.clear();
    for (DWORD i = 0; i < count; ++i) {
        auto w = std::dynamic_pointer_cast<CWaitable>(FindObject(handles[i]));
        if (!w) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        out.push_back(std::move(w));
    }
    return true;
}

} // namespace win32::kernel

BOOL CloseHandle(HANDLE hObject) {
    // Released here, without the table's lock: a file closes its descriptor then.
    if (!Handles().Remove(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD, BOOL,
                     DWORD options) {
    if (sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess() || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = FindObject(source);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *target = Handles().Add(std::move(object));
    if (options & DUPLICATE_CLOSE_SOURCE)
        CloseHandle(source);
    return TRUE;
}

HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}
DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

// --- events, mutexes, semaphores ----------------------------------------------------------------

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    return CreateOrOpenNamed<CEventObject>(lpName, [&] {
        return std::make_shared<CEventObject>(bManualReset != FALSE, bInitialState != FALSE);
    });
}

HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES sa, LPCWSTR lpName, DWORD dwFlags, DWORD) {
    return CreateEventW(sa, (dwFlags & CREATE_EVENT_MANUAL_RESET) != 0,
                        (dwFlags & CREATE_EVENT_INITIAL_SET) != 0, lpName);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR lpName) {
    return OpenNamed<CEventObject>(lpName);
}

BOOL SetEvent(HANDLE hEvent) {
    return WithObject<CEventObject>(hEvent, [](CEventObject& e) {
        e.Set();
        return true;
    });
}

BOOL ResetEvent(HANDLE hEvent) {
    return WithObject<CEventObject>(hEvent, [](CEventObject& e) {
        e.Reset();
        return true;
    });
}

BOOL PulseEvent(HANDLE hEvent) {
    return WithObject<CEventObject>(hEvent, [](CEventObject& e) {
        e.Pulse();
        return true;
    });
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    bool created = false;
    HANDLE h = CreateOrOpenNamed<CMutexObject>(lpName, [&] {
        created = true;
        return std::make_shared<CMutexObject>();
    });
    if (h && created && bInitialOwner) {
        DWORD err = GetLastError();
        WaitForSingleObject(h, 0);
        SetLastError(err);
    }
    return h;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR lpName) {
    return OpenNamed<CMutexObject>(lpName);
}

BOOL ReleaseMutex(HANDLE hMutex) {
    DWORD me = CurrentThreadId();
    return WithObject<CMutexObject>(hMutex, [me](CMutexObject& m) { return m.Release(me); });
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName) {
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateOrOpenNamed<CSemaphoreObject>(
        lpName, [&] { return std::make_shared<CSemaphoreObject>(lInitialCount, lMaximumCount); });
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount) {
    return WithObject<CSemaphoreObject>(
        hSemaphore, [&](CSemaphoreObject& s) { return s.Release(lReleaseCount, lpPreviousCount); });
}

// --- waits --------------------------------------------------------------------------------------

DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                               BOOL) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto deadline = DeadlineAfter(dwMilliseconds);
    std::vector<std::shared_ptr<CWaitable>> objects;
    if (!ResolveWaitables(nCount, lpHandles, objects))
        return WAIT_FAILED;
    if (bWaitAll) {
        for (size_t i = 0; i < objects.size(); ++i)
            for (size_t j = i + 1; j < objects.size(); ++j)
                if (objects[i] == objects[j]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    }
    return WaitForObjects(objects, bWaitAll != FALSE, deadline);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    return WaitForMultipleObjectsEx(nCount, lpHandles, bWaitAll, dwMilliseconds, FALSE);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, FALSE);
}

DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable) {
    return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, bAlertable);
}

DWORD SignalObjectAndWait(HANDLE hObjectToSignal, HANDLE hObjectToWaitOn, DWORD dwMilliseconds, BOOL) {
    auto deadline = DeadlineAfter(dwMilliseconds);
    std::vector<std::shared_ptr<CWaitable>> objects;
    if (!ResolveWaitables(1, &hObjectToWaitOn, objects))
        return WAIT_FAILED;
    auto signal = Handles().Find(hObjectToSignal);
    bool ok = true;
    if (auto e = std::dynamic_pointer_cast<CEventObject>(signal))
        e->Set();
    else if (auto s = std::dynamic_pointer_cast<CSemaphoreObject>(signal))
        ok = s->Release(1, nullptr);
    else if (auto m = std::dynamic_pointer_cast<CMutexObject>(signal))
        ok = m->Release(CurrentThreadId());
    else {
        SetLastError(ERROR_INVALID_HANDLE);
        ok = false;
    }
    if (!ok)
        return WAIT_FAILED;
    return WaitForObjects(objects, false, deadline);
}

// --- interlocked --------------------------------------------------------------------------------

LONG InterlockedIncrement(LONG volatile* a) {
    return __atomic_add_fetch(a, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedDecrement(LONG volatile* a) {
    return __atomic_sub_fetch(a, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchange(LONG volatile* t, LONG v) {
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(LONG volatile* a, LONG v) {
    return __atomic_fetch_add(a, v, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* d, LONG exchange, LONG comperand) {
    __atomic_compare_exchange_n(d, &comperand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comperand;
}
LONGLONG InterlockedIncrement64(LONGLONG volatile* a) {
    return __atomic_add_fetch(a, 1, __ATOMIC_SEQ_CST);
}
LONGLONG InterlockedDecrement64(LONGLONG volatile* a) {
    return __atomic_sub_fetch(a, 1, __ATOMIC_SEQ_CST);
}
LONGLONG InterlockedExchange64(LONGLONG volatile* t, LONGLONG v) {
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}
LONGLONG InterlockedCompareExchange64(LONGLONG volatile* d, LONGLONG exchange, LONGLONG comperand) {
    __atomic_compare_exchange_n(d, &comperand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comperand;
}
void* InterlockedExchangePointer(void* volatile* t, void* v) {
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}
void* InterlockedCompareExchangePointer(void* volatile* d, void* exchange, void* comperand) {
    __atomic_compare_exchange_n(d, &comperand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comperand;
}
