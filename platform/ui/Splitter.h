// A splitter window: two panes side by side (t_bVertical: a vertical bar, left and right panes)
// or one above the other, divided by a bar the user drags with the mouse. The panes are windows
// the program makes as children of the splitter and puts in with SetSplitterPane; the splitter
// sizes them. A position of -1 is the middle; a position set before the splitter has a size waits
// for it. With SPLIT_PROPORTIONAL the bar keeps its proportion when the splitter is resized, with
// SPLIT_RIGHTALIGNED the right (bottom) pane keeps its size, otherwise the left (top) one;
// SPLIT_NONINTERACTIVE leaves the bar where the program puts it. In single-pane mode one pane fills
// the splitter and the other is hidden. With full-window drag off the bar is dragged as an outline:
// the panes follow when the button is released. A double click on the bar puts it in the middle.
// Notifications of the panes go on to the splitter's parent.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"
#include "platform/win32/WindowImpl.h"

#include <algorithm>

constexpr DWORD SPLIT_PROPORTIONAL = 0x00000001;
constexpr DWORD SPLIT_NONINTERACTIVE = 0x00000002;
constexpr DWORD SPLIT_RIGHTALIGNED = 0x00000004;
constexpr DWORD SPLIT_BOTTOMALIGNED = SPLIT_RIGHTALIGNED;

constexpr int SPLIT_PANE_LEFT = 0;
constexpr int SPLIT_PANE_RIGHT = 1;
constexpr int SPLIT_PANE_TOP = SPLIT_PANE_LEFT;
constexpr int SPLIT_PANE_BOTTOM = SPLIT_PANE_RIGHT;
constexpr int SPLIT_PANE_NONE = -1;

