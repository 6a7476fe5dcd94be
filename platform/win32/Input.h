// Keyboard and mouse input: the key state, the cursor, and the input devices' side, which tests and
// presentation backends drive.
//
// Input goes into the queue of the window's thread as input messages (after posted messages,
// before WM_PAINT), where hooks and message loops see it like any other message. The key state a
// thread reads with GetKeyState is that of the input it has retrieved so far; the cursor position
// is the devices' own.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

// Virtual keys (documented values).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

// Key states of mouse messages (wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

constexpr int WHEEL_DELTA = 120;
inline constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM w) {
    return static_cast<short>(HIWORD(w));
}
inline constexpr int GET_X_LPARAM(LPARAM l) {
    return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(l)));
}
inline constexpr int GET_Y_LPARAM(LPARAM l) {
    return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(l)));
}

namespace win32 {
// Within these of the first press (time in ms, size in pixels centred on it), a second one is a
// double click (GetDoubleClickTime, SM_CXDOUBLECLK, SM_CYDOUBLECLK).
constexpr UINT kDoubleClickTime = 500;
constexpr int kDoubleClickSize = 4;
} // namespace win32

// High bit (a negative result): the key is down; low bit: toggled (Caps Lock on), as the calling
// thread's retrieved input left it.
SHORT GetKeyState(int nVirtKey);
// The cursor's screen position.
BOOL GetCursorPos(POINT* lpPoint);
// win32::kDoubleClickTime; a double click is sent only to a CS_DBLCLKS window.
UINT GetDoubleClickTime();

namespace win32 {

// The input devices' side: a key pressed or released (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN,
// WM_SYSKEYUP), for the focus window of the thread of window (or window itself when that thread
// has no focus). character: what the key types, for TranslateMessage (0: the key's own character
// on a US layout). FALSE with ERROR_INVALID_WINDOW_HANDLE, ERROR_INVALID_PARAMETER.
BOOL InjectKey(HWND window, UINT message, WORD virtualKey, WCHAR character = 0);
// The cursor moved to a screen point, and a button went down or up or the wheel turned there
// (WM_MOUSEMOVE, WM_[LRM]BUTTONDOWN/UP, WM_MOUSEWHEEL with wheelDelta), for the window that has the
// capture or else the window under the point (WindowFromPoint). FALSE with ERROR_INVALID_PARAMETER
// for another message; TRUE with no message when no window is there.
BOOL InjectMouse(UINT message, POINT screen, short wheelDelta = 0);

} // namespace win32
