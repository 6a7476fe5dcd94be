#include "userinterface/fdtcaptioncontrol.h"

#include "platform/ui/SystemInfo.h"

#include <algorithm>

LRESULT CSeparator::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC dc(m_hWnd);
    SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(dc.m_hDC), PRF_CLIENT);
    return 0;
}

LRESULT CSeparator::OnPrint(UINT, WPARAM wParam, LPARAM, BOOL&) {
    Draw(reinterpret_cast<HDC>(wParam));
    return 0;
}

void CSeparator::Draw(HDC dc) {
    RECT client{};
    GetClientRect(&client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    const int x = client.left + 2;
    const int y = client.top + (client.bottom - client.top - 1) / 2;
    const int length = client.right - client.left - 4;
    CPen shadow;
    shadow.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen highlight;
    highlight.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ previous = ::SelectObject(dc, shadow);
    ::MoveToEx(dc, x, y, nullptr);
    ::LineTo(dc, x + length, y);
    ::SelectObject(dc, highlight);
    ::MoveToEx(dc, x, y + 1, nullptr);
    ::LineTo(dc, x + length, y + 1);
    ::SelectObject(dc, previous);
}

CFdtCaptionControl::CFdtCaptionControl(int controlId, IApplicationView* parentView, IUIController* controller)
    : CFdtTextOnlyControl(controlId, parentView, controller) {
    m_controlWidth = 400;
    m_controlHeight = 20;
}

void CFdtCaptionControl::OnTextOrPlaceChanged() {
    if (m_separator.IsWindow())
        m_separator.DestroyWindow();
    if (!IsWindow())
        return;
    RECT rect{};
    GetClientRect(&rect);
    std::wstring text = ReadWindowText(m_hWnd);
    if (!text.empty())
        text += L" ";
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, previous);
    ::ReleaseDC(m_hWnd, dc);
    // An overlong text leaves the separator no width.
    rect.left = std::min(rect.right, rect.left + extent.cx);
    m_separator.Create(m_hWnd, rect, nullptr, WS_CHILD | WS_VISIBLE);
}
