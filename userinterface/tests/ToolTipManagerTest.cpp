#include "userinterface/tooltipmanager.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/ToolTip.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

enum : int { IDC_TAG = 10, IDC_UNIT, IDC_OTHER };

const ui::DialogTemplate kHost{WS_POPUP | WS_VISIBLE, 0, 10, 10, 300, 200, L"Control", 8,
                               L"MS Shell Dlg",       {}};

// A view with two labels, and beside it a window that is no view.
const ui::DialogTemplate kView{
    WS_CHILD | WS_VISIBLE,
    0,
    0,
    0,
    150,
    200,
    L"",
    8,
    L"MS Shell Dlg",
    {
        {WC_STATICW, L"Tag", IDC_TAG, WS_VISIBLE | SS_NOTIFY, 0, 7, 7, 60, 12},
        {WC_STATICW, L"bar", IDC_UNIT, WS_VISIBLE | SS_NOTIFY, 0, 7, 27, 60, 12},
    },
};
const ui::DialogTemplate kOther{
    WS_CHILD | WS_VISIBLE,
    0,
    150,
    0,
    150,
    200,
    L"",
    8,
    L"MS Shell Dlg",
    {{WC_STATICW, L"Other", IDC_OTHER, WS_VISIBLE | SS_NOTIFY, 0, 7, 7, 60, 12}},
};

struct CRelayed {
    HWND window;
    UINT message;
    bool operator==(const CRelayed&) const = default;
};
std::vector<CRelayed> g_relayed;

// Stands for a tooltip control: keeps what is relayed to it.
LRESULT CALLBACK RecordingTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TTM_RELAYEVENT) {
        const auto* relayed = reinterpret_cast<const MSG*>(lParam);
        g_relayed.push_back({relayed->hwnd, relayed->message});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

class ToolTipManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_relayed.clear();
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &RecordingTipProc;
            wc.lpszClassName = L"RecordingTip";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        HINSTANCE module = win32::ThisModule();
        host = ui::CreateDialogFromTemplate(module, kHost, nullptr, &QuietProc, 0);
        view = ui::CreateDialogFromTemplate(module, kView, host, &QuietProc, 0);
        other = ui::CreateDialogFromTemplate(module, kOther, host, &QuietProc, 0);
        tip = CreateWindowExW(0, L"RecordingTip", L"", WS_POPUP, 0, 0, 1, 1, host, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host && view && other && tip.m_hWnd);
        ASSERT_TRUE(CToolTipManager::Install());
        robot.PumpUntilIdle();
    }
    void TearDown() override {
        CToolTipManager::Uninstall();
        EXPECT_FALSE(CToolTipManager::IsInstalled());
        DestroyWindow(host);
        robot.PumpUntilIdle();
    }
    // The pointer moves to the middle of the window.
    void MoveOnto(HWND window, POINT offset = {0, 0}) {
        RECT r{};
        GetWindowRect(window, &r);
        ui::InputEvent e;
        e.point = POINT{(r.left + r.right) / 2 + offset.x, (r.top + r.bottom) / 2 + offset.y};
        ScreenToClient(host, &e.point);
        ui::PostInput(host, e);
        robot.PumpUntilIdle();
    }
    std::vector<CRelayed> TakeRelayed() { return std::exchange(g_relayed, {}); }
    HWND Item(HWND dlg, int id) const { return GetDlgItem(dlg, id); }

    ui::CRobot robot;
    HWND host = nullptr;
    HWND view = nullptr;
    HWND other = nullptr;
    CWindow tip;
};

