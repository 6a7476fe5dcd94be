#include "platform/win32/Kernel.h"

#include "platform/win32/Error.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <pthread.h>

namespace win32::kernel {

CKernel& Kernel() {
    static CKernel* kernel = new CKernel;
    return *kernel;
}

HANDLE CKernel::AddHandle(std::shared_ptr<CObject> object) {
    ULONG_PTR value = NewHandleValue();
    handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<CObject> CKernel::FindHandle(HANDLE h) const {
    auto it = handles.find(reinterpret_cast<ULONG_PTR>(h));
    return it == handles.end() ? nullptr : it->second;
}

std::shared_ptr<CWindowData> CKernel::FindWin(HWND h) const {
    auto it = windows.find(reinterpret_cast<ULONG_PTR>(h));
    return it == windows.end() ? nullptr : it->second;
}

std::shared_ptr<CThreadState> CKernel::FindThread(DWORD id) const {
    auto it = threads.find(id);
    return it == threads.end() ? nullptr : it->second;
}

std::optional<TimePoint> CThreadState::NextTimerDue(TimePoint now) const {
    std::optional<TimePoint> next;
    for (const auto& t : timers)
        if (t.due > now && (!next || t.due < *next))
            next = t.due;
    return next;
}

namespace {

// The thread's state lives in a pthread key so that its clean-up runs after every C++ thread_local
// destructor of the thread (those may still use windows and queues), like a DLL's thread detach.
pthread_key_t g_stateKey;
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;
thread_local CThreadState* t_state = nullptr;
thread_local bool t_ended = false;

void ThreadEnded(void* holder);

void CreateKey() {
    pthread_key_create(&g_stateKey, &ThreadEnded);
}

void ThreadEnded(void* value) {
    auto* holder = static_cast<std::shared_ptr<CThreadState>*>(value);
    std::shared_ptr<CThreadState> state = *holder;
    CKernel& k = Kernel();
    // Hooks may use the queue and windows, and may add further hooks of their own.
    for (;;) {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> g(k.lock);
            if (state->exitHooks.empty())
                break;
            hook = std::move(state->exitHooks.back());
            state->exitHooks.pop_back();
        }
        hook();
    }
    {
        std::lock_guard<std::mutex> g(k.lock);
        state->alive = false;
        for (auto& s : state->sent)
            s->done = true;
        state->sent.clear();
        state->posted.clear();
        state->timers.clear();
        state->quitPending = false;
        RemoveThreadWindowsLocked(state->id);
        AbandonMutexesLocked(*state);
        k.threads.erase(state->id);
        state->object->m_ended = true;
        state->object->m_exitCode = state->exitCode.value_or(0);
        t_state = nullptr;
        t_ended = true;
        k.NotifyAll();
    }
    delete holder;
}

} // namespace

void AdoptThreadState(const std::shared_ptr<CThreadState>& state) {
    pthread_once(&g_keyOnce, &CreateKey);
    t_state = state.get();
    pthread_setspecific(g_stateKey, new std::shared_ptr<CThreadState>(state));
}

std::shared_ptr<CThreadState> CurrentThreadLocked() {
    CKernel& k = Kernel();
    if (t_state) {
        auto it = k.threads.find(t_state->id);
        if (it != k.threads.end())
            return it->second;
        return nullptr;
    }
    if (t_ended)
        return nullptr;
    auto state = std::make_shared<CThreadState>(k.NewThreadId());
    k.threads.emplace(state->id, state);
    AdoptThreadState(state);
    return state;
}

std::shared_ptr<CThreadState> CurrentThread() {
    std::lock_guard<std::mutex> g(Kernel().lock);
    return CurrentThreadLocked();
}

DWORD CurrentThreadIdFast() {
    if (t_state)
        return t_state->id;
    auto s = CurrentThread();
    return s ? s->id : 0;
}

std::optional<TimePoint> DeadlineAfter(DWORD milliseconds) {
    if (milliseconds == INFINITE)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

bool WaitUntil(Lock& lk, const std::optional<TimePoint>& deadline, const std::function<bool()>& ready,
               const CThreadState* timers) {
    CKernel& k = Kernel();
    for (;;) {
        // Taken before ready() looks: every timer due by now has been seen by it.
        auto now = Clock::now();
        if (ready())
            return true;
        if (deadline && now >= *deadline)
            return false;
        std::optional<TimePoint> until = deadline;
        if (timers) {
            auto due = timers->NextTimerDue(now);
            if (due && (!until || *due < *until))
                until = due;
        }
        if (until) {
            if (*until > now)
                k.changed.wait_until(lk, *until);
        } else {
            k.changed.wait(lk);
        }
    }
}

bool ResolveWaitables(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<CWaitable>>& out) {
    CKernel& k = Kernel();
    out.clear();
    for (DWORD i = 0; i < count; ++i) {
        HANDLE h = handles[i];
        std::shared_ptr<CWaitable> w;
        if (h == GetCurrentThread()) {
            if (auto s = CurrentThreadLocked())
                w = s->object;
        } else {
            w = k.Find<CWaitable>(h);
        }
        if (!w) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        out.push_back(std::move(w));
    }
    return true;
}

DWORD WaitForObjectsLocked(Lock& lk, const std::vector<std::shared_ptr<CWaitable>>& objects, bool waitAll,
                           DWORD milliseconds, const std::function<bool()>& extra,
                           const CThreadState* timers) {
    auto self = CurrentThreadLocked();
    const DWORD me = self ? self->id : 0;
    auto deadline = DeadlineAfter(milliseconds);
    DWORD result = WAIT_TIMEOUT;
    WaitUntil(
        lk, deadline,
        [&] {
            if (waitAll && !objects.empty()) {
                bool all = true;
                for (const auto& o : objects)
                    all = all && o->IsSignalled(me);
                if (all && (!extra || extra())) {
                    std::optional<DWORD> abandoned;
                    for (DWORD i = 0; i < objects.size(); ++i)
                        if (objects[i]->Consume(me) && !abandoned)
                            abandoned = i;
                    result = abandoned ? WAIT_ABANDONED_0 + *abandoned : WAIT_OBJECT_0;
                    return true;
                }
                return false;
            }
            for (DWORD i = 0; i < objects.size(); ++i) {
                if (objects[i]->IsSignalled(me)) {
                    result = (objects[i]->Consume(me) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                    return true;
                }
            }
            if (extra && extra()) {
                result = WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
                return true;
            }
            return false;
        },
        timers);
    return result;
}

} // namespace win32::kernel
