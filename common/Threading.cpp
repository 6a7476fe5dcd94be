#include "common/Threading.h"

#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

namespace {

// Keys, mouse moves and buttons, posted and sent messages, timers, paint and hot keys.
constexpr DWORD kWakeMask = 0xFF;

bool IsUserInput(UINT message) {
    return (message >= 0x100 && message <= 0x108) || (message >= 0x200 && message <= 0x20D);
}

// The pump itself; a WM_QUIT it meets is handed to the caller instead of being lost in
// DispatchMessage, so that nested waits do not swallow the end of the thread's message loop.
void PumpUntilEmpty(bool& quit, int& quitCode) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            return;
        }
        if (IsUserInput(msg.message))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

} // namespace

namespace Threading {

void PumpMessages() {
    bool quit = false;
    int quitCode = 0;
    PumpUntilEmpty(quit, quitCode);
    if (quit)
        PostQuitMessage(quitCode);
}

DWORD WaitWithMessageLoop(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    DWORD remaining = milliseconds;
    bool quit = false;
    int quitCode = 0;
    DWORD result;
    for (;;) {
        result = MsgWaitForMultipleObjects(count, handles, waitAll, remaining, kWakeMask);
        if (result != WAIT_OBJECT_0 + count)
            break;
        PumpUntilEmpty(quit, quitCode);
        if (milliseconds == INFINITE)
            continue;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            result = WAIT_TIMEOUT;
            break;
        }
        remaining = milliseconds - elapsed;
    }
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

DWORD WaitForObjectsWithMessageLoop(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    return WaitWithMessageLoop(count, handles, waitAll, milliseconds);
}

bool WaitForEventWithMessageLoop(const HANDLE* handle, DWORD milliseconds) {
    return WaitWithMessageLoop(1, handle, FALSE, milliseconds) == WAIT_OBJECT_0;
}

} // namespace Threading
