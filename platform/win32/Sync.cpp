#include "platform/win32/Sync.h"

#include "platform/win32/Error.h"
#include "platform/win32/Kernel.h"
#include "platform/win32/Thread.h"

#include <algorithm>
#include <unistd.h>

using namespace win32::kernel;

namespace win32::kernel {

// An event: manual reset stays signalled until reset, auto reset releases one waiter.
class CEventObject : public CWaitable {
public:
    CEventObject(bool manual, bool initial) : m_manual(manual), m_signalled(initial) {}
    bool IsSignalled(DWORD) const override { return m_signalled; }
    bool Consume(DWORD) override {
        if (!m_manual)
            m_signalled = false;
        return false;
    }
    const bool m_manual;
    bool m_signalled;
};

// A mutex: owned by one thread, recursively; abandoned when that thread ends while owning it.
class CMutexObject : public CWaitable, public std::enable_shared_from_this<CMutexObject> {
public:
    bool IsSignalled(DWORD threadId) const override { return m_owner == 0 || m_owner == threadId; }
    bool Consume(DWORD threadId) override {
        if (m_owner == threadId) {
            ++m_count;
            return false;
        }
        m_owner = threadId;
        m_count = 1;
        if (auto t = Kernel().FindThread(threadId))
            t->ownedMutexes.push_back(shared_from_this());
        bool abandoned = m_abandoned;
        m_abandoned = false;
        return abandoned;
    }
    DWORD m_owner = 0;
    LONG m_count = 0;
    bool m_abandoned = false;
};

class CSemaphoreObject : public CWaitable {
public:
    CSemaphoreObject(LONG count, LONG maximum) : m_count(count), m_maximum(maximum) {}
    bool IsSignalled(DWORD) const override { return m_count > 0; }
    bool Consume(DWORD) override {
        --m_count;
        return false;
    }
    LONG m_count;
    const LONG m_maximum;
};

void AbandonMutexesLocked(CThreadState& thread) {
    for (auto& m : thread.ownedMutexes) {
        if (m->m_owner == thread.id) {
            m->m_owner = 0;
            m->m_count = 0;
            m->m_abandoned = true;
        }
    }
    thread.ownedMutexes.clear();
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
    cs->OwningThread = CurrentThreadIdFast();
    ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (pthread_mutex_trylock(&cs->Lock) != 0)
        return FALSE;
    cs->OwningThread = CurrentThreadIdFast();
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
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    if (name && *name) {
        auto it = k.named.find(name);
        if (it != k.named.end()) {
            if (auto existing = it->second.lock()) {
                if (!std::dynamic_pointer_cast<T>(existing)) {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return nullptr;
                }
                SetLastError(ERROR_ALREADY_EXISTS);
                return k.AddHandle(existing);
            }
        }
    }
    auto object = make();
    if (name && *name)
        k.named[name] = object;
    SetLastError(ERROR_SUCCESS);
    return k.AddHandle(object);
}

template <class T> HANDLE OpenNamed(LPCWSTR name) {
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto it = k.named.find(name);
    auto existing = it == k.named.end() ? nullptr : it->second.lock();
    if (!existing || !std::dynamic_pointer_cast<T>(existing)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return k.AddHandle(existing);
}

template <class T, class F> BOOL WithObject(HANDLE h, F&& f) {
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    auto object = k.Find<T>(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL ok = f(*object);
    k.NotifyAll();
    return ok;
}

} // namespace

BOOL CloseHandle(HANDLE hObject) {
    std::shared_ptr<CObject> object; // released after the lock: a file closes its descriptor then
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    auto it = k.handles.find(reinterpret_cast<ULONG_PTR>(hObject));
    if (it == k.handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object = std::move(it->second);
    k.handles.erase(it);
    return TRUE;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD, BOOL,
                     DWORD options) {
    if (sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess() || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CKernel& k = Kernel();
    std::shared_ptr<CObject> object;
    {
        std::lock_guard<std::mutex> g(k.lock);
        if (source == GetCurrentThread()) {
            auto self = CurrentThreadLocked();
            object = self ? self->object : nullptr;
        } else {
            object = k.FindHandle(source);
        }
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        *target = k.AddHandle(object);
    }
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
        e.m_signalled = true;
        return TRUE;
    });
}

BOOL ResetEvent(HANDLE hEvent) {
    return WithObject<CEventObject>(hEvent, [](CEventObject& e) {
        e.m_signalled = false;
        return TRUE;
    });
}

BOOL PulseEvent(HANDLE hEvent) {
    // Waiters only see the signal if they look while it is set, so the pulse is an approximation:
    // set, wake everybody, and let the next waiter that runs reset it (auto) or reset at once after
    // the waiters had their chance (manual). Documented as unreliable on Windows as well.
    CKernel& k = Kernel();
    Lock lk(k.lock);
    auto e = k.Find<CEventObject>(hEvent);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->m_signalled = true;
    k.NotifyAll();
    lk.unlock();
    SwitchToThread();
    lk.lock();
    e->m_signalled = false;
    return TRUE;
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
    DWORD me = CurrentThreadIdFast();
    return WithObject<CMutexObject>(hMutex, [me](CMutexObject& m) {
        if (m.m_owner != me || m.m_count == 0) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        if (--m.m_count == 0) {
            m.m_owner = 0;
            if (auto t = Kernel().FindThread(me)) {
                auto& owned = t->ownedMutexes;
                owned.erase(
                    std::remove_if(owned.begin(), owned.end(), [&](auto& p) { return p.get() == &m; }),
                    owned.end());
            }
        }
        return TRUE;
    });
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
    return WithObject<CSemaphoreObject>(hSemaphore, [&](CSemaphoreObject& s) {
        if (lReleaseCount <= 0 || lReleaseCount > s.m_maximum - s.m_count) {
            SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
            return FALSE;
        }
        if (lpPreviousCount)
            *lpPreviousCount = s.m_count;
        s.m_count += lReleaseCount;
        return TRUE;
    });
}

// --- waits --------------------------------------------------------------------------------------

DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                               BOOL) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    CKernel& k = Kernel();
    Lock lk(k.lock);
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
    return WaitForObjectsLocked(lk, objects, bWaitAll != FALSE, dwMilliseconds);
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
    CKernel& k = Kernel();
    Lock lk(k.lock);
    std::vector<std::shared_ptr<CWaitable>> objects;
    if (!ResolveWaitables(1, &hObjectToWaitOn, objects))
        return WAIT_FAILED;
    auto signal = k.FindHandle(hObjectToSignal);
    if (auto e = std::dynamic_pointer_cast<CEventObject>(signal)) {
        e->m_signalled = true;
    } else if (auto s = std::dynamic_pointer_cast<CSemaphoreObject>(signal)) {
        if (s->m_count >= s->m_maximum) {
            SetLastError(ERROR_TOO_MANY_POSTS);
            return WAIT_FAILED;
        }
        ++s->m_count;
    } else if (auto m = std::dynamic_pointer_cast<CMutexObject>(signal)) {
        DWORD me = CurrentThreadIdFast();
        if (m->m_owner != me) {
            SetLastError(ERROR_NOT_OWNER);
            return WAIT_FAILED;
        }
        if (--m->m_count == 0)
            m->m_owner = 0;
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    k.NotifyAll();
    return WaitForObjectsLocked(lk, objects, false, dwMilliseconds);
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
