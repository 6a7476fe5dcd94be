#include "ControlHost.h"

#include "platform/ui/Image.h"
#include "platform/ui/Progress.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/SystemInfo.h"
#include "platform/ui/TabControl.h"

namespace {

enum : int { IDC_TABS = 10 };

class TabControlTest : public test::ControlHost {
protected:
    void SetUp() override {
        Open({{WC_TABCONTROLW, L"", IDC_TABS, WS_TABSTOP | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 7, 7, 200, 100}});
        tabs = Item(IDC_TABS);
        tabs.InsertItem(0, TCIF_TEXT | TCIF_PARAM, L"Device", 0, 41);
        tabs.InsertItem(1, TCIF_TEXT | TCIF_IMAGE, L"Process", 3, 0);
        tabs.AddItem(L"Diagnosis");
        test::Told().clear();
    }
    CTabCtrl tabs;
};

TEST_F(TabControlTest, AClickAsksThenTellsTheChangeAndTheParentMayRefuseIt) {
    EXPECT_EQ(0, tabs.GetCurSel()); // the first tab comes selected
    robot.ClickTab(tabs, 2);
    EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}), Codes());
    EXPECT_EQ(2, tabs.GetCurSel());

    test::Told().clear();
    robot.ClickTab(tabs, 2); // the selected tab again: nothing
    test::NotifyAnswer() = TRUE;
    robot.ClickTab(tabs, 1);
    EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING}), Codes());
    EXPECT_EQ(2, tabs.GetCurSel());
}

TEST_F(TabControlTest, ItemsKeepTextImageAndParameter) {
    wchar_t text[4] = L"";
    TCITEMW item{TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, 0, 0, text, 4, 0, 0};
    ASSERT_TRUE(tabs.GetItem(0, &item));
    EXPECT_STREQ(L"Dev", text); // cut to the buffer
    EXPECT_EQ(41, item.lParam);
    ASSERT_TRUE(tabs.GetItem(1, &item));
    EXPECT_EQ(3, item.iImage);
    EXPECT_EQ(1, tabs.GetRowCount());
    // Inserting before the selection keeps the selected tab.
    tabs.SetCurSel(1);
    tabs.InsertItem(0, L"First");
    EXPECT_EQ(2, tabs.GetCurSel());
    EXPECT_TRUE(test::Told().empty());
}

