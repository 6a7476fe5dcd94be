#include "platform/win32/Message.h"

#include "platform/base/Text.h"
#include "platform/win32/Error.h"
#include "platform/win32/Kernel.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

#include <algorithm>

using namespace win32::kernel;

namespace {

const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

bool InRange(UINT msg, UINT lo, UINT hi) {
    return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi);
}

bool IsSelfOrDescendantLocked(HWND ancestor, HWND hwnd) {
    CKernel& k = Kernel();
    for (HWND h = hwnd; h;) {
        if (h == ancestor)
            return true;
        auto w = k.FindWin(h);
        h = w ? w->parent : nullptr;
    }
    return false;
}

bool MatchesWindowLocked(HWND filter, HWND hwnd) {
    if (!filter)
        return true;
    if (filter == kThreadOnly)
        return hwnd == nullptr;
    return hwnd && IsSelfOrDescendantLocked(filter, hwnd);
}

CTimer* DueTimerLocked(CThreadState& ts, HWND filter, UINT lo, UINT hi, TimePoint now) {
    if (!InRange(WM_TIMER, lo, hi))
        return nullptr;
    CTimer* best = nullptr;
    for (auto& t : ts.timers)
        if (t.due <= now && MatchesWindowLocked(filter, t.hwnd) && (!best || t.due < best->due))
            best = &t;
    return best;
}

bool HasInputLocked(CThreadState& ts, DWORD mask) {
    if ((mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && (!ts.posted.empty() || ts.quitPending))
        return true;
    if ((mask & QS_SENDMESSAGE) && !ts.sent.empty())
        return true;
    if (mask & QS_TIMER) {
        auto now = Clock::now();
        for (const auto& t : ts.timers)
            if (t.due <= now)
                return true;
    }
    return false;
}

// One message for the filters, sent messages handled first. The kernel lock is held.
bool PeekLocked(Lock& lk, const std::shared_ptr<CThreadState>& ts, MSG* out, HWND filter, UINT lo, UINT hi,
                UINT flags) {
    HandleSentMessagesLocked(lk, ts);
    for (auto it = ts->posted.begin(); it != ts->posted.end(); ++it) {
        if (InRange(it->message, lo, hi) && MatchesWindowLocked(filter, it->hwnd)) {
            *out = *it;
            ts->lastMessageTime = it->time;
            if (flags & PM_REMOVE)
                ts->posted.erase(it);
            return true;
        }
    }
    if (ts->quitPending) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(ts->quitCode), 0, GetTickCount(), {0, 0}};
        if (flags & PM_REMOVE)
            ts->quitPending = false;
        return true;
    }
    auto now = Clock::now();
    if (CTimer* t = DueTimerLocked(*ts, filter, lo, hi, now)) {
        *out = MSG{t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc), GetTickCount(), {0, 0}};
        ts->lastMessageTime = out->time;
        if (flags & PM_REMOVE)
            t->due = now + std::chrono::milliseconds(t->interval);
        return true;
    }
    return false;
}

bool ValidFilterLocked(HWND filter, DWORD me) {
    if (!filter || filter == kThreadOnly)
        return true;
    auto w = Kernel().FindWin(filter);
    return w && w->thread == me;
}

bool PostToThreadLocked(CThreadState& ts, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!ts.alive)
        return false;
    ts.posted.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), {0, 0}});
    ++ts.queueSerial;
    Kernel().NotifyAll();
    return true;
}

enum class SendMode { Wait, Notify };