TEST_F(ToolTipManagerTest, MouseMessagesAimedAtARegisteredWindowsChildrenAreRelayed) {
    ASSERT_TRUE(CToolTipManager::RegisterToolTip(view, &tip));
    HWND tag = Item(view, IDC_TAG);
    MoveOnto(tag);
    EXPECT_EQ((std::vector<CRelayed>{{tag, WM_MOUSEMOVE}}), TakeRelayed());
    robot.Click(Item(view, IDC_UNIT));
    robot.PumpUntilIdle();
    HWND unit = Item(view, IDC_UNIT);
    EXPECT_EQ((std::vector<CRelayed>{{unit, WM_MOUSEMOVE}, {unit, WM_LBUTTONDOWN}, {unit, WM_LBUTTONUP}}),
              TakeRelayed());

    // Not those of the window itself, of other windows, nor keys.
    MoveOnto(view, POINT{0, 60});
    MoveOnto(Item(other, IDC_OTHER));
    SetFocus(tag);
    robot.Press(tag, VK_TAB);
    robot.PumpUntilIdle();
    EXPECT_EQ(std::vector<CRelayed>{}, TakeRelayed());

    EXPECT_TRUE(CToolTipManager::UnregisterToolTip(&tip));
    EXPECT_FALSE(CToolTipManager::UnregisterToolTip(&tip));
    MoveOnto(tag);
    EXPECT_EQ(std::vector<CRelayed>{}, TakeRelayed());
}

TEST_F(ToolTipManagerTest, ATooltipRegisteredTwiceKeepsItsFirstWindow) {
    ASSERT_TRUE(CToolTipManager::RegisterToolTip(view, &tip));
    EXPECT_FALSE(CToolTipManager::RegisterToolTip(other, &tip));
    EXPECT_FALSE(CToolTipManager::RegisterToolTip(other, nullptr));
    MoveOnto(Item(other, IDC_OTHER));
    EXPECT_EQ(std::vector<CRelayed>{}, TakeRelayed());
    MoveOnto(Item(view, IDC_TAG));
    EXPECT_EQ((std::vector<CRelayed>{{Item(view, IDC_TAG), WM_MOUSEMOVE}}), TakeRelayed());
    EXPECT_TRUE(CToolTipManager::UnregisterToolTip(&tip));
}

TEST_F(ToolTipManagerTest, APointerRestingOnAViewsControlShowsItsTip) {
    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
    CToolTipCtrl real;
    real.Create(view);
    real.Activate(TRUE);
    HWND tag = Item(view, IDC_TAG);
    ASSERT_TRUE(real.AddTool(tag, L"The device's tag"));
    ASSERT_TRUE(CToolTipManager::RegisterToolTip(view, &real));
    MoveOnto(tag);
    clock.Advance(real.GetDelayTime(TTDT_INITIAL) + 10);
    robot.PumpUntilIdle();
    ASSERT_TRUE(real.IsWindowVisible());
    wchar_t text[64] = L"";
    real.GetWindowText(text, 64);
    EXPECT_EQ(std::wstring(L"The device's tag"), text);
    EXPECT_TRUE(CToolTipManager::UnregisterToolTip(&real));
    real.DestroyWindow();
}

TEST_F(ToolTipManagerTest, TheHookStaysUntilTheLastControlUninstalls) {
    ASSERT_TRUE(CToolTipManager::Install()); // a second control
    ASSERT_TRUE(CToolTipManager::RegisterToolTip(view, &tip));
    CToolTipManager::Uninstall();
    EXPECT_TRUE(CToolTipManager::IsInstalled());
    MoveOnto(Item(view, IDC_TAG));
    EXPECT_EQ(1u, TakeRelayed().size());

    CToolTipManager::Uninstall();
    EXPECT_FALSE(CToolTipManager::IsInstalled());
    MoveOnto(Item(view, IDC_UNIT));
    EXPECT_EQ(std::vector<CRelayed>{}, TakeRelayed());
    CToolTipManager::Uninstall(); // one too many changes nothing

    // The registry went with the hook.
    ASSERT_TRUE(CToolTipManager::Install());
    EXPECT_TRUE(CToolTipManager::RegisterToolTip(view, &tip));
    MoveOnto(Item(view, IDC_TAG));
    EXPECT_EQ(1u, TakeRelayed().size());
}

} // namespace
