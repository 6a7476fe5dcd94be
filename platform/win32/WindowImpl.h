// A window base in the style the system's window classes are written against: a light CWindow
// wrapper around an HWND, message maps (BEGIN_MSG_MAP ... END_MSG_MAP), and CWindowImpl, which
// registers a window class per implementation class, routes the window's messages to the object's
// map and calls OnFinalMessage after the last message (WM_NCDESTROY), where the object may delete
// itself. BEGIN_MSG_MAP_EX maps keep the handled flag in the object; REFLECT_NOTIFICATIONS sends a
// child's notifications back to it (OCM_*), FORWARD_NOTIFICATIONS on to the parent; CContainedWindow routes a
// held child's messages to an alternate map of its container.
//
// An object and its window live on the thread that created (or subclassed) the window. The object
// is found from the window through a window property, so a window can be subclassed by one
// implementation object at a time. Window classes are process-wide: an implementation class
// registered by one module is reused by another module with the same class name.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Message.h"
#include "platform/win32/Window.h"

#include <cstdio>
#include <mutex>

// right - left of a creation rectangle; wraps like the original arithmetic, so that rcDefault
// (CW_USEDEFAULT corners) gives CW_USEDEFAULT sizes.
inline int RectExtent(LONG low, LONG high) {
    return static_cast<int>(static_cast<DWORD>(high) - static_cast<DWORD>(low));
}

// Either a RECT pointer or a RECT, as Create takes it.
class _U_RECT {
public:
    _U_RECT(LPRECT lpRect) : m_lpRect(lpRect) {}
    _U_RECT(RECT& rc) : m_lpRect(&rc) {}
    _U_RECT(std::nullptr_t) : m_lpRect(nullptr) {}
    LPRECT m_lpRect;
};

// Either a menu or a child-window id, as Create takes it.
class _U_MENUorID {
public:
    _U_MENUorID(HMENU hMenu) : m_hMenu(hMenu) {}
    _U_MENUorID(UINT nID) : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))) {}
    _U_MENUorID(std::nullptr_t) : m_hMenu(nullptr) {}
    HMENU m_hMenu;
};

// A window handle with the window functions as members; it owns nothing.
class CWindow {
public:
    HWND m_hWnd;
    static inline RECT rcDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    CWindow& operator=(HWND hWnd) {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    static LPCWSTR GetWndClassName() { return nullptr; }

    void Attach(HWND hWndNew) { m_hWnd = hWndNew; }
    HWND Detach() {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    HWND Create(LPCWSTR lpstrWndClass, HWND hWndParent, _U_RECT rect = nullptr,
                LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0, DWORD dwExStyle = 0,
                _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        if (!rect.m_lpRect)
            rect.m_lpRect = &rcDefault;
        m_hWnd = ::CreateWindowExW(dwExStyle, lpstrWndClass, szWindowName, dwStyle, rect.m_lpRect->left,
                                   rect.m_lpRect->top, RectExtent(rect.m_lpRect->left, rect.m_lpRect->right),
                                   RectExtent(rect.m_lpRect->top, rect.m_lpRect->bottom), hWndParent,
                                   MenuOrID.m_hMenu, nullptr, lpCreateParam);
        return m_hWnd;
    }
    BOOL DestroyWindow() {
        if (!::DestroyWindow(m_hWnd))
            return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL SetWindowText(LPCWSTR lpszString) { return ::SetWindowTextW(m_hWnd, lpszString); }
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const {
        return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    BOOL MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
        return ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                            lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
    }
    BOOL SetWindowPos(HWND hWndInsertAfter, LPCRECT lpRect, UINT nFlags) {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, lpRect->left, lpRect->top,
                              lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, nFlags);
    }
    BOOL GetWindowRect(LPRECT lpRect) const { return ::GetWindowRect(m_hWnd, lpRect); }
    BOOL GetClientRect(LPRECT lpRect) const { return ::GetClientRect(m_hWnd, lpRect); }
    BOOL ClientToScreen(POINT* lpPoint) const { return ::ClientToScreen(m_hWnd, lpPoint); }
    BOOL ScreenToClient(POINT* lpPoint) const { return ::ScreenToClient(m_hWnd, lpPoint); }
    CWindow GetParent() const { return CWindow(::GetParent(m_hWnd)); }
    CWindow SetParent(HWND hWndNewParent) { return CWindow(::SetParent(m_hWnd, hWndNewParent)); }
    CWindow GetDlgItem(int nID) const { return CWindow(::GetDlgItem(m_hWnd, nID)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, nID)); }
    CWindow GetWindow(UINT nCmd) const { return CWindow(::GetWindow(m_hWnd, nCmd)); }
    BOOL IsChild(HWND hWnd) const { return ::IsChild(m_hWnd, hWnd); }
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    CWindow SetFocus() { return CWindow(::SetFocus(m_hWnd)); }
    LONG_PTR GetWindowLongPtr(int nIndex) const { return ::GetWindowLongPtrW(m_hWnd, nIndex); }
    LONG_PTR SetWindowLongPtr(int nIndex, LONG_PTR dwNewLong) {
        return ::SetWindowLongPtrW(m_hWnd, nIndex, dwNewLong);
    }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    // TRUE when the style changed; with flags the frame is updated through SetWindowPos.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
        return ModifyLong(GWL_STYLE, dwRemove, dwAdd, nFlags);
    }
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
        return ModifyLong(GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
    }

private:
    BOOL ModifyLong(int index, DWORD remove, DWORD add, UINT flags) {
        DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, index));
        DWORD updated = (style & ~remove) | add;
        if (style == updated)
            return FALSE;
        ::SetWindowLongPtrW(m_hWnd, index, static_cast<LONG_PTR>(updated));
        if (flags)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
        return TRUE;
    }
};

