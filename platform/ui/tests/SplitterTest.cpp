#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/tests/RecordingParent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A vertical splitter 404 pixels wide (a bar of 4: positions 0 to 400) in a top-level window, with
// two static panes.
class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RECT r{0, 0, 404, 200};
        ASSERT_TRUE(m_splitter.Create(m_parent, r));
        ASSERT_EQ(m_splitter.m_cxySplitBar, 4);
        m_left = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_splitter, nullptr,
                                 nullptr, nullptr);
        m_right = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_splitter,
                                  reinterpret_cast<HMENU>(7), nullptr, nullptr);
        m_splitter.SetSplitterPanes(m_left, m_right);
    }

    // The windows go before the objects that run them.
    void TearDown() override { m_parent.DestroyWindow(); }

    static RECT InParent(HWND pane) {
        RECT r{};
        GetWindowRect(pane, &r);
        MapWindowPoints(nullptr, GetParent(pane), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static int Width(HWND pane) { return InParent(pane).right - InParent(pane).left; }
    void ResizeTo(int width) { m_splitter.MoveWindow(0, 0, width, 200); }

    CRecordingParent m_parent{SIZE{600, 300}};
    CSplitterWindow m_splitter;
    HWND m_left = nullptr;
    HWND m_right = nullptr;
};

TEST_F(SplitterTest, MiddleByDefaultAndPanesBesideTheBar) {
    EXPECT_EQ(m_splitter.GetSplitterPos(), 200);
    EXPECT_EQ(m_splitter.GetSplitterPane(SPLIT_PANE_LEFT), m_left);
    EXPECT_EQ(m_splitter.GetSplitterPane(SPLIT_PANE_RIGHT), m_right);
    EXPECT_EQ(m_splitter.GetSplitterPane(2), nullptr);
    m_splitter.SetSplitterPos(100);
    EXPECT_EQ(InParent(m_left).left, 0);
    EXPECT_EQ(Width(m_left), 100);
    EXPECT_EQ(InParent(m_right).left, 104);
    EXPECT_EQ(Width(m_right), 300);
    m_splitter.SetSplitterPos(1000);
    EXPECT_EQ(m_splitter.GetSplitterPos(), 400) << "the bar stays inside";
    m_splitter.SetSplitterPos(-1);
    EXPECT_EQ(m_splitter.GetSplitterPos(), 200);
}

TEST_F(SplitterTest, ResizeKeepsWhatTheStyleSays) {
    struct Case {
        DWORD style;
        int width;
        int leftWidth;
    };
    for (Case c : {Case{SPLIT_PROPORTIONAL, 804, 200}, Case{SPLIT_PROPORTIONAL, 204, 50},
                   Case{SPLIT_RIGHTALIGNED, 804, 500}, Case{0, 804, 100}}) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.width);
        ResizeTo(404);
        m_splitter.SetSplitterExtendedStyle(c.style);
        m_splitter.SetSplitterPos(100);
        ResizeTo(c.width);
        EXPECT_EQ(Width(m_left), c.leftWidth);
        EXPECT_EQ(InParent(m_right).right, c.width);
    }
}

TEST_F(SplitterTest, PositionSetBeforeTheSplitterHasASizeWaitsForIt) {
    CSplitterWindow late;
    ASSERT_TRUE(late.Create(m_parent, nullptr));
    late.SetSplitterPos(-1);
    late.MoveWindow(0, 0, 104, 50);
    EXPECT_EQ(late.GetSplitterPos(), 50);
    late.MoveWindow(0, 0, 204, 50);
    EXPECT_EQ(late.GetSplitterPos(), 100) << "and keeps its proportion from then on";
    late.DestroyWindow();
}

TEST_F(SplitterTest, SinglePaneModeGivesOnePaneTheWholeWidth) {
    ASSERT_TRUE(m_splitter.SetSinglePaneMode(SPLIT_PANE_RIGHT));
    EXPECT_EQ(m_splitter.GetSinglePaneMode(), SPLIT_PANE_RIGHT);
    EXPECT_EQ(InParent(m_right).left, 0);
    EXPECT_EQ(Width(m_right), 404);
    EXPECT_FALSE(IsWindowVisible(m_left));
    ResizeTo(504);
    EXPECT_EQ(Width(m_right), 504);

    ASSERT_TRUE(m_splitter.SetSinglePaneMode(SPLIT_PANE_NONE));
    EXPECT_TRUE(IsWindowVisible(m_left));
    EXPECT_EQ(Width(m_left) + 4 + Width(m_right), 504);
    EXPECT_FALSE(m_splitter.SetSinglePaneMode(5));
}

TEST_F(SplitterTest, BarDraggedAsAnOutlineMovesThePanesOnRelease) {
    m_splitter.m_bFullDrag = false;
    ui::CRobot robot;
    auto mouse = [&](ui::InputEvent::Kind kind, int x) {
        ui::InputEvent e;
        e.kind = kind;
        e.point = POINT{x, 100};
        ui::PostInput(m_parent, e);
        ASSERT_TRUE(robot.PumpUntilIdle());
    };
    using Kind = ui::InputEvent::Kind;
    mouse(Kind::PointerMove, 201);
    mouse(Kind::ButtonDown, 201);
    mouse(Kind::PointerMove, 301);
    EXPECT_EQ(Width(m_left), 200) << "only the outline moves while dragging";
    mouse(Kind::ButtonUp, 301);
    EXPECT_EQ(Width(m_left), 300);

    m_splitter.m_bFullDrag = true;
    mouse(Kind::ButtonDown, 301);
    mouse(Kind::PointerMove, 151);
    EXPECT_EQ(Width(m_left), 150) << "a full drag moves the panes at once";
    mouse(Kind::ButtonUp, 151);

    m_splitter.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE, SPLIT_NONINTERACTIVE);
    mouse(Kind::ButtonDown, 151);
    mouse(Kind::PointerMove, 51);
    mouse(Kind::ButtonUp, 51);
    EXPECT_EQ(Width(m_left), 150);
}

// A splitter with its own map in front: double clicks are its own.
class CKeepingSplitter : public CSplitterWindowImpl<CKeepingSplitter> {
public:
    BEGIN_MSG_MAP(CKeepingSplitter)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
    CHAIN_MSG_MAP(CSplitterWindowImpl<CKeepingSplitter>)
    END_MSG_MAP()
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
};

TEST_F(SplitterTest, DoubleClickOnTheBarCentresItUnlessADerivedMapTakesIt) {
    m_splitter.SetSplitterPos(50);
    m_splitter.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(51, 100));
    EXPECT_EQ(m_splitter.GetSplitterPos(), 200);

    CKeepingSplitter keeping;
    RECT r{0, 0, 404, 100};
    ASSERT_TRUE(keeping.Create(m_parent, r));
    keeping.SetSplitterPos(50);
    keeping.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(51, 50));
    EXPECT_EQ(keeping.GetSplitterPos(), 50);
    keeping.DestroyWindow();
}

TEST_F(SplitterTest, PaneNotificationsGoOnToTheParent) {
    m_splitter.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(m_right));
    m_splitter.SendMessage(WM_COMMAND, MAKEWPARAM(8, 0), 0); // a menu command is the splitter's own
    EXPECT_EQ(m_parent.lines, std::vector<std::wstring>{L"command 7 0"});
}

} // namespace
