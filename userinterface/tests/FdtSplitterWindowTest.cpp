#include "userinterface/fdtsplitterwindow.h"

#include "userinterface/testsupport/framedoubles.h"

#include <gtest/gtest.h>

TEST(FdtSplitterWindow, ADoubleClickOnTheBarLeavesItWhereTheUserPutIt) {
    HWND parent = uitest::MakePlainWindow(nullptr);
    CFdtSplitterWindow splitter;
    RECT r{0, 0, 404, 200};
    ASSERT_TRUE(splitter.Create(parent, r));
    EXPECT_EQ(splitter.GetSplitterExtendedStyle(), SPLIT_PROPORTIONAL);
    splitter.SetSplitterPos(100);
    const LPARAM onBar = MAKELPARAM(101, 50);
    splitter.SendMessage(WM_LBUTTONDBLCLK, 0, onBar);
    EXPECT_EQ(splitter.GetSplitterPos(), 100);

    HWND view = uitest::MakePlainWindow(splitter.m_hWnd);
    ::ShowWindow(view, SW_SHOW);
    splitter.SetSplitterPane(SPLIT_PANE_RIGHT, view);
    splitter.SendMessage(WM_LBUTTONDOWN, 0, onBar);
    splitter.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(151, 50));
    splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(151, 50));
    EXPECT_EQ(splitter.GetSplitterPos(), 150) << "the splitter's own release still runs";
    EXPECT_NE(::GetWindowLongW(view, GWL_STYLE) & WS_VISIBLE, 0);
    ::DestroyWindow(parent);
}