// Anything with a message map.
class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) = 0;
};

// A map may or may not override a base's map; clang would ask for "override" on the former only.
#ifdef __clang__
#define DTM_MSG_MAP_BEGIN_DECL                                                                               \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"")
#define DTM_MSG_MAP_END_DECL _Pragma("clang diagnostic pop")
#else
#define DTM_MSG_MAP_BEGIN_DECL
#define DTM_MSG_MAP_END_DECL
#endif

// The start of a map's body, with the names its handler macros use.
#define DTM_MSG_MAP_BODY                                                                                     \
    BOOL bHandled = TRUE;                                                                                    \
    (void)hWnd;                                                                                              \
    (void)uMsg;                                                                                              \
    (void)wParam;                                                                                            \
    (void)lParam;                                                                                            \
    (void)lResult;                                                                                           \
    (void)bHandled;                                                                                          \
    switch (dwMsgMapID) {                                                                                    \
    case 0:

#define BEGIN_MSG_MAP(theClass)                                                                              \
public:                                                                                                      \
    DTM_MSG_MAP_BEGIN_DECL                                                                                   \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0) DTM_MSG_MAP_END_DECL {                                   \
        DTM_MSG_MAP_BODY

#define ALT_MSG_MAP(msgMapID)                                                                                \
    break;                                                                                                   \
    case msgMapID:

#define MESSAGE_HANDLER(msg, func)                                                                           \
    if (uMsg == (msg)) {                                                                                     \
        bHandled = TRUE;                                                                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                      \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                                       \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {                                                           \
        bHandled = TRUE;                                                                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                      \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_HANDLER(id, code, func)                                                                      \
    if (uMsg == WM_COMMAND && static_cast<WORD>(id) == LOWORD(wParam) &&                                     \
        static_cast<WORD>(code) == HIWORD(wParam)) {                                                         \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);            \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_ID_HANDLER(id, func)                                                                         \
    if (uMsg == WM_COMMAND && static_cast<WORD>(id) == LOWORD(wParam)) {                                     \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);            \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_CODE_HANDLER(code, func)                                                                     \
    if (uMsg == WM_COMMAND && static_cast<WORD>(code) == HIWORD(wParam)) {                                   \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);            \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                                         \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) {                   \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);            \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define NOTIFY_HANDLER(id, cd, func)                                                                         \
    if (uMsg == WM_NOTIFY && static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&       \
        static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {                                  \
        bHandled = TRUE;                                                                                     \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);               \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define NOTIFY_ID_HANDLER(id, func)                                                                          \
    if (uMsg == WM_NOTIFY && static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom) {       \
        bHandled = TRUE;                                                                                     \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);               \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define NOTIFY_CODE_HANDLER(cd, func)                                                                        \
    if (uMsg == WM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {             \
        bHandled = TRUE;                                                                                     \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);               \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define CHAIN_MSG_MAP(theChainClass)                                                                         \
    {                                                                                                        \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))                        \
            return TRUE;                                                                                     \
    }

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                           \
    {                                                                                                        \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))              \
            return TRUE;                                                                                     \
    }

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                                 \
    {                                                                                                        \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))                      \
            return TRUE;                                                                                     \
    }

