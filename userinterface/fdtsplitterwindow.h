// The splitter of a user control's frame: the navigation tree on the left, the shown view on the
// right. The bar is dragged as an outline, so the view repaints once when the button is released,
// and a double click leaves the bar where the user put it.
#pragma once

#include "platform/ui/Splitter.h"

class CFdtSplitterWindow : public CSplitterWindowImpl<CFdtSplitterWindow, true> {
public:
    using Base = CSplitterWindowImpl<CFdtSplitterWindow, true>;
    DECLARE_WND_CLASS_EX(L"DtmFdtSplitterWindow", CS_DBLCLKS, COLOR_WINDOW)

    CFdtSplitterWindow() { SetSplitterExtendedStyle(SPLIT_PROPORTIONAL); }

    BEGIN_MSG_MAP(CFdtSplitterWindow)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnButtonReleased)
    CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

private:
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnButtonReleased(UINT, WPARAM, LPARAM, BOOL& handled) {
        HWND view = GetSplitterPane(SPLIT_PANE_RIGHT);
        if (::IsWindow(view)) {
            ::ShowWindow(view, SW_HIDE);
            ::ShowWindow(view, SW_SHOW);
        }
        handled = FALSE;
        return 0;
    }
};
