#include "platform/win32/Thread.h"

#include "platform/win32/Error.h"
#include "platform/win32/HandleTable.h"
#include "platform/win32/Module.h"
#include "platform/win32/ThreadState.h"
#include "platform/win32/Sync.h"

#include <climits>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace win32::kernel;

namespace {

// The stack a thread gets when its creator asks for the default (0): the reservation the code was
// written for, rather than the C library's 8 MiB. Only the pages a thread touches are committed, so
// thousands of mostly idle threads cost little memory and address space either way.
constexpr SIZE_T kDefaultStackSize = 1024 * 1024;

// The threads whose start routine lies in a module and has not returned yet, by module.
class CModuleThreads {
public:
    void Enter(HMODULE module) {
        if (!module)
            return;
        std::lock_guard guard(m_lock);
        ++m_running[module];
    }
    void Leave(HMODULE module) {
        if (!module)
            return;
        std::lock_guard guard(m_lock);
        auto it = m_running.find(module);
        if (it != m_running.end() && --it->second == 0)
            m_running.erase(it);
    }
    LONG Running(HMODULE module) {
        std::lock_guard guard(m_lock);
        auto it = m_running.find(module);
        return it == m_running.end() ? 0 : it->second;
    }

private:
    std::mutex m_lock;
    std::map<HMODULE, LONG> m_running;
};

CModuleThreads& ModuleThreads() {
    static auto* threads = new CModuleThreads; // threads may still end during the process's exit
    return *threads;
}

struct CStart {
    std::shared_ptr<CThreadState> state;
    std::function<DWORD()> body;
    HMODULE module; // of the start routine
};

void* ThreadMain(void* arg) {
    std::unique_ptr<CStart> start(static_cast<CStart*>(arg));
    AdoptThreadState(start->state);
    start->state->object->WaitWhileSuspended();
    start->state->exitCode = start->body();
    // Only here, back in this library, has the thread left its module's code for good.
    ModuleThreads().Leave(start->module);
    // The rest of the thread's end (hooks, queue, windows, the handle's signal) runs in the
    // clean-up of its state, after the thread_local destructors.
    return nullptr;
}

HANDLE StartThread(SIZE_T stackSize, std::function<DWORD()> body, const void* routine, DWORD flags,
                   DWORD* id) {
    auto state = std::make_shared<CThreadState>(Threads().NewId());
    state->object->m_suspended = (flags & CREATE_SUSPENDED) != 0;
    Threads().Add(state);
    HANDLE handle = Handles().Add(state->object);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(
        &attr, std::max<SIZE_T>(stackSize > 0 ? stackSize : kDefaultStackSize, PTHREAD_STACK_MIN));
    auto* start = new CStart{state, std::move(body), win32::ModuleOfAddress(routine)};
    ModuleThreads().Enter(start->module);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &ThreadMain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        ModuleThreads().Leave(start->module);
        delete start;
        Threads().Remove(state->id);
        Handles().Remove(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (id)
        *id = state->id;
    return handle;
}

std::shared_ptr<CThreadObject> FindThreadObject(HANDLE h) {
    if (h == GetCurrentThread()) {
        CThreadState* self = CurrentThread();
        return self ? self->object : nullptr;
    }
    return Handles().Find<CThreadObject>(h);
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread(
        dwStackSize, [lpStartAddress, lpParameter] { return lpStartAddress(lpParameter); },
        reinterpret_cast<const void*>(lpStartAddress), dwCreationFlags, lpThreadId);
}

std::uintptr_t _beginthreadex(void*, unsigned stack_size, unsigned(__stdcall* start_address)(void*),
                              void* arglist, unsigned initflag, unsigned* thrdaddr) {
    if (!start_address) {
        errno = EINVAL;
        return 0;
    }
    DWORD id = 0;
    HANDLE h = StartThread(
        stack_size, [start_address, arglist] { return static_cast<DWORD>(start_address(arglist)); },
        reinterpret_cast<const void*>(start_address), initflag, &id);
    if (thrdaddr)
        *thrdaddr = id;
    return reinterpret_cast<std::uintptr_t>(h);
}

DWORD ResumeThread(HANDLE hThread) {
    auto t = FindThreadObject(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    return t->Resume();
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    auto t = FindThreadObject(hThread);
    if (!t || !lpExitCode) {
        SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(t->m_lock);
    *lpExitCode = t->m_ended ? t->m_exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetThreadId(HANDLE Thread) {
    auto t = FindThreadObject(Thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return t->m_id;
}

DWORD GetCurrentThreadId() {
    return CurrentThreadId();
}

HANDLE GetCurrentThread() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
    auto t = FindThreadObject(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(t->m_lock);
    t->m_priority = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
    auto t = FindThreadObject(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0x7FFFFFFF; // THREAD_PRIORITY_ERROR_RETURN
    }
    std::lock_guard<std::mutex> g(t->m_lock);
    return t->m_priority;
}

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD SleepEx(DWORD dwMilliseconds, BOOL) {
    Sleep(dwMilliseconds);
    return 0;
}

BOOL SwitchToThread() {
    sched_yield();
    return TRUE;
}

namespace win32 {

void AtThreadExit(std::function<void()> hook) {
    if (CThreadState* self = CurrentThread())
        self->exitHooks.push_back(std::move(hook));
}

bool IsThreadAlive(DWORD threadId) {
    auto t = Threads().Find(threadId);
    return t && t->alive;
}

LONG ThreadsRunningIn(HMODULE module) {
    return module ? ModuleThreads().Running(module) : 0;
}

} // namespace win32