template <class T, bool t_bVertical = true> class CSplitterImpl {
public:
    enum { m_nPanesCount = 2, m_nPropMax = 10000 };

    HWND m_hWndPane[m_nPanesCount] = {nullptr, nullptr};
    RECT m_rcSplitter{0, 0, 0, 0};
    int m_xySplitterPos = -1; // -1: the middle, once there is room
    int m_cxySplitBar = ::GetSystemMetrics(SM_CXSIZEFRAME);
    int m_cxyMin = 0;
    bool m_bFullDrag = true;
    DWORD m_dwExtendedStyle = SPLIT_PROPORTIONAL;
    int m_nSinglePane = SPLIT_PANE_NONE;
    HCURSOR m_hCursor = ::LoadCursorW(nullptr, t_bVertical ? IDC_SIZEWE : IDC_SIZENS);

    // The bar's position from the left (top); -1: the middle. TRUE when it moved.
    bool SetSplitterPos(int xyPos = -1, bool bUpdate = true) {
        int room = Room();
        if (room <= 0) {
            m_xySplitterPos = xyPos; // placed when the splitter gets a size
            m_bAligned = false;
            return false;
        }
        if (xyPos == -1)
            xyPos = room / 2;
        xyPos = std::clamp(xyPos, std::min(m_cxyMin, room), std::max(room - m_cxyMin, 0));
        bool moved = xyPos != m_xySplitterPos;
        m_xySplitterPos = xyPos;
        if (m_bUpdateProportionalPos)
            StoreAlignment();
        if (bUpdate && moved)
            UpdateSplitterLayout();
        return moved;
    }
    int GetSplitterPos() const { return m_xySplitterPos; }

    // The rectangle the panes and the bar share; null: the client area.
    void SetSplitterRect(LPCRECT lpRect = nullptr, bool bUpdate = true) {
        if (lpRect)
            m_rcSplitter = *lpRect;
        else
            ::GetClientRect(Self()->m_hWnd, &m_rcSplitter);
        if (m_xySplitterPos == -1 || !m_bAligned)
            SetSplitterPos(m_xySplitterPos, false);
        else
            ApplyAlignment();
        if (bUpdate)
            UpdateSplitterLayout();
    }
    void GetSplitterRect(LPRECT lpRect) const { *lpRect = m_rcSplitter; }

    bool SetSplitterPane(int nPane, HWND hWnd, bool bUpdate = true) {
        if (nPane != SPLIT_PANE_LEFT && nPane != SPLIT_PANE_RIGHT)
            return false;
        m_hWndPane[nPane] = hWnd;
        if (bUpdate)
            UpdateSplitterLayout();
        return true;
    }
    void SetSplitterPanes(HWND hWndLeftTop, HWND hWndRightBottom, bool bUpdate = true) {
        m_hWndPane[SPLIT_PANE_LEFT] = hWndLeftTop;
        m_hWndPane[SPLIT_PANE_RIGHT] = hWndRightBottom;
        if (bUpdate)
            UpdateSplitterLayout();
    }
    HWND GetSplitterPane(int nPane) const {
        return nPane == SPLIT_PANE_LEFT || nPane == SPLIT_PANE_RIGHT ? m_hWndPane[nPane] : nullptr;
    }

    // One pane fills the splitter and the other is hidden; SPLIT_PANE_NONE shows both again.
    bool SetSinglePaneMode(int nPane = SPLIT_PANE_NONE) {
        if (nPane != SPLIT_PANE_NONE && nPane != SPLIT_PANE_LEFT && nPane != SPLIT_PANE_RIGHT)
            return false;
        for (int i = 0; i < m_nPanesCount; ++i) {
            if (::IsWindow(m_hWndPane[i]))
                ::ShowWindow(m_hWndPane[i], nPane == SPLIT_PANE_NONE || nPane == i ? SW_SHOW : SW_HIDE);
        }
        m_nSinglePane = nPane;
        UpdateSplitterLayout();
        return true;
    }
    int GetSinglePaneMode() const { return m_nSinglePane; }

    // With dwMask 0 the style becomes dwExtendedStyle; answers the one before.
    DWORD SetSplitterExtendedStyle(DWORD dwExtendedStyle, DWORD dwMask = 0) {
        DWORD previous = m_dwExtendedStyle;
        m_dwExtendedStyle = dwMask ? (previous & ~dwMask) | (dwExtendedStyle & dwMask) : dwExtendedStyle;
        if (m_xySplitterPos != -1)
            StoreAlignment();
        return previous;
    }
    DWORD GetSplitterExtendedStyle() const { return m_dwExtendedStyle; }

    void UpdateSplitterLayout() {
        if (m_xySplitterPos == -1 && m_nSinglePane == SPLIT_PANE_NONE)
            SetSplitterPos(-1, false);
        for (int i = 0; i < m_nPanesCount; ++i) {
            if (!::IsWindow(m_hWndPane[i]) || (m_nSinglePane != SPLIT_PANE_NONE && m_nSinglePane != i))
                continue;
            RECT r = PaneRect(i);
            ::SetWindowPos(m_hWndPane[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (Self()->m_hWnd)
            ::InvalidateRect(Self()->m_hWnd, nullptr, TRUE);
    }

    // The bar (empty in single-pane mode or before it is placed) and the panes.
    RECT GetSplitterBarRect() const {
        if (m_nSinglePane != SPLIT_PANE_NONE || m_xySplitterPos == -1)
            return RECT{0, 0, 0, 0};
        RECT r = m_rcSplitter;
        if (t_bVertical) {
            r.left += m_xySplitterPos;
            r.right = r.left + m_cxySplitBar;
        } else {
            r.top += m_xySplitterPos;
            r.bottom = r.top + m_cxySplitBar;
        }
        return r;
    }
    RECT PaneRect(int nPane) const {
        RECT r = m_rcSplitter;
        if (m_nSinglePane != SPLIT_PANE_NONE)
            return r;
        int pos = std::max(m_xySplitterPos, 0);
        LONG& low = t_bVertical ? r.left : r.top;
        LONG& high = t_bVertical ? r.right : r.bottom;
        if (nPane == SPLIT_PANE_LEFT)
            high = low + pos;
        else
            low = std::min<LONG>(low + pos + m_cxySplitBar, high);
        return r;
    }

    BEGIN_MSG_MAP(CSplitterImpl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDoubleClick)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    END_MSG_MAP()

    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM, BOOL&) {
        PAINTSTRUCT ps{};
        HWND hwnd = Self()->m_hWnd;
        HDC dc = uMsg == WM_PAINT ? ::BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
        RECT bar = GetSplitterBarRect();
        ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_3DFACE));
        for (int i = 0; i < m_nPanesCount; ++i) {
            if (::IsWindow(m_hWndPane[i]) || (m_nSinglePane != SPLIT_PANE_NONE && m_nSinglePane != i))
                continue;
            RECT r = PaneRect(i);
            ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_APPWORKSPACE));
        }
        if (uMsg == WM_PAINT)
            ::EndPaint(hwnd, &ps);
        return 0;
    }
    LRESULT OnSetCursor(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(Self()->m_hWnd, &pt);
        if (reinterpret_cast<HWND>(wParam) == Self()->m_hWnd && LOWORD(lParam) == HTCLIENT && Interactive() &&
            OnBar(pt)) {
            ::SetCursor(m_hCursor);
            return TRUE;
        }
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
        if (::GetCapture() != Self()->m_hWnd || !m_dragging)
            return 0;
        int pos = Coordinate(lParam) - m_cxyDragOffset;
        if (m_bFullDrag) {
            if (SetSplitterPos(pos))
                ::UpdateWindow(Self()->m_hWnd);
        } else {
            m_xyDragPos = std::clamp(pos, 0, std::max(Room(), 0));
        }
        return 0;
    }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (Interactive() && OnBar(pt)) {
            m_dragging = true;
            m_cxyDragOffset = Coordinate(lParam) - m_xySplitterPos;
            m_xyDragPos = m_xySplitterPos;
            ::SetCapture(Self()->m_hWnd);
            ::SetCursor(m_hCursor);
        }
        return 0;
    }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
        if (m_dragging && !m_bFullDrag)
            SetSplitterPos(m_xyDragPos);
        m_dragging = false;
        if (::GetCapture() == Self()->m_hWnd)
            ::ReleaseCapture();
        return 0;
    }
    LRESULT OnLButtonDoubleClick(UINT, WPARAM, LPARAM lParam, BOOL&) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (Interactive() && OnBar(pt))
            SetSplitterPos();
        return 0;
    }
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&) {
        m_dragging = false; // an outline drag that loses the mouse leaves the bar where it was
        return 0;
    }
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        int pane = m_nSinglePane != SPLIT_PANE_NONE ? m_nSinglePane : SPLIT_PANE_LEFT;
        if (::IsWindow(m_hWndPane[pane]))
            ::SetFocus(m_hWndPane[pane]);
        else
            bHandled = FALSE;
        return 0;
    }