#define END_MSG_MAP()                                                                                        \
    break;                                                                                                   \
    default:                                                                                                 \
        break;                                                                                               \
        }                                                                                                    \
        return FALSE;                                                                                        \
        }

// The extended map: the handled flag (IsMsgHandled, SetMsgHandled) is the object's; each handler
// starts with it set, clears it to pass the message on, and the map gives back the flag it found,
// so a message handled inside another one leaves the outer handler's flag as it was.
#define BEGIN_MSG_MAP_EX(theClass)                                                                           \
public:                                                                                                      \
    DTM_MSG_MAP_BEGIN_DECL                                                                                   \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0) DTM_MSG_MAP_END_DECL {                                   \
        BOOL bOldMsgHandled = this->IsMsgHandled();                                                          \
        BOOL bRet = _ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);                  \
        this->SetMsgHandled(bOldMsgHandled);                                                                 \
        return bRet;                                                                                         \
    }                                                                                                        \
    BOOL _ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,         \
                               DWORD dwMsgMapID) {                                                           \
        DTM_MSG_MAP_BODY

// A cracked handler of the extended map: call runs with the flag set; a cleared flag passes on.
#define DTM_MSG_EX(msg, call)                                                                                \
    if (uMsg == (msg)) {                                                                                     \
        this->SetMsgHandled(TRUE);                                                                           \
        call;                                                                                                \
        if (this->IsMsgHandled())                                                                            \
            return TRUE;                                                                                     \
    }

// void OnTimer(UINT_PTR id)
#define MSG_WM_TIMER(func) DTM_MSG_EX(WM_TIMER, (func(static_cast<UINT_PTR>(wParam)), lResult = 0))
// void OnSize(UINT type, CSize size) as (UINT, SIZE)
#define MSG_WM_SIZE(func)                                                                                    \
    DTM_MSG_EX(WM_SIZE, (func(static_cast<UINT>(wParam), SIZE{LOWORD(lParam), HIWORD(lParam)}), lResult = 0))
// void OnDestroy()
#define MSG_WM_DESTROY(func) DTM_MSG_EX(WM_DESTROY, (func(), lResult = 0))
// void OnClose()
#define MSG_WM_CLOSE(func) DTM_MSG_EX(WM_CLOSE, (func(), lResult = 0))
// void OnPaint(HDC)
#define MSG_WM_PAINT(func) DTM_MSG_EX(WM_PAINT, (func(reinterpret_cast<HDC>(wParam)), lResult = 0))
// BOOL OnEraseBkgnd(HDC)
#define MSG_WM_ERASEBKGND(func) DTM_MSG_EX(WM_ERASEBKGND, (lResult = func(reinterpret_cast<HDC>(wParam))))
// void OnSetFocus(HWND old), void OnKillFocus(HWND next)
#define MSG_WM_SETFOCUS(func) DTM_MSG_EX(WM_SETFOCUS, (func(reinterpret_cast<HWND>(wParam)), lResult = 0))
#define MSG_WM_KILLFOCUS(func) DTM_MSG_EX(WM_KILLFOCUS, (func(reinterpret_cast<HWND>(wParam)), lResult = 0))
// BOOL OnInitDialog(HWND focus, LPARAM init)
#define MSG_WM_INITDIALOG(func)                                                                              \
    DTM_MSG_EX(WM_INITDIALOG, (lResult = func(reinterpret_cast<HWND>(wParam), lParam)))
// void OnCommand(UINT code, int id, HWND control)
#define MSG_WM_COMMAND(func)                                                                                 \
    DTM_MSG_EX(WM_COMMAND,                                                                                   \
               (func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam)), lResult = 0))
// void OnCommand(UINT code, int id, HWND control) for one id or code
#define COMMAND_ID_HANDLER_EX(id, func)                                                                      \
    if (uMsg == WM_COMMAND && static_cast<WORD>(id) == LOWORD(wParam)) {                                     \
        this->SetMsgHandled(TRUE);                                                                           \
        func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));                                \
        lResult = 0;                                                                                         \
        if (this->IsMsgHandled())                                                                            \
            return TRUE;                                                                                     \
    }
