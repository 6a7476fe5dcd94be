// Waits that keep a thread's window messages flowing while it waits, minus keyboard and mouse input.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

// The thread that waits may own windows and a single-threaded apartment: calls marshalled into it
// and its hidden windows keep working, while the user cannot act on its user interface meanwhile.
// Every function works on the calling thread's own queue and may be called on any thread.
namespace Threading {

// Dispatches every message waiting in the calling thread's queue. Keyboard (0x100-0x108) and mouse
// (0x200-0x20D) messages are removed and dropped. A WM_QUIT ends the pump and is put back, so the
// thread's own message loop still sees it.
void PumpMessages();

// WaitForMultipleObjects that dispatches messages (as PumpMessages) while it waits: the object
// result (WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i), WAIT_TIMEOUT or WAIT_FAILED. A WM_QUIT that
// arrives meanwhile is kept for the thread's message loop and does not end the wait.
DWORD WaitWithMessageLoop(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForObjectsWithMessageLoop(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// True exactly when the one handle was signalled within the time.
bool WaitForEventWithMessageLoop(const HANDLE* handle, DWORD milliseconds);

} // namespace Threading
