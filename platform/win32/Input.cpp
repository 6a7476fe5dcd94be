#include "platform/win32/Input.h"

#include "platform/win32/Error.h"
#include "platform/win32/Message.h"
#include "platform/win32/ThreadState.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <cstdlib>
#include <mutex>

using namespace win32::kernel;

namespace {

using win32::kDoubleClickSize;
using win32::kDoubleClickTime;

// The input devices: the cursor, which keys and buttons are down, and the last button press (for
// double clicks). lock guards all of it and is taken after the window table's.
struct CDevices {
    std::mutex lock;
    POINT cursor{0, 0};
    bool down[256] = {};
    HWND lastPressWindow = nullptr;
    UINT lastPressMessage = 0;
    DWORD lastPressTime = 0;
    POINT lastPressAt{0, 0};
};

CDevices& Devices() {
    static CDevices* devices = new CDevices; // never destroyed: threads may run at exit
    return *devices;
}

bool IsKeyMessage(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// The virtual key of a mouse button message, 0 for others.
int ButtonKey(UINT m) {
    switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

bool IsButtonDown(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
           m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// The generic key a left or right one also counts as.
int GenericKey(int vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    default:
        return 0;
    }
}

void SetKey(BYTE* state, int vk, bool down) {
    if (down && !(state[vk] & 0x80))
        state[vk] ^= 0x01;
    state[vk] = static_cast<BYTE>(down ? state[vk] | 0x80 : state[vk] & ~0x80);
}

// What a key types on a US layout with this key state; 0 for none.
WCHAR KeyCharacter(WORD vk, const BYTE* state) {
    bool shift = (state[VK_SHIFT] & 0x80) != 0;
    bool control = (state[VK_CONTROL] & 0x80) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (control)
            return static_cast<WCHAR>(vk - 'A' + 1);
        bool upper = shift != ((state[VK_CAPITAL] & 0x01) != 0);
        return static_cast<WCHAR>(upper ? vk : vk - 'A' + 'a');
    }
    if (control)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? L")!@#$%^&*("[vk - '0'] : static_cast<WCHAR>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<WCHAR>(L'0' + vk - VK_NUMPAD0);
    struct CPair {
        WORD vk;
        WCHAR plain;
        WCHAR shifted;
    };
    static constexpr CPair kKeys[] = {
        {VK_SPACE, L' ', L' '},     {VK_RETURN, L'\r', L'\r'},  {VK_BACK, L'\b', L'\b'},
        {VK_TAB, L'\t', L'\t'},     {VK_ESCAPE, 0x1B, 0x1B},    {VK_MULTIPLY, L'*', L'*'},
        {VK_ADD, L'+', L'+'},       {VK_SUBTRACT, L'-', L'-'},  {VK_DECIMAL, L'.', L'.'},
        {VK_DIVIDE, L'/', L'/'},    {VK_OEM_1, L';', L':'},     {VK_OEM_PLUS, L'=', L'+'},
        {VK_OEM_COMMA, L',', L'<'}, {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PERIOD, L'.', L'>'},
        {VK_OEM_2, L'/', L'?'},     {VK_OEM_3, L'`', L'~'},     {VK_OEM_4, L'[', L'{'},
        {VK_OEM_5, L'\\', L'|'},    {VK_OEM_6, L']', L'}'},     {VK_OEM_7, L'\'', L'"'},
    };
    for (const CPair& k : kKeys)
        if (k.vk == vk)
            return shift ? k.shifted : k.plain;
    return 0;
}

WPARAM MouseKeys(const CDevices& d) {
    WPARAM mk = 0;
    mk |= d.down[VK_LBUTTON] ? MK_LBUTTON : 0;
    mk |= d.down[VK_RBUTTON] ? MK_RBUTTON : 0;
    mk |= d.down[VK_MBUTTON] ? MK_MBUTTON : 0;
    mk |= d.down[VK_SHIFT] || d.down[VK_LSHIFT] || d.down[VK_RSHIFT] ? MK_SHIFT : 0;
    mk |= d.down[VK_CONTROL] || d.down[VK_LCONTROL] || d.down[VK_RCONTROL] ? MK_CONTROL : 0;
    return mk;
}

BOOL QueueInput(const MSG& msg, WCHAR character) {
    auto owner = Threads().Find(WindowThread(msg.hwnd));
    if (!owner || !owner->queue.PostInput(CInputMessage{msg, character})) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace

namespace win32::kernel {

POINT CursorPosition() {
    std::lock_guard<std::mutex> g(Devices().lock);
    return Devices().cursor;
}

void NoteRetrieved(CThreadState& thread, const MSG& msg, WCHAR character) {
    thread.lastMessagePos = msg.pt;
    if (IsKeyMessage(msg.message)) {
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        int vk = static_cast<int>(msg.wParam & 0xFF);
        SetKey(thread.keyState, vk, down);
        if (int generic = GenericKey(vk))
            SetKey(thread.keyState, generic, down);
        thread.lastKey = CInputMessage{msg, character};
    } else if (int button = ButtonKey(msg.message)) {
        SetKey(thread.keyState, button, IsButtonDown(msg.message));
    }
}

} // namespace win32::kernel

SHORT GetKeyState(int nVirtKey) {
    CThreadState* ts = CurrentThread();
    if (!ts || nVirtKey < 0 || nVirtKey > 0xFF)
        return 0;
    BYTE s = ts->keyState[nVirtKey];
    return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

BOOL GetCursorPos(POINT* lpPoint) {
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpPoint = CursorPosition();
    return TRUE;
}

UINT GetDoubleClickTime() {
    return kDoubleClickTime;
}

BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || !IsKeyMessage(lpMsg->message))
        return FALSE;
    if (lpMsg->message == WM_KEYUP || lpMsg->message == WM_SYSKEYUP)
        return TRUE;
    CThreadState* ts = CurrentThread();
    if (!ts)
        return FALSE;
    const MSG& last = ts->lastKey.msg;
    bool retrieved = last.hwnd == lpMsg->hwnd && last.message == lpMsg->message &&
                     last.wParam == lpMsg->wParam && last.lParam == lpMsg->lParam && last.time == lpMsg->time;
    WCHAR ch = retrieved && ts->lastKey.character
                   ? ts->lastKey.character
                   : KeyCharacter(static_cast<WORD>(lpMsg->wParam & 0xFF), ts->keyState);
    if (ch)
        PostMessageW(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, lpMsg->lParam);
    return TRUE;
}

namespace win32 {

BOOL InjectKey(HWND window, UINT message, WORD virtualKey, WCHAR character) {
    if (!IsKeyMessage(message) || virtualKey == 0 || virtualKey > 0xFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND target = KeyboardTarget(window);
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    LPARAM lParam = 1;
    MSG msg{};
    {
        CDevices& d = Devices();
        std::lock_guard<std::mutex> g(d.lock);
        if (d.down[virtualKey])
            lParam |= LPARAM{1} << 30;
        if (!down)
            lParam |= LPARAM{1} << 31;
        if (d.down[VK_MENU])
            lParam |= LPARAM{1} << 29;
        d.down[virtualKey] = down;
        msg = MSG{target,         message, virtualKey, static_cast<LPARAM>(static_cast<DWORD>(lParam)),
                  GetTickCount(), d.cursor};
    }
    return QueueInput(msg, down ? character : 0);
}

BOOL InjectMouse(UINT message, POINT screen, short wheelDelta) {
    bool known = message == WM_MOUSEMOVE || message == WM_MOUSEWHEEL || ButtonKey(message) != 0;
    if (!known || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND target = MouseTarget(screen);
    UINT classStyle = target ? WindowClassStyle(target) : 0;
    POINT client = screen;
    if (target)
        ScreenToClient(target, &client);
    MSG msg{};
    {
        CDevices& d = Devices();
        std::lock_guard<std::mutex> g(d.lock);
        d.cursor = screen;
        if (int button = ButtonKey(message))
            d.down[button] = IsButtonDown(message);
        if (!target)
            return TRUE;
        DWORD now = GetTickCount();
        if (IsButtonDown(message)) {
            bool twice = (classStyle & CS_DBLCLKS) && d.lastPressWindow == target &&
                         d.lastPressMessage == message && now - d.lastPressTime <= kDoubleClickTime &&
                         std::abs(screen.x - d.lastPressAt.x) <= kDoubleClickSize / 2 &&
                         std::abs(screen.y - d.lastPressAt.y) <= kDoubleClickSize / 2;
            d.lastPressWindow = twice ? nullptr : target;
            d.lastPressMessage = message;
            d.lastPressTime = now;
            d.lastPressAt = screen;
            if (twice)
                message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        }
        WPARAM mk = MouseKeys(d);
        POINT at = message == WM_MOUSEWHEEL ? screen : client;
        WPARAM wParam =
            message == WM_MOUSEWHEEL ? MAKEWPARAM(static_cast<WORD>(mk), static_cast<WORD>(wheelDelta)) : mk;
        msg = MSG{target, message, wParam, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)),
                  now,    screen};
    }
    return QueueInput(msg, 0);
}

} // namespace win32