#define COMMAND_CODE_HANDLER_EX(code, func)                                                                  \
    if (uMsg == WM_COMMAND && static_cast<WORD>(code) == HIWORD(wParam)) {                                   \
        this->SetMsgHandled(TRUE);                                                                           \
        func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));                                \
        lResult = 0;                                                                                         \
        if (this->IsMsgHandled())                                                                            \
            return TRUE;                                                                                     \
    }
// LRESULT OnNotify(LPNMHDR) for one code
#define NOTIFY_CODE_HANDLER_EX(cd, func)                                                                     \
    if (uMsg == WM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {             \
        this->SetMsgHandled(TRUE);                                                                           \
        lResult = func(reinterpret_cast<LPNMHDR>(lParam));                                                   \
        if (this->IsMsgHandled())                                                                            \
            return TRUE;                                                                                     \
    }

// Notification reflection: the messages a child sends its parent (commands, notifies, scrolling,
// control colours, list keys, parent notifications) go back to that child as OCM__BASE + message.
constexpr UINT OCM__BASE = WM_USER + 0x1C00;
constexpr UINT OCM_COMMAND = OCM__BASE + WM_COMMAND;
constexpr UINT OCM_NOTIFY = OCM__BASE + WM_NOTIFY;
constexpr UINT OCM_PARENTNOTIFY = OCM__BASE + WM_PARENTNOTIFY;
constexpr UINT OCM_HSCROLL = OCM__BASE + WM_HSCROLL;
constexpr UINT OCM_VSCROLL = OCM__BASE + WM_VSCROLL;
constexpr UINT OCM_VKEYTOITEM = OCM__BASE + WM_VKEYTOITEM;
constexpr UINT OCM_CHARTOITEM = OCM__BASE + WM_CHARTOITEM;
constexpr UINT OCM_CTLCOLORBTN = OCM__BASE + WM_CTLCOLORBTN;
constexpr UINT OCM_CTLCOLORDLG = OCM__BASE + WM_CTLCOLORDLG;
constexpr UINT OCM_CTLCOLOREDIT = OCM__BASE + WM_CTLCOLOREDIT;
constexpr UINT OCM_CTLCOLORLISTBOX = OCM__BASE + WM_CTLCOLORLISTBOX;
constexpr UINT OCM_CTLCOLORMSGBOX = OCM__BASE + WM_CTLCOLORMSGBOX;
constexpr UINT OCM_CTLCOLORSCROLLBAR = OCM__BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT OCM_CTLCOLORSTATIC = OCM__BASE + WM_CTLCOLORSTATIC;

namespace win32 {
// The child a notification came from, null for a message that is not one.
inline HWND NotifyingChild(HWND parent, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
        return lParam ? reinterpret_cast<LPNMHDR>(lParam)->hwndFrom : nullptr;
    case WM_PARENTNOTIFY:
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
            return reinterpret_cast<HWND>(lParam);
        return ::GetDlgItem(parent, HIWORD(wParam));
    default:
        if (uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC)
            return reinterpret_cast<HWND>(lParam);
        return nullptr;
    }
}
} // namespace win32

// Sends a child's notification back to the child; bHandled cleared when there is none.
#define REFLECT_NOTIFICATIONS()                                                                              \
    {                                                                                                        \
        HWND dtmReflectTo = win32::NotifyingChild(hWnd, uMsg, wParam, lParam);                               \
        if (dtmReflectTo && dtmReflectTo != hWnd && ::IsWindow(dtmReflectTo)) {                              \
            lResult = ::SendMessageW(dtmReflectTo, OCM__BASE + uMsg, wParam, lParam);                        \
            return TRUE;                                                                                     \
        }                                                                                                    \
    }

// A reflected message nobody handled gets the default handling of the message it stands for.
#define DEFAULT_REFLECTION_HANDLER()                                                                         \
    if (uMsg >= OCM__BASE && win32::NotifyingChild(hWnd, uMsg - OCM__BASE, wParam, lParam) != nullptr) {     \
        lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);                                  \
        return TRUE;                                                                                         \
    }