protected:
    T* Self() { return static_cast<T*>(this); }
    const T* Self() const { return static_cast<const T*>(this); }

    // The positions the bar can take: 0 to Room().
    int Room() const {
        int extent =
            t_bVertical ? m_rcSplitter.right - m_rcSplitter.left : m_rcSplitter.bottom - m_rcSplitter.top;
        return extent - m_cxySplitBar;
    }
    bool Interactive() const {
        return !(m_dwExtendedStyle & SPLIT_NONINTERACTIVE) && m_nSinglePane == SPLIT_PANE_NONE;
    }
    bool OnBar(POINT pt) const {
        RECT bar = GetSplitterBarRect();
        return pt.x >= bar.left && pt.x < bar.right && pt.y >= bar.top && pt.y < bar.bottom;
    }
    static int Coordinate(LPARAM lParam) { return t_bVertical ? GET_X_LPARAM(lParam) : GET_Y_LPARAM(lParam); }

    // What a resize keeps: the proportion, the right pane's size or (neither) the left one's.
    void StoreAlignment() {
        int room = Room();
        m_bAligned = room > 0;
        if (!m_bAligned)
            return;
        if (m_dwExtendedStyle & SPLIT_PROPORTIONAL)
            m_nProportionalPos =
                static_cast<int>(static_cast<long long>(m_xySplitterPos) * m_nPropMax / room);
        else if (m_dwExtendedStyle & SPLIT_RIGHTALIGNED)
            m_nProportionalPos = room - m_xySplitterPos;
    }
    void ApplyAlignment() {
        int room = Room();
        int pos = m_xySplitterPos;
        if (m_dwExtendedStyle & SPLIT_PROPORTIONAL)
            pos = static_cast<int>(
                (static_cast<long long>(m_nProportionalPos) * std::max(room, 0) + m_nPropMax / 2) /
                m_nPropMax);
        else if (m_dwExtendedStyle & SPLIT_RIGHTALIGNED)
            pos = room - m_nProportionalPos;
        m_bUpdateProportionalPos = false;
        SetSplitterPos(pos, false);
        m_bUpdateProportionalPos = true;
    }

    int m_nProportionalPos = 0;
    bool m_bUpdateProportionalPos = true;
    bool m_bAligned = false;
    bool m_dragging = false;
    int m_cxyDragOffset = 0;
    int m_xyDragPos = 0;
};

// The splitter as a window class to derive from: T's map goes in front of CHAIN_MSG_MAP of this one.
template <class T, bool t_bVertical = true, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CSplitterWindowImpl : public CWindowImpl<T, TBase, TWinTraits>, public CSplitterImpl<T, t_bVertical> {
public:
    using Splitter = CSplitterImpl<T, t_bVertical>;
    using CWindowImpl<T, TBase, TWinTraits>::StartWindowProc;
    DECLARE_WND_CLASS_EX(L"DtmSplitterWindow", CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CSplitterWindowImpl)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(Splitter)
    FORWARD_NOTIFICATIONS()
    END_MSG_MAP()

    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; } // the painting covers it
    LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        if (wParam != SIZE_MINIMIZED)
            this->SetSplitterRect();
        bHandled = FALSE;
        return 1;
    }
};

template <bool t_bVertical = true>
class CSplitterWindowT : public CSplitterWindowImpl<CSplitterWindowT<t_bVertical>, t_bVertical> {};

using CSplitterWindow = CSplitterWindowT<true>;
using CHorSplitterWindow = CSplitterWindowT<false>;
