// Hooks: WH_GETMESSAGE procedures of a thread, which see every message its GetMessage or
// PeekMessage removes from the queue and may change it before it is returned.
//
// A thread may have several hooks, from several modules; the one set last runs first and passes
// the message on with CallNextHookEx. A message a hook turns into WM_NULL is not dispatched. A
// thread's hooks go when it ends.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

DTM_DECLARE_HANDLE(HHOOK);
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// Hook kinds (documented values); only WH_GETMESSAGE is supported.
constexpr int WH_MSGFILTER = -1;
constexpr int WH_JOURNALRECORD = 0;
constexpr int WH_JOURNALPLAYBACK = 1;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_SYSMSGFILTER = 6;
constexpr int WH_MOUSE = 7;
constexpr int WH_DEBUG = 9;
constexpr int WH_SHELL = 10;
constexpr int WH_FOREGROUNDIDLE = 11;
constexpr int WH_CALLWNDPROCRET = 12;
constexpr int WH_KEYBOARD_LL = 13;
constexpr int WH_MOUSE_LL = 14;

constexpr int HC_ACTION = 0;

// The hook gets (HC_ACTION, PM_REMOVE, MSG*). dwThreadId: a live thread of the process. Null with
// ERROR_INVALID_PARAMETER for another kind, a null procedure or thread 0 (no global hooks), and
// ERROR_INVALID_THREAD_ID for a thread that does not exist.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
// Calls the hook after hhk in its thread's chain; 0 when there is none.
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
// From any thread; FALSE with ERROR_INVALID_HOOK_HANDLE for a hook that is not (any more) set.
BOOL UnhookWindowsHookEx(HHOOK hhk);

inline HHOOK SetWindowsHookEx(int id, HOOKPROC fn, HINSTANCE mod, DWORD thread) {
    return SetWindowsHookExW(id, fn, mod, thread);
}
