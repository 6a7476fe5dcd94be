#include "platform/ui/Toolbar.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum : int { kShowTree = 100, kPrint = 101, kLocked = 102, kSeparator = 0 };

struct CEvent {
    UINT msg;
    int id;
    int code;
    bool checkedThen;
    HWND from;
};
std::vector<CEvent> g_events;
std::wstring g_tipText;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        HWND from = reinterpret_cast<HWND>(lParam);
        g_events.push_back(CEvent{msg, LOWORD(wParam), HIWORD(wParam),
                                  CToolBarCtrl(from).IsButtonChecked(LOWORD(wParam)) != FALSE, from});
        return 0;
    }
    if (msg == WM_NOTIFY) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        if (info->hdr.code != TTN_GETDISPINFOW)
            return 0;
        g_events.push_back(CEvent{msg, static_cast<int>(info->hdr.idFrom), 0, false, info->hdr.hwndFrom});
        g_tipText = L"Tip " + std::to_wstring(info->hdr.idFrom);
        info->lpszText = g_tipText.data();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A strip of three 16 x 15 images: a green, a red and a blue square on black.
HBITMAP ImageStrip() {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(dc, 48, 15);
    HGDIOBJ old = SelectObject(dc, strip);
    COLORREF colors[] = {RGB(0, 160, 0), RGB(200, 0, 0), RGB(0, 0, 200)};
    for (int i = 0; i < 3; ++i) {
        HBRUSH b = CreateSolidBrush(colors[i]);
        RECT r{i * 16 + 3, 2, i * 16 + 13, 12};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return strip;
}

TBBUTTON Button(int image, int command, BYTE state, BYTE style, DWORD_PTR data) {
    TBBUTTON b{};
    b.iBitmap = image;
    b.idCommand = command;
    b.fsState = state;
    b.fsStyle = style;
    b.dwData = data;
    b.iString = -1;
    return b;
}

// A parent of 300 x 100 with a toolbar as the toolbar area makes it: a check button that starts
// checked, a push button, a separator and a disabled push button, tooltips in the string pool.
class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        if (!GetClassInfoExW(nullptr, L"DtmToolbarTestParent", &wc)) {
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &ParentProc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
            wc.lpszClassName = L"DtmToolbarTestParent";
            RegisterClassExW(&wc);
        }
        top = CreateWindowExW(0, L"DtmToolbarTestParent", L"Toolbar", WS_POPUP | WS_VISIBLE, 40, 40, 300, 100,
                              nullptr, nullptr, nullptr, nullptr);
        Make(TBSTYLE_TOOLTIPS);
        g_events.clear();
    }
    void TearDown() override {
        DestroyWindow(top);
        ImageList_Destroy(images);
    }

    void Make(DWORD style) {
        if (toolbar.IsWindow())
            toolbar.DestroyWindow();
        toolbar.Create(top, nullptr, nullptr,
                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | style);
        ASSERT_TRUE(toolbar.IsWindow());
        toolbar.SetButtonStructSize(20);
        if (!images) {
            images = ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 4, 4);
            HBITMAP strip = ImageStrip();
            ImageList_AddMasked(images, strip, RGB(0, 0, 0));
            DeleteObject(strip);
        }
        toolbar.SetImageList(images);
        int first = toolbar.AddStrings(L"Show or hide the tree\0Print\0Locked\0");
        ASSERT_EQ(0, first);
        TBBUTTON buttons[] = {
            Button(0, kShowTree, TBSTATE_CHECKED | TBSTATE_ENABLED, TBSTYLE_CHECK, 0),
            Button(1, kPrint, TBSTATE_ENABLED, TBSTYLE_BUTTON, 1),
            Button(-1, kSeparator, 0, TBSTYLE_SEP, 0),
            Button(2, kLocked, 0, TBSTYLE_BUTTON, 2),
        };
        ASSERT_TRUE(toolbar.AddButtons(4, buttons));
        robot.PumpUntilIdle();
    }

    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly}; // the hover time
    ui::CRobot robot;
    HWND top = nullptr;
    HIMAGELIST images = nullptr;
    CToolBarCtrl toolbar;
};

TEST_F(ToolbarTest, ItTakesTheTopOfItsParentWithTheButtonsHeight) {
    RECT r{};
    toolbar.GetWindowRect(&r);
    EXPECT_EQ(300, r.right - r.left);
    EXPECT_GT(r.bottom - r.top, 22);
    EXPECT_LT(r.bottom - r.top, 40);
    EXPECT_EQ(40, r.top);
}

TEST_F(ToolbarTest, TheButtonStructureSizeIsThatOfEitherPlatformOrRefused) {
    struct Case {
        size_t size;
        bool accepted;
    };
    for (Case c :
         {Case{20, true}, Case{sizeof(TBBUTTON), true}, Case{16, false}, Case{24, false}, Case{0, false}}) {
        SCOPED_TRACE(c.size);
        toolbar.SetButtonStructSize(static_cast<int>(c.size));
        TBBUTTON b = Button(0, 500, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0);
        EXPECT_EQ(c.accepted, toolbar.AddButtons(1, &b) != FALSE);
        TBBUTTON out{};
        EXPECT_EQ(c.accepted, toolbar.GetButton(0, &out) != FALSE);
        toolbar.DeleteButton(toolbar.CommandToIndex(500));
    }
}

