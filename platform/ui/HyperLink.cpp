#include "platform/ui/HyperLink.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

namespace {

constexpr UINT kNotifyClick = static_cast<UINT>(-2); // NM_CLICK

} // namespace

BOOL CHyperLink::SubclassWindow(HWND hWnd) {
    if (!CWindowImpl<CHyperLink>::SubclassWindow(hWnd))
        return FALSE;
    Init();
    return TRUE;
}

void CHyperLink::Init() {
    m_font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    if (m_label.empty()) {
        int n = GetWindowTextLength();
        std::wstring text(size_t(n) + 1, L'\0');
        text.resize(size_t(GetWindowText(text.data(), n + 1)));
        m_label = text;
    }
    ModifyStyle(0, SS_NOTIFY);
    m_linkFont.DeleteObject();
}

void CHyperLink::SetLabel(LPCWSTR label) {
    m_label = label ? label : L"";
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CHyperLink::SetHyperLink(LPCWSTR address) {
    m_address = address ? address : L"";
}

DWORD CHyperLink::SetHyperLinkExtendedStyle(DWORD dwExtendedStyle, DWORD dwMask) {
    DWORD previous = m_extendedStyle;
    m_extendedStyle = dwMask ? (previous & ~dwMask) | (dwExtendedStyle & dwMask) : dwExtendedStyle;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return previous;
}

bool CHyperLink::Navigate() {
    if (!IsWindowEnabled())
        return false;
    HWND parent = ::GetParent(m_hWnd);
    if ((m_extendedStyle & HLINK_NOTIFYBUTTON) == HLINK_NOTIFYBUTTON) {
        NMHDR nmh{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), kNotifyClick};
        ::SendMessageW(parent, WM_NOTIFY, nmh.idFrom, reinterpret_cast<LPARAM>(&nmh));
    } else if (m_extendedStyle & HLINK_COMMANDBUTTON) {
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), BN_CLICKED),
                       reinterpret_cast<LPARAM>(m_hWnd));
    } else {
        ui::RequestOpenAddress(m_address);
    }
    m_visited = true;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return true;
}

bool CHyperLink::Underlined() const {
    if (m_extendedStyle & HLINK_NOTUNDERLINED)
        return false;
    if (m_extendedStyle & HLINK_UNDERLINEHOVER)
        return m_hover;
    return true;
}

HFONT CHyperLink::LinkFont() {
    if (m_linkFont.IsNull()) {
        LOGFONTW lf{};
        ::GetObjectW(m_font ? m_font : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfUnderline = TRUE;
        m_linkFont.CreateFontIndirect(&lf);
    }
    return m_linkFont;
}

bool CHyperLink::Inside(LPARAM lParam) const {
    RECT client{};
    GetClientRect(&client);
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

LRESULT CHyperLink::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    Init();
    bHandled = FALSE;
    return 0;
}

LRESULT CHyperLink::OnPaint(UINT uMsg, WPARAM wParam, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    HDC dc = uMsg == WM_PAINT ? ::BeginPaint(m_hWnd, &ps) : reinterpret_cast<HDC>(wParam);
    RECT client{};
    GetClientRect(&client);
    HWND parent = ::GetParent(m_hWnd);
    auto brush = reinterpret_cast<HBRUSH>(parent ? ::SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                                  reinterpret_cast<WPARAM>(dc),
                                                                  reinterpret_cast<LPARAM>(m_hWnd))
                                                 : 0);
    ::FillRect(dc, &client, brush ? brush : ::GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ old = ::SelectObject(dc, Underlined() ? LinkFont()
                                                  : (m_font ? m_font : ::GetStockObject(DEFAULT_GUI_FONT)));
    int mode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF color = !IsWindowEnabled() ? ::GetSysColor(COLOR_GRAYTEXT)
                     : m_visited        ? m_clrVisited
                                        : m_clrLink;
    COLORREF oldColor = ::SetTextColor(dc, color);
    ::DrawTextW(dc, m_label.c_str(), static_cast<int>(m_label.size()), &client,
                DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, mode);
    ::SelectObject(dc, old);
    if (uMsg == WM_PAINT)
        ::EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT CHyperLink::OnHitTest(UINT, WPARAM, LPARAM, BOOL&) {
    return HTCLIENT; // a static would let the mouse through
}

LRESULT CHyperLink::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    if (!IsWindowEnabled()) {
        bHandled = FALSE;
        return 0;
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
}

LRESULT CHyperLink::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (!(m_extendedStyle & HLINK_UNDERLINEHOVER) || m_pressed)
        return 0;
    bool inside = Inside(lParam);
    if (inside == m_hover)
        return 0;
    m_hover = inside;
    // Held while the mouse is over the link, to see it leave.
    if (inside)
        ::SetCapture(m_hWnd);
    else if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CHyperLink::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    if (!IsWindowEnabled())
        return 0;
    ::SetFocus(m_hWnd);
    ::SetCapture(m_hWnd);
    m_pressed = true;
    return 0;
}

LRESULT CHyperLink::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    bool pressed = m_pressed;
    m_pressed = false;
    if (::GetCapture() == m_hWnd && !m_hover)
        ::ReleaseCapture();
    if (pressed && Inside(lParam))
        Navigate();
    return 0;
}

LRESULT CHyperLink::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam == VK_RETURN || wParam == VK_SPACE)
        Navigate();
    else
        bHandled = FALSE;
    return 0;
}

LRESULT CHyperLink::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) {
    return DLGC_WANTCHARS;
}

LRESULT CHyperLink::OnFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    bHandled = FALSE;
    return 0;
}

LRESULT CHyperLink::OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    m_font = reinterpret_cast<HFONT>(wParam);
    m_linkFont.DeleteObject();
    bHandled = FALSE; // the static keeps it too
    return 0;
}
