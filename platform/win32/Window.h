// Windows: classes, creation and destruction, window data, geometry, the parent/child tree, focus,
// window properties. Nothing is drawn.
//
// A window belongs to the thread that created it: its messages are handled there, and only that
// thread may destroy it. The data functions (Get/SetWindowLongPtr, GetWindowRect, IsWindow...) may
// be called from any thread. Window handles are never reused within the process. Window classes are
// process-wide (the hInstance of a class is remembered but does not separate classes).
//
// Messages sent by the platform itself, in order: CreateWindowEx sends WM_NCCREATE (DefWindowProc
// stores the text; FALSE stops creation), WM_CREATE (-1 stops creation), WM_SIZE, WM_MOVE and, for
// WS_VISIBLE, WM_SHOWWINDOW. DestroyWindow first destroys the windows owned by it, then sends
// WM_DESTROY to the window and then to its descendants (parents first), then WM_NCDESTROY to the
// descendants (children first) and last to the window. SetWindowPos and MoveWindow send
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, and DefWindowProc turns the latter into WM_MOVE and
// WM_SIZE. ShowWindow sends WM_SHOWWINDOW, EnableWindow WM_ENABLE, SetFocus WM_KILLFOCUS and
// WM_SETFOCUS. A thread that ends takes its windows with it, without messages.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Message.h"

using WNDPROC = LRESULT (*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
using WNDCLASSEX = WNDCLASSEXW;
using WNDCLASS = WNDCLASSW;
using LPWNDCLASSEXW = WNDCLASSEXW*;
using LPWNDCLASSW = WNDCLASSW*;

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTW;
using LPCREATESTRUCTW = CREATESTRUCTW*;
using LPCREATESTRUCT = CREATESTRUCTW*;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

// WM_HELP's lParam.
struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
using LPHELPINFO = HELPINFO*;
constexpr int HELPINFO_WINDOW = 0x0001;
constexpr int HELPINFO_MENUITEM = 0x0002;

// The header of every WM_NOTIFY payload.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

#define MAKEINTATOM(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))
#define HWND_DESKTOP (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0)))

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// Extended window styles.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_LEFT = 0x00000000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LTRREADING = 0x00000000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_RIGHTSCROLLBAR = 0x00000000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
constexpr DWORD WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// Get/SetWindowLongPtr indexes; non-negative indexes address the cbWndExtra bytes.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_USERDATA = -21;
constexpr int GWLP_ID = -12;
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(void*));

// GetClassLongPtr indexes.
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCW_ATOM = -32;
constexpr int GCLP_HICONSM = -34;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_NOTIFYFORMAT answers and the WM_NCHITTEST answer for the client area.
constexpr LRESULT NFR_ANSI = 1;
constexpr LRESULT NFR_UNICODE = 2;
constexpr LRESULT HTCLIENT = 1;

// GetWindow relations and GetAncestor kinds.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// 0 with ERROR_CLASS_ALREADY_EXISTS when the name is taken, ERROR_INVALID_PARAMETER without a
// procedure or name (or a wrong cbSize).
ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
// ERROR_CLASS_HAS_WINDOWS while windows of the class exist, ERROR_CLASS_DOES_NOT_EXIST.
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
// Either the name or MAKEINTATOM(atom). lpszClassName of the result points to the stored name.
BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass);
int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);