TEST_F(ToolbarTest, ButtonsAndTheirTooltipTextsReadBackFromThePool) {
    EXPECT_EQ(4, toolbar.GetButtonCount());
    EXPECT_EQ(3, toolbar.AddStrings(L"Fourth\0Fifth\0"));
    EXPECT_EQ(-1, toolbar.AddStrings(L"\0"));
    TBBUTTON b{};
    ASSERT_TRUE(toolbar.GetButton(toolbar.CommandToIndex(kPrint), &b));
    EXPECT_EQ(1, b.iBitmap);
    EXPECT_EQ(TBSTATE_ENABLED, b.fsState);
    EXPECT_EQ(-1, b.iString);
    wchar_t text[64] = {};
    EXPECT_EQ(5, toolbar.GetString(static_cast<int>(b.dwData), text, 64));
    EXPECT_EQ(std::wstring(L"Print"), text);
    wchar_t small[4] = {};
    EXPECT_EQ(3, toolbar.GetString(0, small, 4));
    EXPECT_EQ(std::wstring(L"Sho"), small);
    EXPECT_EQ(-1, toolbar.GetString(5, text, 64));

    EXPECT_EQ(-1, toolbar.CommandToIndex(999));
    EXPECT_TRUE(toolbar.IsButtonEnabled(kPrint));
    EXPECT_FALSE(toolbar.IsButtonEnabled(kLocked));
    EXPECT_FALSE(toolbar.IsButtonEnabled(999));
    EXPECT_TRUE(toolbar.EnableButton(kLocked, TRUE));
    EXPECT_TRUE(toolbar.IsButtonEnabled(kLocked));
    EXPECT_FALSE(toolbar.EnableButton(999, TRUE));
    EXPECT_TRUE(toolbar.IsButtonChecked(kShowTree));

    ASSERT_TRUE(toolbar.DeleteButton(toolbar.CommandToIndex(kPrint)));
    EXPECT_EQ(1, toolbar.CommandToIndex(kSeparator));
    EXPECT_FALSE(toolbar.DeleteButton(3));
    EXPECT_FALSE(toolbar.GetButton(3, &b));
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ToolbarTest, ACheckButtonTurnsBeforeItsCommandAndDisabledButtonsIgnoreClicks) {
    robot.ClickToolbarButton(toolbar, kShowTree);
    robot.PumpUntilIdle();
    robot.ClickToolbarButton(toolbar, kShowTree);
    robot.PumpUntilIdle();
    robot.ClickToolbarButton(toolbar, kPrint);
    robot.ClickToolbarButton(toolbar, kLocked);
    robot.PumpUntilIdle();
    ASSERT_EQ(3u, g_events.size());
    for (const CEvent& e : g_events) {
        EXPECT_EQ(UINT(WM_COMMAND), e.msg);
        EXPECT_EQ(0, e.code);
        EXPECT_EQ(toolbar.m_hWnd, e.from);
    }
    EXPECT_EQ(kShowTree, g_events[0].id);
    EXPECT_FALSE(g_events[0].checkedThen); // started checked: the first click releases it
    EXPECT_EQ(kShowTree, g_events[1].id);
    EXPECT_TRUE(g_events[1].checkedThen);
    EXPECT_EQ(kPrint, g_events[2].id);
    EXPECT_FALSE(g_events[2].checkedThen);
    // What the program sets is silent.
    toolbar.CheckButton(kShowTree, FALSE);
    toolbar.EnableButton(kLocked, TRUE);
    robot.PumpUntilIdle();
    EXPECT_EQ(3u, g_events.size());
}

TEST_F(ToolbarTest, RestingOnAButtonAsksTheParentForItsTooltipByCommand) {
    robot.RestOnToolbarButton(toolbar, kPrint);
    robot.PumpUntilIdle();
    robot.RestOnToolbarButton(toolbar, kLocked);
    robot.PumpUntilIdle();
    ASSERT_EQ(2u, g_events.size());
    EXPECT_EQ(UINT(WM_NOTIFY), g_events[0].msg);
    EXPECT_EQ(kPrint, g_events[0].id);
    EXPECT_EQ(kLocked, g_events[1].id); // disabled buttons have tooltips too
    EXPECT_NE(std::wstring::npos, ui::DescribeControl(toolbar).find(L"tip=\"Tip 102\""));
    // A rest is asked about once, also when the hover time passes after it.
    clock.Advance(1000);
    robot.PumpUntilIdle();
    EXPECT_EQ(2u, g_events.size());

    // A user's pointer that stays on a button for the hover time.
    RECT r{};
    toolbar.GetRect(kShowTree, &r);
    ui::InputEvent move;
    move.point = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ui::PostInput(top, move);
    robot.PumpUntilIdle();
    EXPECT_EQ(2u, g_events.size());
    clock.Advance(1000);
    robot.PumpUntilIdle();
    ASSERT_EQ(3u, g_events.size());
    EXPECT_EQ(kShowTree, g_events[2].id);

    // Without TBSTYLE_TOOLTIPS, or over nothing, nobody is asked.
    Make(0);
    g_events.clear();
    robot.RestOnToolbarButton(toolbar, kPrint);
    robot.RestOnToolbarButton(toolbar, 999);
    robot.PumpUntilIdle();
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ToolbarTest, ItPaintsItsButtonsWithTheirState) {
    robot.PumpUntilIdle();
    HBITMAP shot = ui::RenderWindow(top);
    ASSERT_NE(nullptr, shot);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    RECT print{}, locked{};
    toolbar.GetRect(kPrint, &print);
    toolbar.GetRect(kLocked, &locked);
    // The print image in its colours; the disabled one in the shadow colour.
    POINT p{(print.left + print.right) / 2, (print.top + print.bottom) / 2};
    POINT l{(locked.left + locked.right) / 2, (locked.top + locked.bottom) / 2};
    EXPECT_EQ(RGB(200, 0, 0), GetPixel(dc, p.x, p.y));
    EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), GetPixel(dc, l.x, l.y));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    ui::SaveSnapshotForPeople(top, L"toolbar");
}

} // namespace
