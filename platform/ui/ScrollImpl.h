// Scrolling a window's content: T (a window class) chains this map and has content of the scroll
// size; the offset is where the client area's top left lies in it. Changing the offset moves the
// window's children with the content and paints it again; T draws the content in DoPaint(HDC), in
// content coordinates. WM_VSCROLL and WM_HSCROLL of the window's own scroll bars (lParam null) move
// by a line, a page (the client size unless set), to the thumb, the start or the end; the mouse
// wheel by three lines a notch, vertically when the content is higher than the window, else
// horizontally. The offset stays within the content: at most its size less the client size.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/WindowImpl.h"

#include <algorithm>

template <class T> class CScrollImpl {
public:
    POINT m_ptOffset{0, 0};
    SIZE m_sizeAll{0, 0};
    SIZE m_sizeLine{0, 0};
    SIZE m_sizePage{0, 0};
    SIZE m_sizeClient{0, 0};
    int m_nWheelLines = 3;

    void SetScrollOffset(int x, int y, BOOL bRedraw = TRUE) {
        HWND hwnd = static_cast<T*>(this)->m_hWnd;
        if (::IsWindow(hwnd)) {
            RECT client{};
            ::GetClientRect(hwnd, &client);
            m_sizeClient = SIZE{client.right, client.bottom};
        }
        x = std::clamp(x, 0, std::max<int>(m_sizeAll.cx - m_sizeClient.cx, 0));
        y = std::clamp(y, 0, std::max<int>(m_sizeAll.cy - m_sizeClient.cy, 0));
        int dx = m_ptOffset.x - x, dy = m_ptOffset.y - y;
        m_ptOffset = POINT{x, y};
        if (!::IsWindow(hwnd))
            return;
        if (dx || dy) {
            for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                RECT r{};
                ::GetWindowRect(child, &r);
                ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
                ::SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        if (bRedraw)
            ::InvalidateRect(hwnd, nullptr, TRUE);
    }
    void SetScrollOffset(POINT ptOffset, BOOL bRedraw = TRUE) {
        SetScrollOffset(ptOffset.x, ptOffset.y, bRedraw);
    }
    void GetScrollOffset(POINT& ptOffset) const { ptOffset = m_ptOffset; }

    // The content's size; the offset goes back to the start (bResetOffset) or stays inside.
    void SetScrollSize(int cx, int cy, BOOL bRedraw = TRUE, bool bResetOffset = true) {
        m_sizeAll = SIZE{std::max(cx, 0), std::max(cy, 0)};
        if (bResetOffset)
            SetScrollOffset(0, 0, bRedraw);
        else
            SetScrollOffset(m_ptOffset, bRedraw);
    }
    void SetScrollSize(SIZE size, BOOL bRedraw = TRUE, bool bResetOffset = true) {
        SetScrollSize(size.cx, size.cy, bRedraw, bResetOffset);
    }
    void GetScrollSize(SIZE& sizeAll) const { sizeAll = m_sizeAll; }
    // 0: a hundredth of the content (at least a pixel).
    void SetScrollLine(int cxLine, int cyLine) { m_sizeLine = SIZE{cxLine, cyLine}; }
    void GetScrollLine(SIZE& sizeLine) const { sizeLine = SIZE{Line(true), Line(false)}; }
    // 0: the client size.
    void SetScrollPage(int cxPage, int cyPage) { m_sizePage = SIZE{cxPage, cyPage}; }
    void GetScrollPage(SIZE& sizePage) const { sizePage = SIZE{Page(true), Page(false)}; }

    // What T draws; nothing here.
    void DoPaint(HDC) {}

    BEGIN_MSG_MAP(CScrollImpl)
    MESSAGE_HANDLER(WM_VSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_HSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    END_MSG_MAP()

    LRESULT OnScroll(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        if (lParam) { // a scroll-bar control's, for its parent
            bHandled = FALSE;
            return 0;
        }
        bool horizontal = uMsg == WM_HSCROLL;
        int now = horizontal ? m_ptOffset.x : m_ptOffset.y;
        int to = now;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            to = now - Line(horizontal);
            break;
        case SB_LINEDOWN:
            to = now + Line(horizontal);
            break;
        case SB_PAGEUP:
            to = now - Page(horizontal);
            break;
        case SB_PAGEDOWN:
            to = now + Page(horizontal);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            to = HIWORD(wParam);
            break;
        case SB_TOP:
            to = 0;
            break;
        case SB_BOTTOM:
            to = horizontal ? m_sizeAll.cx : m_sizeAll.cy;
            break;
        default:
            return 0;
        }
        if (horizontal)
            SetScrollOffset(to, m_ptOffset.y);
        else
            SetScrollOffset(m_ptOffset.x, to);
        return 0;
    }
    LRESULT OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
        m_zDelta += GET_WHEEL_DELTA_WPARAM(wParam);
        int notches = m_zDelta / WHEEL_DELTA;
        m_zDelta %= WHEEL_DELTA;
        bool horizontal = m_sizeAll.cy <= m_sizeClient.cy && m_sizeAll.cx > m_sizeClient.cx;
        int by = -notches * m_nWheelLines * Line(horizontal);
        if (horizontal)
            SetScrollOffset(m_ptOffset.x + by, m_ptOffset.y);
        else
            SetScrollOffset(m_ptOffset.x, m_ptOffset.y + by);
        return 0;
    }
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
        m_sizeClient = SIZE{LOWORD(lParam), HIWORD(lParam)};
        SetScrollOffset(m_ptOffset, FALSE);
        bHandled = FALSE;
        return 1;
    }
    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM, BOOL&) {
        T* self = static_cast<T*>(this);
        PAINTSTRUCT ps{};
        HDC dc = uMsg == WM_PAINT ? ::BeginPaint(self->m_hWnd, &ps) : reinterpret_cast<HDC>(wParam);
        POINT previous{};
        ::OffsetViewportOrgEx(dc, -m_ptOffset.x, -m_ptOffset.y, &previous);
        self->DoPaint(dc);
        ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
        if (uMsg == WM_PAINT)
            ::EndPaint(self->m_hWnd, &ps);
        return 0;
    }

protected:
    int Line(bool horizontal) const {
        int set = horizontal ? m_sizeLine.cx : m_sizeLine.cy;
        int all = horizontal ? m_sizeAll.cx : m_sizeAll.cy;
        return set > 0 ? set : std::max(all / 100, 1);
    }
    int Page(bool horizontal) const {
        int set = horizontal ? m_sizePage.cx : m_sizePage.cy;
        return set > 0 ? set : std::max<int>(horizontal ? m_sizeClient.cx : m_sizeClient.cy, 1);
    }

    int m_zDelta = 0;
};