// Sends a child's notifications on to this window's parent, for a window that stands between
// controls and the window that handles (or reflects) their notifications.
#define FORWARD_NOTIFICATIONS()                                                                              \
    if (win32::NotifyingChild(hWnd, uMsg, wParam, lParam) != nullptr && ::GetParent(hWnd)) {                 \
        lResult = ::SendMessageW(::GetParent(hWnd), uMsg, wParam, lParam);                                   \
        return TRUE;                                                                                         \
    }

// Default styles of an implementation class: used when Create is given 0.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0> class CWinTraits {
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle == 0 ? t_dwStyle : dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle == 0 ? t_dwExStyle : dwExStyle; }
};
// Styles added to whatever Create is given.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0, class TWinTraits = CWinTraits<>> class CWinTraitsOR {
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle | t_dwStyle | TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) {
        return dwExStyle | t_dwExStyle | TWinTraits::GetWndExStyle(dwExStyle);
    }
};
using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;
using CFrameWinTraits =
    CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>;
using CMDIChildWinTraits =
    CWinTraits<WS_OVERLAPPEDWINDOW | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
               WS_EX_MDICHILD>;
using CNullTraits = CWinTraits<0, 0>;

// The window class of an implementation class, registered on first use. With an original class name
// it superclasses that class: same class data, our procedure, the original procedure as the super
// procedure.
struct CWndClassInfo {
    WNDCLASSEXW m_wc;
    LPCWSTR m_lpszOrigName;
    WNDPROC pWndProc;
    ATOM m_atom;
    wchar_t m_szAutoName[40];

    ATOM Register(WNDPROC* pProc) {
        static std::mutex lock;
        std::lock_guard<std::mutex> g(lock);
        // The class may have gone since: registered by another module that has been unloaded.
        WNDCLASSEXW current{};
        if (m_atom != 0 && !::GetClassInfoExW(nullptr, MAKEINTATOM(m_atom), &current))
            m_atom = 0;
        if (m_atom == 0) {
            WNDCLASSEXW wc = m_wc;
            if (m_lpszOrigName) {
                WNDCLASSEXW orig{};
                if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &orig))
                    return 0;
                pWndProc = orig.lpfnWndProc;
                wc = orig;
                wc.cbSize = sizeof(WNDCLASSEXW);
                wc.lpfnWndProc = m_wc.lpfnWndProc;
                wc.lpszClassName = m_wc.lpszClassName;
            }
            if (!wc.lpszClassName) {
                std::swprintf(m_szAutoName, sizeof(m_szAutoName) / sizeof(wchar_t), L"Dtm:%p",
                              static_cast<void*>(this));
                wc.lpszClassName = m_szAutoName;
            }
            m_wc.lpszClassName = wc.lpszClassName;
            m_atom = ::RegisterClassExW(&wc);
            if (!m_atom) {
                WNDCLASSEXW existing{};
                m_atom = static_cast<ATOM>(::GetClassInfoExW(nullptr, wc.lpszClassName, &existing));
            }
        }
        if (m_lpszOrigName && pProc)
            *pProc = pWndProc;
        return m_atom;
    }
};

#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                                     \
    static CWndClassInfo& GetWndClassInfo() {                                                                \
        static CWndClassInfo wc = {{sizeof(WNDCLASSEXW), (style), StartWindowProc, 0, 0, nullptr, nullptr,   \
                                    nullptr, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((bkgnd) + 1)),    \
                                    nullptr, (WndClassName), nullptr},                                       \
                                   nullptr,                                                                  \
                                   nullptr,                                                                  \
                                   0,                                                                        \
                                   {}};                                                                      \
        return wc;                                                                                           \
    }

#define DECLARE_WND_CLASS(WndClassName)                                                                      \
    DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 5)

#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                               \
    static CWndClassInfo& GetWndClassInfo() {                                                                \
        static CWndClassInfo wc = {{sizeof(WNDCLASSEXW), 0, StartWindowProc, 0, 0, nullptr, nullptr,         \
                                    nullptr, nullptr, nullptr, (WndClassName), nullptr},                     \
                                   (OrigWndClassName),                                                       \
                                   nullptr,                                                                  \
                                   0,                                                                        \
                                   {}};                                                                      \
        return wc;                                                                                           \
    }