// hWndParent: null or HWND_DESKTOP (top level), HWND_MESSAGE (message-only), a window (the parent
// of a WS_CHILD window, else the owner). For a child window hMenu is its id. CW_USEDEFAULT gives
// (0, 0) for a position and 800 x 600 for a top-level size (0 x 0 for a child). Null with
// ERROR_CANNOT_FIND_WND_CLASS for an unknown class, ERROR_INVALID_WINDOW_HANDLE for a bad parent,
// ERROR_TLW_WITH_WSCHILD for WS_CHILD without a parent. The parent may belong to another thread.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam);
inline HWND CreateWindowW(LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                          HMENU menu, HINSTANCE inst, LPVOID param) {
    return CreateWindowExW(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
// FALSE with ERROR_ACCESS_DENIED from a thread that does not own the window. Destroying a window
// that is being destroyed already does nothing and returns TRUE.
BOOL DestroyWindow(HWND hWnd);
// WM_CLOSE destroys the window; WM_NCCREATE/WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the text;
// WM_WINDOWPOSCHANGED sends WM_MOVE/WM_SIZE; WM_HELP, WM_CONTEXTMENU and WM_MOUSEWHEEL of a child
// go to its parent; F1 (WM_KEYDOWN) sends WM_HELP with the window's context help id; WM_ACTIVATE
// (active) sets the focus to the window; WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, SC_SIZE with the new
// size in lParam (as a presentation backend posts it) resizes the window;
// WM_NOTIFYFORMAT answers NFR_UNICODE (2); WM_PAINT validates the window. The drawing layer, when
// loaded, answers the messages that need drawing (see win32::SetDefaultDrawing); everything else
// answers 0.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);

// 0 with ERROR_INVALID_WINDOW_HANDLE for a bad window, ERROR_INVALID_INDEX for a bad index; the Set
// forms return the previous value. Setting GWLP_WNDPROC subclasses the window; GWLP_HWNDPARENT sets
// the owner.
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG GetWindowLongW(HWND hWnd, int nIndex);
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);

// On the owner thread these send WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH (so a window procedure
// may keep its own text); from other threads they use the stored text directly.
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
// Copies at most nMaxCount - 1 characters and a terminator; returns the count copied.
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);

// Returns whether the window was visible before. Showing a window invalidates it (and its
// children); hiding, moving or resizing one invalidates the area of its parent it covered.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
// Positions of child windows are relative to the parent's client area; top-level ones are screen
// positions. There is no frame: the client area is the whole window.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
// Screen coordinates.
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
// (0, 0, width, height).
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);
BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints);

// The update region: what of the client area needs painting; kept as the bounds of what was
// invalidated. While it is not empty and the window is visible, the window's thread gets WM_PAINT
// (after posted and input messages, before WM_TIMER) until it is validated. A null rectangle is the
// whole client area. InvalidateRect includes the children under the area unless the window has
// WS_CLIPCHILDREN; bErase asks for WM_ERASEBKGND before the painting.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// TRUE when the region is not empty; with bErase sends the pending WM_ERASEBKGND.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Sends WM_PAINT now when the update region is not empty.
BOOL UpdateWindow(HWND hWnd);

// The help context of the window, carried by the WM_HELP that F1 sends.
BOOL SetWindowContextHelpId(HWND hWnd, DWORD dwContextHelpId);
DWORD GetWindowContextHelpId(HWND hWnd);

// The deepest visible window at the screen point: top-level windows first to last, then their
// children in order; a disabled child gives its parent. Null when there is none.
HWND WindowFromPoint(POINT Point);
// The first direct child holding the point (client coordinates of the parent), hidden and
// disabled ones included; the parent itself when no child does, null when the point is outside.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);

// GCL_STYLE, GCLP_HBRBACKGROUND, GCLP_HCURSOR, GCLP_HICON, GCLP_HICONSM, GCLP_WNDPROC, GCW_ATOM.
ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex);

// The parent of a child window, the owner of a top-level one, null for message-only windows.
HWND GetParent(HWND hWnd);
HWND GetAncestor(HWND hwnd, UINT gaFlags);
// Returns the previous parent. A null parent makes the window top level (its WS_CHILD style stays).
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
BOOL IsChild(HWND hWndParent, HWND hWnd);
// Children keep the order they were created in (the first created is the first child).
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetTopWindow(HWND hWnd);
HWND GetNextWindow(HWND hWnd, UINT wCmd);
// All descendants, depth first, in child order; stops when the callback answers FALSE.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
// Top-level windows (message-only ones excluded), in creation order.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
// The direct child with this id.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
// The owner thread's id (0 for a bad window); the process id into *lpdwProcessId.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