// The tabs stand in one row along the side the style names, and the page area is what they leave.
TEST_F(TabControlTest, TheStyleNamesTheSideOfTheRow) {
    struct Case {
        const char* name;
        DWORD style;
        bool vertical;
        int side; // 0 top, 1 bottom, 2 left, 3 right
    } cases[] = {
        {"top", 0, false, 0},
        {"bottom", TCS_BOTTOM, false, 1},
        {"left", TCS_VERTICAL, true, 2},
        {"right", TCS_VERTICAL | TCS_RIGHT, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTabCtrl t;
        RECT place{0, 0, 300, 200};
        t.Create(dlg, place, nullptr, WS_CHILD | WS_VISIBLE | c.style);
        t.AddItem(L"One");
        t.AddItem(L"Two");
        RECT first{}, second{}, client{}, page{};
        ASSERT_TRUE(t.GetItemRect(0, &first));
        ASSERT_TRUE(t.GetItemRect(1, &second));
        t.GetClientRect(&client);
        page = client;
        t.AdjustRect(FALSE, &page);
        if (c.vertical) {
            EXPECT_EQ(first.left, second.left);
            EXPECT_EQ(first.bottom, second.top);
        } else {
            EXPECT_EQ(first.top, second.top);
            EXPECT_EQ(first.right, second.left);
        }
        switch (c.side) {
        case 0:
            EXPECT_LT(first.top, 5);
            EXPECT_GE(page.top, first.bottom);
            break;
        case 1:
            EXPECT_GT(first.bottom, client.bottom - 5);
            EXPECT_LE(page.bottom, first.top);
            break;
        case 2:
            EXPECT_LT(first.left, 5);
            EXPECT_GE(page.left, first.right);
            break;
        case 3:
            EXPECT_GT(first.right, client.right - 5);
            EXPECT_LE(page.right, first.left);
            break;
        }
        // Back from the page area to the window's.
        t.AdjustRect(TRUE, &page);
        EXPECT_EQ(client.right, page.right);
        EXPECT_EQ(client.bottom, page.bottom);
        TCHITTESTINFO hit{{(second.left + second.right) / 2, (second.top + second.bottom) / 2}, 0};
        EXPECT_EQ(1, t.HitTest(&hit));
        t.DestroyWindow();
    }
}

class StatusBarTest : public test::ControlHost {
protected:
    void SetUp() override { Open({}); }
};

TEST_F(StatusBarTest, PartsTextsIconsAndTipsByIndex) {
    CStatusBarCtrl bar;
    ASSERT_TRUE(bar.Create(dlg, nullptr, L"", WS_CHILD | WS_VISIBLE | SBARS_TOOLTIPS, 0, ATL_IDW_STATUS_BAR));
    int borders[3] = {};
    ASSERT_TRUE(bar.GetBorders(borders));
    EXPECT_EQ(2, borders[2]);
    int edges[] = {120, 120 + borders[2] + 24, -1};
    ASSERT_TRUE(bar.SetParts(3, edges));
    EXPECT_EQ(3, bar.GetParts(0, nullptr));
    RECT second{};
    ASSERT_TRUE(bar.GetRect(1, &second));
    EXPECT_EQ(24, second.right - second.left);
    RECT last{}, client{};
    bar.GetRect(2, &last);
    bar.GetClientRect(&client);
    EXPECT_EQ(client.right, last.right);

    EXPECT_TRUE(bar.SetText(0, L"Connected"));
    wchar_t text[32] = L"";
    EXPECT_EQ(9, bar.GetText(0, text));
    EXPECT_STREQ(L"Connected", text);
    HBITMAP color = CreateBitmap(16, 16, 1, 32, nullptr);
    ICONINFO info{TRUE, 0, 0, color, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    EXPECT_TRUE(bar.SetIcon(1, icon));
    EXPECT_EQ(icon, bar.GetIcon(1));
    bar.SetTipText(1, L"Communication");
    bar.GetTipText(1, text, 5);
    EXPECT_STREQ(L"Comm", text);
    EXPECT_FALSE(bar.SetText(3, L"none"));
    EXPECT_FALSE(bar.SetIcon(3, icon));
    EXPECT_EQ(nullptr, bar.GetIcon(3));
    EXPECT_EQ(0, bar.GetText(7, text));
    int many[257] = {};
    EXPECT_FALSE(bar.SetParts(257, many));
    EXPECT_FALSE(bar.SetParts(0, many));
    EXPECT_EQ(3, bar.GetParts(0, nullptr));
    DestroyIcon(icon);
}

// It keeps itself at the bottom of its parent, whatever size the parent takes.
TEST_F(StatusBarTest, ItSitsAtTheBottomOfItsParent) {
    CStatusBarCtrl bar;
    bar.Create(dlg, nullptr, L"", WS_CHILD | WS_VISIBLE);
    RECT parent{}, r{};
    GetClientRect(dlg, &parent);
    bar.GetWindowRect(&r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    int height = r.bottom - r.top;
    EXPECT_GT(height, 16);
    EXPECT_EQ(parent.bottom, r.bottom);
    EXPECT_EQ(parent.right, r.right);
    SetWindowPos(dlg, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    bar.SendMessage(WM_SIZE, 0, 0);
    GetClientRect(dlg, &parent);
    bar.GetWindowRect(&r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(parent.bottom, r.bottom);
    EXPECT_EQ(parent.right, r.right);
    EXPECT_EQ(height, r.bottom - r.top);
}

TEST_F(StatusBarTest, TheMultiPaneBarNamesItsPartsByIds) {
    CMultiPaneStatusBarCtrl bar;
    ASSERT_TRUE(bar.Create(dlg, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBARS_TOOLTIPS));
    EXPECT_EQ(static_cast<int>(ATL_IDW_STATUS_BAR), bar.GetDlgCtrlID());
    int panes[] = {500, 501, 502, ID_DEFAULT_PANE};
    ASSERT_TRUE(bar.SetPanes(panes, 4, false));
    EXPECT_EQ(4, bar.GetParts(0, nullptr));
    EXPECT_EQ(2, bar.GetPaneIndexFromID(502));
    EXPECT_EQ(-1, bar.GetPaneIndexFromID(999));
    EXPECT_TRUE(bar.SetPaneText(502, L"Device locked"));
    wchar_t text[32] = L"";
    EXPECT_EQ(13, bar.GetText(2, text));
    EXPECT_FALSE(bar.SetPaneText(999, L"x"));
    EXPECT_TRUE(bar.SetPaneWidth(501, 40));
    RECT r{}, client{};
    ASSERT_TRUE(bar.GetPaneRect(501, &r));
    EXPECT_EQ(40, r.right - r.left);
    // The default pane takes what is left.
    bar.GetPaneRect(ID_DEFAULT_PANE, &r);
    bar.GetClientRect(&client);
    EXPECT_EQ(client.right, r.right);
    EXPECT_GT(r.right - r.left, 100);
}

TEST(ProgressBarTest, RangeFromZeroToHundredAndThePositionInsideIt) {
    CProgressBarCtrl bar;
    RECT place{0, 0, 100, 12};
    ASSERT_TRUE(bar.Create(nullptr, place, nullptr, WS_POPUP | WS_VISIBLE | PBS_SMOOTH));
    PBRANGE range{};
    bar.GetRange(&range);
    EXPECT_EQ(0, range.iLow);
    EXPECT_EQ(100, range.iHigh);
    EXPECT_EQ(0, bar.SetPos(150));
    EXPECT_EQ(100, bar.GetPos());
    EXPECT_EQ(100, bar.SetPos(-5));
    EXPECT_EQ(0, bar.GetPos());
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0, 100)), bar.SetRange(10, 20));
    EXPECT_EQ(10, bar.GetPos());
    bar.SetPos(15);
    // Half filled, from the left; vertical from the bottom.
    HBITMAP shot = ui::RenderWindow(bar);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(fill, GetPixel(dc, 10, 6));
    EXPECT_NE(fill, GetPixel(dc, 90, 6));
    SelectObject(dc, old);
    DeleteObject(shot);
    bar.SetWindowPos(nullptr, 0, 0, 12, 100, SWP_NOMOVE | SWP_NOZORDER);
    bar.ModifyStyle(0, PBS_VERTICAL);
    shot = ui::RenderWindow(bar);
    old = SelectObject(dc, shot);
    EXPECT_EQ(fill, GetPixel(dc, 6, 90));
    EXPECT_NE(fill, GetPixel(dc, 6, 10));
    SelectObject(dc, old);
    DeleteObject(shot);
    DeleteDC(dc);
    bar.DestroyWindow();
}

} // namespace
