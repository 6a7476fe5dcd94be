#include "platform/win32/Hook.h"

#include "platform/win32/Error.h"
#include "platform/win32/HandleTable.h"
#include "platform/win32/Message.h"
#include "platform/win32/ThreadState.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

using namespace win32::kernel;

namespace {

struct CHook {
    HHOOK handle;
    HOOKPROC proc;
    HINSTANCE module;
};

// Every thread's hooks, the one set last first. lock guards the map; hook procedures always run
// with it released.
struct CHookTable {
    std::mutex lock;
    std::map<DWORD, std::vector<CHook>> chains;
};

CHookTable& Hooks() {
    static CHookTable* table = new CHookTable; // never destroyed: threads may run at exit
    return *table;
}

// The hook after hhk in its thread's chain (the first with a null hhk).
std::optional<CHook> NextHook(DWORD thread, HHOOK after) {
    std::lock_guard<std::mutex> g(Hooks().lock);
    auto chain = Hooks().chains.find(thread);
    if (chain == Hooks().chains.end())
        return std::nullopt;
    auto& hooks = chain->second;
    auto it = hooks.begin();
    if (after) {
        it = std::find_if(hooks.begin(), hooks.end(), [&](const CHook& h) { return h.handle == after; });
        if (it == hooks.end())
            return std::nullopt;
        ++it;
    }
    return it == hooks.end() ? std::nullopt : std::optional<CHook>(*it);
}

LRESULT CallHook(const CHook& hook, int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    return GuardedCall(
        msg ? msg->hwnd : nullptr, msg ? msg->message : 0, [&] { return hook.proc(code, wParam, lParam); },
        "hook");
}

} // namespace

namespace win32::kernel {

void CallGetMessageHooks(CThreadState& thread, UINT flags, MSG* msg) {
    if (auto first = NextHook(thread.id, nullptr))
        CallHook(*first, HC_ACTION, flags & PM_REMOVE, reinterpret_cast<LPARAM>(msg));
}

void RemoveThreadHooks(DWORD threadId) {
    std::lock_guard<std::mutex> g(Hooks().lock);
    Hooks().chains.erase(threadId);
}

} // namespace win32::kernel

HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) {
    if (idHook != WH_GETMESSAGE || !lpfn || dwThreadId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = Threads().Find(dwThreadId);
    if (!thread || !thread->alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return nullptr;
    }
    auto handle = reinterpret_cast<HHOOK>(NewHandleValue());
    std::lock_guard<std::mutex> g(Hooks().lock);
    auto& chain = Hooks().chains[dwThreadId];
    chain.insert(chain.begin(), CHook{handle, lpfn, hmod});
    return handle;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    if (!hhk)
        return 0;
    DWORD thread = 0;
    {
        std::lock_guard<std::mutex> g(Hooks().lock);
        for (auto& [id, chain] : Hooks().chains)
            if (std::any_of(chain.begin(), chain.end(), [&](const CHook& h) { return h.handle == hhk; }))
                thread = id;
    }
    auto next = thread ? NextHook(thread, hhk) : std::nullopt;
    return next ? CallHook(*next, nCode, wParam, lParam) : 0;
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
    std::lock_guard<std::mutex> g(Hooks().lock);
    for (auto& [id, chain] : Hooks().chains) {
        auto it = std::find_if(chain.begin(), chain.end(), [&](const CHook& h) { return h.handle == hhk; });
        if (it != chain.end()) {
            chain.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
}
