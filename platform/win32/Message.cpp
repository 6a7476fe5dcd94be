#include "platform/win32/Message.h"

#include "platform/base/Text.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Error.h"
#include "platform/win32/Sync.h"
#include "platform/win32/ThreadState.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>

using namespace win32::kernel;

namespace {

const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

bool ValidFilter(HWND filter, DWORD me) {
    return !filter || filter == kThreadOnly || WindowThread(filter) == me;
}

// The thread of a window that has a live queue, or null.
std::shared_ptr<CThreadState> WindowOwner(HWND hwnd) {
    DWORD thread = WindowThread(hwnd);
    return thread ? Threads().Find(thread) : nullptr;
}

MSG MakeMsg(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, msg, wParam, lParam, GetTickCount(), CursorPosition()};
}

// One message for the filters, sent messages handled first; a removed one passes the hooks.
bool PeekCore(CThreadState& ts, MSG* out, HWND hwnd, UINT lo, UINT hi, UINT flags) {
    HandleSentMessages(ts);
    CWindowFilter filter(hwnd);
    WCHAR character = 0;
    if (!ts.queue.Peek(filter, lo, hi, flags, out, &character))
        return false;
    if (out->message != WM_QUIT) {
        ts.lastMessageTime = out->time;
        if (flags & PM_REMOVE)
            NoteRetrieved(ts, *out, character);
        else
            ts.lastMessagePos = out->pt;
    }
    if (flags & PM_REMOVE)
        CallGetMessageHooks(ts, flags, out);
    return true;
}

enum class SendMode { Wait, Notify };

// Sends to a window of another thread (or calls it directly on its own thread). False when the
// window is gone, its thread ended, or the time-out passed.
bool SendCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, SendMode mode, DWORD timeout,
              LRESULT* result) {
    auto deadline = DeadlineAfter(timeout);
    DWORD owner = WindowThread(hwnd);
    if (!owner) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    CThreadState* self = CurrentThread();
    if (self && owner == self->id) {
        LRESULT r = CallWindowProcedure(hwnd, msg, wParam, lParam);
        if (result)
            *result = r;
        return true;
    }
    auto target = Threads().Find(owner);
    auto sent = std::make_shared<CSentMessage>();
    sent->hwnd = hwnd;
    sent->message = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->notify = mode == SendMode::Notify;
    if (mode == SendMode::Wait) {
        if (!self) {
            // A thread whose clean-up has run has no queue left to wait with.
            SetLastError(ERROR_INVALID_THREAD_ID);
            return false;
        }
        sent->sender = self->waiter;
    }
    if (!target || !target->queue.Send(sent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (mode == SendMode::Notify)
        return true;

    // Meanwhile the messages other threads send to this one are handled here.
    CQueueWait wait;
    wait.thread = self;
    wait.mask = QS_SENDMESSAGE;
    wait.ready = [&](std::optional<TimePoint>&) {
        return sent->done.load(std::memory_order_acquire) ||
               (self->queue.StatusLocked(TimerNow()) & QS_SENDMESSAGE);
    };
    for (;;) {
        DWORD r = WaitForObjects({}, false, deadline, &wait);
        if (sent->done.load(std::memory_order_acquire)) {
            if (result)
                *result = sent->result;
            return true;
        }
        if (r == WAIT_TIMEOUT) {
            target->queue.Unsend(sent);
            sent->notify = true;
            if (sent->done.load(std::memory_order_acquire)) {
                if (result)
                    *result = sent->result;
                return true;
            }
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        HandleSentMessages(*self);
    }
}

} // namespace

namespace win32::kernel {

LRESULT GuardedCall(HWND hwnd, UINT msg, const std::function<LRESULT()>& call, const char* what) {
    std::wstring reason;
    try {
        return call();
    } catch (const std::exception& e) {
        reason = text::FromUtf8(e.what());
    } catch (...) {
        reason = L"an exception that is no std::exception";
    }
    wchar_t number[16];
    std::swprintf(number, std::size(number), L"0x%04X", msg);
    std::wstring line = L"Exception out of a " + text::FromUtf8(what) + L" at message " + number +
                        L" of window class '" + WindowClassName(hwnd) + L"': " + reason + L"\n";
    OutputDebugStringW(line.c_str());
    return 0;
}

void HandleSentMessages(CThreadState& thread) {
    while (auto s = thread.queue.TakeSent()) {
        thread.handling.push_back(s);
        LRESULT r = CallWindowProcedure(s->hwnd, s->message, s->wParam, s->lParam);
        thread.handling.pop_back();
        s->Complete(r);
    }
}

} // namespace win32::kernel

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd) {
        CThreadState* self = CurrentThread();
        return self && self->queue.Post(MakeMsg(nullptr, Msg, wParam, lParam));
    }
    if (hWnd == HWND_BROADCAST) {
        for (auto [top, thread] : TopLevelWindows())
            if (auto t = Threads().Find(thread))
                t->queue.Post(MakeMsg(top, Msg, wParam, lParam));
        return TRUE;
    }
    auto t = WindowOwner(hWnd);
    if (!t || !t->queue.Post(MakeMsg(hWnd, Msg, wParam, lParam))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto t = Threads().Find(idThread);
    if (!t || !t->queue.Post(MakeMsg(nullptr, Msg, wParam, lParam))) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    SendCore(hWnd, Msg, wParam, lParam, SendMode::Wait, INFINITE, &result);
    return result;
}

LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT uTimeout,
                            PDWORD_PTR lpdwResult) {
    LRESULT result = 0;
    if (!SendCore(hWnd, Msg, wParam, lParam, SendMode::Wait, uTimeout, &result))
        return 0;
    if (lpdwResult)
        *lpdwResult = static_cast<DWORD_PTR>(result);
    return 1;
}

BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendCore(hWnd, Msg, wParam, lParam, SendMode::Notify, INFINITE, nullptr) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    CThreadState* ts = CurrentThread();
    if (!lpMsg || !ts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!ValidFilter(hWnd, ts->id)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        ULONGLONG serial = 0;
        {
            std::lock_guard<std::mutex> g(ts->queue.Lock());
            serial = ts->queue.SerialLocked();
        }
        if (PeekCore(*ts, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        // Sleeps until the queue changes after that look, or a timer falls due.
        CWindowFilter filter(hWnd);
        CQueueWait wait;
        wait.thread = ts;
        wait.mask = QS_ALLINPUT;
        wait.ready = [&](std::optional<TimePoint>& wakeAt) {
            auto now = TimerNow();
            wakeAt = ts->queue.NextTimerDueLocked(now);
            return ts->queue.SerialLocked() != serial ||
                   ts->queue.HasDueTimerLocked(filter, wMsgFilterMin, wMsgFilterMax, now);
        };
        WaitForObjects({}, false, std::nullopt, &wait);
    }
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    CThreadState* ts = CurrentThread();
    if (!lpMsg || !ts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidFilter(hWnd, ts->id)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return PeekCore(*ts, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
    // A message a hook turned into WM_NULL goes nowhere.
    if (!lpMsg || lpMsg->message == WM_NULL)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        return GuardedCall(
            lpMsg->hwnd, WM_TIMER,
            [&] {
                proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
                return LRESULT{0};
            },
            "timer callback");
    }
    if (!lpMsg->hwnd)
        return 0;
    DWORD owner = WindowThread(lpMsg->hwnd);
    if (!owner) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (owner != CurrentThreadId()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    return CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void PostQuitMessage(int nExitCode) {
    if (CThreadState* ts = CurrentThread())
        ts->queue.Quit(nExitCode);
}

namespace {
// Waits until the calling thread's queue holds input of a kind in mask (due timers included).
DWORD WaitForInput(CThreadState& ts, const std::vector<std::shared_ptr<CWaitable>>& objects, bool all,
                   const std::optional<TimePoint>& deadline, DWORD mask) {
    CQueueWait wait;
    wait.thread = &ts;
    wait.mask = mask;
    wait.ready = [&](std::optional<TimePoint>& wakeAt) {
        auto now = TimerNow();
        if (mask & QS_TIMER)
            wakeAt = ts.queue.NextTimerDueLocked(now);
        return (ts.queue.StatusLocked(now) & mask) != 0;
    };
    return WaitForObjects(objects, all, deadline, &wait);
}
} // namespace

BOOL WaitMessage() {
    CThreadState* ts = CurrentThread();
    if (!ts)
        return FALSE;
    WaitForInput(*ts, {}, false, std::nullopt, QS_ALLINPUT);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
    CThreadState* ts = CurrentThread();
    if (!ts)
        return 0;
    UINT bits = ts->queue.Status() & flags;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(bits), static_cast<WORD>(bits)));
}

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                  DWORD dwWakeMask, DWORD dwFlags) {
    if (nCount > MAXIMUM_WAIT_OBJECTS - 1 || (nCount > 0 && !pHandles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto deadline = DeadlineAfter(dwMilliseconds);
    std::vector<std::shared_ptr<CWaitable>> objects;
    if (!ResolveWaitables(nCount, pHandles, objects))
        return WAIT_FAILED;
    CThreadState* ts = CurrentThread();
    if (!ts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitForInput(*ts, objects, (dwFlags & MWMO_WAITALL) != 0, deadline, dwWakeMask);
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask,
                                       fWaitAll ? MWMO_WAITALL : 0);
}

BOOL InSendMessage() {
    CThreadState* ts = CurrentThread();
    return ts && !ts->handling.empty() ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID) {
    CThreadState* ts = CurrentThread();
    if (!ts || ts->handling.empty())
        return ISMEX_NOSEND;
    const auto& s = ts->handling.back();
    DWORD r = s->notify ? ISMEX_NOTIFY : ISMEX_SEND;
    if (s->done)
        r |= ISMEX_REPLIED;
    return r;
}

BOOL ReplyMessage(LRESULT lResult) {
    CThreadState* ts = CurrentThread();
    if (!ts || ts->handling.empty())
        return FALSE;
    auto& s = ts->handling.back();
    if (s->done || s->notify)
        return FALSE;
    s->Complete(lResult);
    return TRUE;
}

UINT RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static std::mutex lock; // guards registered
    static std::map<std::wstring, UINT> registered;
    std::lock_guard<std::mutex> g(lock);
    std::wstring key = text::ToUpper(lpString);
    auto it = registered.find(key);
    if (it != registered.end())
        return it->second;
    UINT value = 0xC000 + static_cast<UINT>(registered.size());
    if (value > 0xFFFF) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return 0;
    }
    registered.emplace(key, value);
    return value;
}

DWORD GetMessageTime() {
    CThreadState* ts = CurrentThread();
    return ts ? ts->lastMessageTime : 0;
}

DWORD GetMessagePos() {
    CThreadState* ts = CurrentThread();
    if (!ts)
        return 0;
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(ts->lastMessagePos.x), static_cast<WORD>(ts->lastMessagePos.y)));
}

// --- window timers ------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    std::shared_ptr<CThreadState> owner;
    CThreadState* ts = nullptr;
    if (hWnd) {
        owner = WindowOwner(hWnd);
        ts = owner.get();
        if (!ts) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    } else {
        ts = CurrentThread();
        if (!ts)
            return 0;
    }
    return ts->queue.SetTimer(hWnd, nIDEvent, std::clamp<UINT>(uElapse, 10, 0x7FFFFFFF), lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    std::shared_ptr<CThreadState> owner;
    CThreadState* ts = nullptr;
    if (hWnd) {
        owner = WindowOwner(hWnd);
        ts = owner.get();
        if (!ts) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    } else {
        ts = CurrentThread();
    }
    if (ts && ts->queue.KillTimer(hWnd, uIDEvent))
        return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