// Sends to a window of another thread (or calls it directly on its own thread). False when the
// window is gone, its thread ended, or the time-out passed.
bool SendCore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, SendMode mode, DWORD timeout,
              LRESULT* result) {
    CKernel& k = Kernel();
    Lock lk(k.lock);
    auto w = k.FindWin(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    auto self = CurrentThreadLocked();
    if (self && w->thread == self->id) {
        lk.unlock();
        LRESULT r = CallWindowProcedure(hwnd, msg, wParam, lParam);
        if (result)
            *result = r;
        return true;
    }
    auto target = k.FindThread(w->thread);
    if (!target || !target->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    auto sent = std::make_shared<CSentMessage>();
    sent->hwnd = hwnd;
    sent->message = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->notify = mode == SendMode::Notify;
    sent->senderThread = self ? self->id : 0;
    target->sent.push_back(sent);
    ++target->queueSerial;
    k.NotifyAll();
    if (mode == SendMode::Notify)
        return true;

    auto deadline = DeadlineAfter(timeout);
    for (;;) {
        bool ready = WaitUntil(lk, deadline,
                               [&] { return sent->done || !target->alive || (self && !self->sent.empty()); });
        if (sent->done) {
            if (result)
                *result = sent->result;
            return true;
        }
        if (!target->alive) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        if (!ready) {
            auto& q = target->sent;
            q.erase(std::remove(q.begin(), q.end(), sent), q.end());
            sent->notify = true;
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        HandleSentMessagesLocked(lk, self);
    }
}

} // namespace

namespace win32::kernel {

void HandleSentMessagesLocked(Lock& lk, const std::shared_ptr<CThreadState>& thread) {
    CKernel& k = Kernel();
    while (thread && !thread->sent.empty()) {
        auto s = thread->sent.front();
        thread->sent.pop_front();
        thread->handling.push_back(s);
        lk.unlock();
        LRESULT r = CallWindowProcedure(s->hwnd, s->message, s->wParam, s->lParam);
        lk.lock();
        thread->handling.pop_back();
        if (!s->done) {
            s->result = r;
            s->done = true;
        }
        k.NotifyAll();
    }
}

LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> g(Kernel().lock);
        auto w = Kernel().FindWin(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc;
    }
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

} // namespace win32::kernel

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    if (!hWnd) {
        auto self = CurrentThreadLocked();
        return self && PostToThreadLocked(*self, nullptr, Msg, wParam, lParam);
    }
    if (hWnd == HWND_BROADCAST) {
        for (HWND top : k.topLevel)
            if (auto w = k.FindWin(top))
                if (auto t = k.FindThread(w->thread))
                    PostToThreadLocked(*t, top, Msg, wParam, lParam);
        return TRUE;
    }
    auto w = k.FindWin(hWnd);
    auto t = w ? k.FindThread(w->thread) : nullptr;
    if (!t || !PostToThreadLocked(*t, hWnd, Msg, wParam, lParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    auto t = k.FindThread(idThread);
    if (!t || !PostToThreadLocked(*t, nullptr, Msg, wParam, lParam)) {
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
    CKernel& k = Kernel();
    Lock lk(k.lock);
    auto ts = CurrentThreadLocked();
    if (!lpMsg || !ts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!ValidFilterLocked(hWnd, ts->id)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        if (PeekLocked(lk, ts, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        ULONGLONG serial = ts->queueSerial;
        WaitUntil(
            lk, std::nullopt,
            [&] {
                return ts->queueSerial != serial ||
                       DueTimerLocked(*ts, hWnd, wMsgFilterMin, wMsgFilterMax, Clock::now()) != nullptr;
            },
            ts.get());
    }
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    CKernel& k = Kernel();
    Lock lk(k.lock);
    auto ts = CurrentThreadLocked();
    if (!lpMsg || !ts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidFilterLocked(hWnd, ts->id)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return PeekLocked(lk, ts, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg)
        return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    {
        CKernel& k = Kernel();
        std::lock_guard<std::mutex> g(k.lock);
        auto w = k.FindWin(lpMsg->hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        auto self = CurrentThreadLocked();
        if (!self || w->thread != self->id) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    return CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void PostQuitMessage(int nExitCode) {
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    if (auto ts = CurrentThreadLocked()) {
        ts->quitPending = true;
        ts->quitCode = nExitCode;
        ++ts->queueSerial;
        k.NotifyAll();
    }
}

BOOL WaitMessage() {
    CKernel& k = Kernel();
    Lock lk(k.lock);
    auto ts = CurrentThreadLocked();
    if (!ts)
        return FALSE;
    WaitUntil(
        lk, std::nullopt, [&] { return HasInputLocked(*ts, QS_ALLINPUT); }, ts.get());
    return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
    std::lock_guard<std::mutex> g(Kernel().lock);
    auto ts = CurrentThreadLocked();
    if (!ts)
        return 0;
    UINT bits = 0;
    for (UINT kind : {QS_POSTMESSAGE, QS_ALLPOSTMESSAGE, QS_SENDMESSAGE, QS_TIMER})
        if (HasInputLocked(*ts, kind))
            bits |= kind;
    bits &= flags;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(bits), static_cast<WORD>(bits)));
}

DWORD MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                  DWORD dwWakeMask, DWORD dwFlags) {
    if (nCount > MAXIMUM_WAIT_OBJECTS - 1 || (nCount > 0 && !pHandles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    CKernel& k = Kernel();
    Lock lk(k.lock);
    std::vector<std::shared_ptr<CWaitable>> objects;
    if (!ResolveWaitables(nCount, pHandles, objects))
        return WAIT_FAILED;
    auto ts = CurrentThreadLocked();
    if (!ts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitForObjectsLocked(
        lk, objects, (dwFlags & MWMO_WAITALL) != 0, dwMilliseconds,
        [&] { return HasInputLocked(*ts, dwWakeMask); }, (dwWakeMask & QS_TIMER) ? ts.get() : nullptr);
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
    return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask,
                                       fWaitAll ? MWMO_WAITALL : 0);
}

BOOL InSendMessage() {
    std::lock_guard<std::mutex> g(Kernel().lock);
    auto ts = CurrentThreadLocked();
    return ts && !ts->handling.empty() ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID) {
    std::lock_guard<std::mutex> g(Kernel().lock);
    auto ts = CurrentThreadLocked();
    if (!ts || ts->handling.empty())
        return ISMEX_NOSEND;
    const auto& s = ts->handling.back();
    DWORD r = s->notify ? ISMEX_NOTIFY : ISMEX_SEND;
    if (s->done)
        r |= ISMEX_REPLIED;
    return r;
}

BOOL ReplyMessage(LRESULT lResult) {
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    auto ts = CurrentThreadLocked();
    if (!ts || ts->handling.empty())
        return FALSE;
    auto& s = ts->handling.back();
    if (s->done || s->notify)
        return FALSE;
    s->result = lResult;
    s->done = true;
    k.NotifyAll();
    return TRUE;
}

UINT RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString || !*lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    std::wstring key = text::ToUpper(lpString);
    auto it = k.registeredMessages.find(key);
    if (it != k.registeredMessages.end())
        return it->second;
    UINT value = 0xC000 + static_cast<UINT>(k.registeredMessages.size());
    if (value > 0xFFFF) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return 0;
    }
    k.registeredMessages.emplace(key, value);
    return value;
}

DWORD GetMessageTime() {
    std::lock_guard<std::mutex> g(Kernel().lock);
    auto ts = CurrentThreadLocked();
    return ts ? ts->lastMessageTime : 0;
}

DWORD GetMessagePos() {
    return 0;
}

// --- window timers ------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    static UINT_PTR nextThreadTimer = 0x7F00;
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    std::shared_ptr<CThreadState> ts;
    if (hWnd) {
        auto w = k.FindWin(hWnd);
        ts = w ? k.FindThread(w->thread) : nullptr;
        if (!ts) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    } else {
        ts = CurrentThreadLocked();
        if (!ts)
            return 0;
    }
    uElapse = std::clamp<UINT>(uElapse, 10, 0x7FFFFFFF);
    auto due = Clock::now() + std::chrono::milliseconds(uElapse);
    auto existing = std::find_if(ts->timers.begin(), ts->timers.end(), [&](const CTimer& t) {
        return t.hwnd == hWnd && t.id == nIDEvent && (hWnd || nIDEvent != 0);
    });
    UINT_PTR result = nIDEvent;
    if (existing != ts->timers.end()) {
        existing->interval = uElapse;
        existing->proc = lpTimerFunc;
        existing->due = due;
    } else {
        if (!hWnd)
            result = ++nextThreadTimer;
        ts->timers.push_back(CTimer{hWnd, result, uElapse, lpTimerFunc, due});
    }
    k.NotifyAll();
    return hWnd && result == 0 ? 1 : result;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    CKernel& k = Kernel();
    std::lock_guard<std::mutex> g(k.lock);
    std::shared_ptr<CThreadState> ts;
    if (hWnd) {
        auto w = k.FindWin(hWnd);
        ts = w ? k.FindThread(w->thread) : nullptr;
        if (!ts) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    } else {
        ts = CurrentThreadLocked();
    }
    if (ts) {
        auto it = std::find_if(ts->timers.begin(), ts->timers.end(),
                               [&](const CTimer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
        if (it != ts->timers.end()) {
            ts->timers.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