// The part of a window implementation that does not depend on its base or traits: the object bound
// to a window and the routing of that window's messages.
template <class TBase = CWindow> class CWindowImplRoot : public TBase, public CMessageMap {
public:
    CWindowImplRoot() = default;
    ~CWindowImplRoot() override = default;

    // The message being handled (innermost), null between messages.
    const MSG* m_pCurrentMsg = nullptr;
    DWORD m_dwState = 0;
    enum { WINSTATE_DESTROYED = 0x00000001 };

    // The "handled" flag of the extended message maps.
    BOOL IsMsgHandled() const { return m_bMsgHandled; }
    void SetMsgHandled(BOOL handled) { m_bMsgHandled = handled; }

protected:
    BOOL m_bMsgHandled = TRUE;
};

// The window-procedure side of CWindowImpl: subclassing, the super procedure, the final message.
template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    using Root = CWindowImplRoot<TBase>;
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

    static DWORD GetWndStyle(DWORD dwStyle) { return TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return TWinTraits::GetWndExStyle(dwExStyle); }

    virtual WNDPROC GetWindowProc() { return WindowProc; }
    // Called after WM_NCDESTROY, once the window is gone and m_hWnd is null.
    virtual void OnFinalMessage(HWND /*hWnd*/) {}

    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }
    LRESULT DefWindowProc() {
        const MSG* msg = this->m_pCurrentMsg;
        return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
    }

    // Routes an existing window's messages to this object; FALSE when it already has an object or
    // the window does not exist.
    BOOL SubclassWindow(HWND hWnd) {
        if (this->m_hWnd || !::IsWindow(hWnd) || ::GetPropW(hWnd, PropName()))
            return FALSE;
        ::SetPropW(hWnd, PropName(), static_cast<CMessageMap*>(this));
        this->m_hWnd = hWnd;
        m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
        return TRUE;
    }
    // Gives the window back its previous procedure; null when someone subclassed it after us (and
    // bForce is not set) or nothing is subclassed.
    HWND UnsubclassWindow(BOOL bForce = FALSE) {
        if (!this->m_hWnd)
            return nullptr;
        WNDPROC ours = GetWindowProc();
        auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC));
        if (current != ours && !bForce)
            return nullptr;
        ::SetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        ::RemovePropW(this->m_hWnd, PropName());
        m_pfnSuperWindowProc = ::DefWindowProcW;
        HWND h = this->m_hWnd;
        this->m_hWnd = nullptr;
        return h;
    }

    static LPCWSTR PropName() { return L"DtmWindowImplObject"; }

    // The procedure of the window class: binds the object Create handed over to the new window.
    static LRESULT StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CWindowImplBaseT*>(win32::TakeCreatingWindowObject());
        if (!self)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        self->m_hWnd = hWnd;
        ::SetPropW(hWnd, PropName(), static_cast<CMessageMap*>(self));
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(self->GetWindowProc()));
        return self->GetWindowProc()(hWnd, uMsg, wParam, lParam);
    }

    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        auto* map = static_cast<CMessageMap*>(::GetPropW(hWnd, PropName()));
        auto* self = dynamic_cast<CWindowImplBaseT*>(map);
        if (!self)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        MSG msg{hWnd, uMsg, wParam, lParam, 0, {0, 0}};
        const MSG* previous = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lRes, 0);
        // The default handling still counts as inside this message: a destruction it causes is
        // finished (OnFinalMessage) only by the outermost message.
        if (!handled)
            lRes = self->DefWindowProc(uMsg, wParam, lParam);
        if (uMsg == WM_NCDESTROY)
            self->m_dwState |= Root::WINSTATE_DESTROYED;
        self->m_pCurrentMsg = previous;
        if ((self->m_dwState & Root::WINSTATE_DESTROYED) && !previous) {
            self->m_dwState &= ~Root::WINSTATE_DESTROYED;
            ::RemovePropW(hWnd, PropName());
            self->m_hWnd = nullptr;
            self->m_pfnSuperWindowProc = ::DefWindowProcW;
            self->OnFinalMessage(hWnd); // may delete self
        }
        return lRes;
    }

