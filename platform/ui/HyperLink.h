// A hyperlink: a static control (subclassed, or made as a window of its own) that shows its label
// in the link colour (the visited colour once followed, grey while disabled), underlined as its
// extended style says, with the hand cursor. A click, or Return or Space while it has the focus,
// follows the link: the address is handed to ui::RequestOpenAddress (nothing is opened), or with
// HLINK_COMMANDBUTTON the parent gets WM_COMMAND (the link's id, BN_CLICKED) instead, with
// HLINK_NOTIFYBUTTON WM_NOTIFY (NM_CLICK). The link shows no tooltip (HLINK_NOTOOLTIP is accepted).
#pragma once

#include "platform/ui/GdiWrappers.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/WindowImpl.h"

#include <string>

constexpr DWORD HLINK_UNDERLINED = 0x00000000;
constexpr DWORD HLINK_NOTUNDERLINED = 0x00000001;
constexpr DWORD HLINK_UNDERLINEHOVER = 0x00000002;
constexpr DWORD HLINK_COMMANDBUTTON = 0x00000004;
constexpr DWORD HLINK_NOTIFYBUTTON = 0x0000000C;
constexpr DWORD HLINK_NOTOOLTIP = 0x00000040;

class CHyperLink : public CWindowImpl<CHyperLink> {
public:
    DECLARE_WND_CLASS_EX(L"DtmHyperLink", CS_DBLCLKS, COLOR_3DFACE)

    COLORREF m_clrLink = RGB(0, 0, 255);
    COLORREF m_clrVisited = RGB(128, 0, 128);

    // The static becomes the link; its text is the label unless one is set.
    BOOL SubclassWindow(HWND hWnd);

    const std::wstring& GetLabel() const { return m_label; }
    void SetLabel(LPCWSTR label);
    const std::wstring& GetHyperLink() const { return m_address; }
    void SetHyperLink(LPCWSTR address);
    // With dwMask 0 the style becomes dwExtendedStyle; answers the one before.
    DWORD SetHyperLinkExtendedStyle(DWORD dwExtendedStyle, DWORD dwMask = 0);
    DWORD GetHyperLinkExtendedStyle() const { return m_extendedStyle; }
    bool IsVisited() const { return m_visited; }

    // Follows the link as a click does; false while the window is disabled.
    bool Navigate();

    BEGIN_MSG_MAP(CHyperLink)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_NCHITTEST, OnHitTest)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDown) // a quick second click is a click too
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_ENABLE, OnFocus)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnHitTest(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnFocus(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);

    void Init();
    bool Underlined() const;
    HFONT LinkFont();
    bool Inside(LPARAM lParam) const;

    std::wstring m_label;
    std::wstring m_address;
    DWORD m_extendedStyle = HLINK_UNDERLINED;
    bool m_visited = false;
    bool m_hover = false;
    bool m_pressed = false;
    HFONT m_font = nullptr;
    CFont m_linkFont;
};