// Focus per thread: a window of the calling thread or null. Returns the previous focus window.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Named values attached to a window; removed with the window.
BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
HANDLE GetPropW(HWND hWnd, LPCWSTR lpString);
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString);

inline ATOM RegisterClassEx(const WNDCLASSEXW* c) {
    return RegisterClassExW(c);
}
inline ATOM RegisterClass(const WNDCLASSW* c) {
    return RegisterClassW(c);
}
inline BOOL UnregisterClass(LPCWSTR c, HINSTANCE i) {
    return UnregisterClassW(c, i);
}
inline BOOL GetClassInfoEx(HINSTANCE i, LPCWSTR c, WNDCLASSEXW* w) {
    return GetClassInfoExW(i, c, w);
}
inline int GetClassName(HWND h, LPWSTR s, int n) {
    return GetClassNameW(h, s, n);
}
inline HWND CreateWindowEx(DWORD ex, LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                           HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    return CreateWindowExW(ex, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
inline HWND CreateWindow(LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                         HMENU menu, HINSTANCE inst, LPVOID param) {
    return CreateWindowExW(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}
inline LRESULT CallWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) {
    return CallWindowProcW(p, h, m, w, l);
}
inline LONG_PTR GetWindowLongPtr(HWND h, int i) {
    return GetWindowLongPtrW(h, i);
}
inline LONG_PTR SetWindowLongPtr(HWND h, int i, LONG_PTR v) {
    return SetWindowLongPtrW(h, i, v);
}
inline LONG GetWindowLong(HWND h, int i) {
    return GetWindowLongW(h, i);
}
inline LONG SetWindowLong(HWND h, int i, LONG v) {
    return SetWindowLongW(h, i, v);
}
inline BOOL SetWindowText(HWND h, LPCWSTR s) {
    return SetWindowTextW(h, s);
}
inline int GetWindowText(HWND h, LPWSTR s, int n) {
    return GetWindowTextW(h, s, n);
}
inline int GetWindowTextLength(HWND h) {
    return GetWindowTextLengthW(h);
}
inline BOOL SetProp(HWND h, LPCWSTR s, HANDLE d) {
    return SetPropW(h, s, d);
}
inline HANDLE GetProp(HWND h, LPCWSTR s) {
    return GetPropW(h, s);
}
inline HANDLE RemoveProp(HWND h, LPCWSTR s) {
    return RemovePropW(h, s);
}

// WM_SYSCOMMAND commands.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_CLOSE = 0xF060;
// WM_ACTIVATE states.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

namespace win32 {
// What happened to a top-level window, for whoever shows windows (a presentation backend).
enum class WindowChange { Shown, Hidden, Moved, Resized, Destroyed, TextChanged };
// Called on the thread that made the change, after it, with no lock held. Null removes it.
using WindowChangeObserver = void (*)(HWND topLevel, WindowChange change);
void SetWindowChangeObserver(WindowChangeObserver observer);

// The windows of the process, message-only ones included.
size_t LiveWindowCount();

// For BeginPaint: the update region's bounds and whether it needs erasing; the window is validated.
BOOL TakeUpdateRegion(HWND hwnd, RECT* update, BOOL* erase);

// DefWindowProcW's defaults that need drawing (WM_PAINT, WM_ERASEBKGND with the class brush,
// WM_PRINT, WM_CTLCOLOR*), installed by the drawing layer when it
// loads: it gets every message DefWindowProcW has no answer of its own for and returns true with
// *result for those it answers. Null removes it.
using DefaultDrawingProc = bool (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
void SetDefaultDrawing(DefaultDrawingProc proc);

// The object a window-implementation class is creating on this thread, handed from Create to the
// first message of the new window (one slot per thread, shared by every module).
void SetCreatingWindowObject(void* object);
void* TakeCreatingWindowObject();

// A window owned by the code that created it: destroyed with its owner, on the window's thread.
struct CWindowHandleTraits {
    using Type = HWND;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type window) { return window != nullptr; }
    static void Close(Type window) { DestroyWindow(window); }
};
using CWindowHandle = CUniqueHandle<CWindowHandleTraits>;
} // namespace win32