protected:
    HWND CreateImpl(HWND hWndParent, _U_RECT rect, LPCWSTR szWindowName, DWORD dwStyle, DWORD dwExStyle,
                    _U_MENUorID MenuOrID, ATOM atom, LPVOID lpCreateParam) {
        if (atom == 0 || this->m_hWnd)
            return nullptr;
        if (!rect.m_lpRect)
            rect.m_lpRect = &CWindow::rcDefault;
        win32::SetCreatingWindowObject(this);
        HWND hWnd =
            ::CreateWindowExW(dwExStyle, MAKEINTATOM(atom), szWindowName, dwStyle, rect.m_lpRect->left,
                              rect.m_lpRect->top, RectExtent(rect.m_lpRect->left, rect.m_lpRect->right),
                              RectExtent(rect.m_lpRect->top, rect.m_lpRect->bottom), hWndParent,
                              MenuOrID.m_hMenu, nullptr, lpCreateParam);
        win32::TakeCreatingWindowObject(); // in case no message reached the class procedure
        return hWnd;
    }
};

// The window implementation a class derives from: class T declares its map with BEGIN_MSG_MAP and
// optionally its class with DECLARE_WND_CLASS / DECLARE_WND_SUPERCLASS. Over a control wrapper as
// TBase (whose GetWndClassName names a class) the implementation superclasses that class.
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    using Base = CWindowImplBaseT<TBase, TWinTraits>;
    using Base::StartWindowProc;

    DECLARE_WND_CLASS(nullptr)

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        CWndClassInfo& info = T::GetWndClassInfo();
        if (!info.m_lpszOrigName)
            info.m_lpszOrigName = TBase::GetWndClassName();
        ATOM atom = info.Register(&this->m_pfnSuperWindowProc);
        dwStyle = T::GetWndStyle(dwStyle);
        dwExStyle = T::GetWndExStyle(dwExStyle);
        return Base::CreateImpl(hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID, atom,
                                lpCreateParam);
    }
};

// A window of a child control whose messages go to the message map of another object (its
// container), through an alternate map id; what that map leaves goes to the window's previous
// procedure. The container subclasses the window it holds.
template <class TBase = CWindow> class CContainedWindowT : public TBase {
public:
    CMessageMap* m_pObject;
    DWORD m_dwMsgMapID;
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;
    const MSG* m_pCurrentMsg = nullptr;

    explicit CContainedWindowT(CMessageMap* pObject = nullptr, DWORD dwMsgMapID = 0)
        : TBase(nullptr), m_pObject(pObject), m_dwMsgMapID(dwMsgMapID) {}
    CContainedWindowT(const CContainedWindowT&) = delete;
    CContainedWindowT& operator=(const CContainedWindowT&) = delete;

    void SwitchMessageMap(DWORD dwMsgMapID) { m_dwMsgMapID = dwMsgMapID; }

    // FALSE when the window does not exist or already has a contained-window object.
    BOOL SubclassWindow(HWND hWnd) {
        if (this->m_hWnd || !::IsWindow(hWnd) || ::GetPropW(hWnd, PropName()))
            return FALSE;
        ::SetPropW(hWnd, PropName(), this);
        this->m_hWnd = hWnd;
        m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
        return TRUE;
    }
    HWND UnsubclassWindow(BOOL bForce = FALSE) {
        if (!this->m_hWnd)
            return nullptr;
        auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC));
        if (current != &WindowProc && !bForce)
            return nullptr;
        ::SetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        ::RemovePropW(this->m_hWnd, PropName());
        m_pfnSuperWindowProc = ::DefWindowProcW;
        HWND h = this->m_hWnd;
        this->m_hWnd = nullptr;
        return h;
    }

    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }

    static LPCWSTR PropName() { return L"DtmContainedWindowObject"; }

    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CContainedWindowT*>(::GetPropW(hWnd, PropName()));
        if (!self)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        MSG msg{hWnd, uMsg, wParam, lParam, 0, {0, 0}};
        const MSG* previous = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL handled = self->m_pObject && self->m_pObject->ProcessWindowMessage(hWnd, uMsg, wParam, lParam,
                                                                                lRes, self->m_dwMsgMapID);
        WNDPROC super = self->m_pfnSuperWindowProc;
        self->m_pCurrentMsg = previous;
        if (uMsg == WM_NCDESTROY) {
            // The window goes: it gets its procedure back, the object lets go of it.
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
            ::RemovePropW(hWnd, PropName());
            self->m_hWnd = nullptr;
            self->m_pfnSuperWindowProc = ::DefWindowProcW;
        }
        if (!handled)
            lRes = ::CallWindowProcW(super, hWnd, uMsg, wParam, lParam);
        return lRes;
    }
};
using CContainedWindow = CContainedWindowT<CWindow>;
