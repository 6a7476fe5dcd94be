#include "platform/ui/Menu.h"
#include "platform/ui/Input.h"
#include "platform/win32/Error.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum : UINT { kCollapse = 100, kExpand = 101, kGrayed = 102 };

std::vector<WPARAM> g_commands;
std::vector<LPARAM> g_sources;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        g_commands.push_back(wParam);
        g_sources.push_back(lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        if (!GetClassInfoExW(nullptr, L"DtmMenuTestOwner", &wc)) {
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &OwnerProc;
            wc.lpszClassName = L"DtmMenuTestOwner";
            RegisterClassExW(&wc);
        }
        owner = CreateWindowExW(0, L"DtmMenuTestOwner", L"Owner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, kCollapse, L"Collapse");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kExpand, L"Expand");
        menu.AppendMenu(MF_STRING | MF_GRAYED, kGrayed, L"Grayed");
        g_commands.clear();
        g_sources.clear();
    }
    void TearDown() override { DestroyWindow(owner); }

    ui::CRobot robot;
    HWND owner = nullptr;
    CMenu menu;
};

TEST_F(MenuTest, ItemsReadBackByPositionAndCommand) {
    EXPECT_EQ(4, menu.GetMenuItemCount());
    EXPECT_EQ(kCollapse, menu.GetMenuItemID(0));
    EXPECT_EQ(0u, menu.GetMenuItemID(1));
    EXPECT_EQ(UINT(-1), menu.GetMenuItemID(4));
    wchar_t text[16] = {};
    EXPECT_EQ(6, menu.GetMenuString(kExpand, text, 16, MF_BYCOMMAND));
    EXPECT_EQ(std::wstring(L"Expand"), text);
    EXPECT_EQ(8, menu.GetMenuString(0, text, 16, MF_BYPOSITION));
    EXPECT_EQ(0, menu.GetMenuString(999, text, 16, MF_BYCOMMAND));

    // A submenu goes with the menu that holds it; a destroyed handle stays dead.
    CMenuHandle sub(::CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 200, L"Inner");
    EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), L"More"));
    EXPECT_EQ(UINT(-1), menu.GetMenuItemID(4));
    HMENU outer = menu.m_hMenu;
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(IsMenu(outer));
    EXPECT_FALSE(sub.IsMenu());
    EXPECT_FALSE(AppendMenuW(outer, MF_STRING, 1, L"Late"));
    EXPECT_EQ(ERROR_INVALID_MENU_HANDLE, GetLastError());
}

TEST_F(MenuTest, AScriptedChoiceArrivesAsACommandAfterTheMenuReturns) {
    robot.ChoosePopupCommand(kExpand);
    ASSERT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 50, 60, owner));
    EXPECT_TRUE(g_commands.empty()); // not while the menu is up
    robot.PumpUntilIdle();
    ASSERT_EQ(1u, g_commands.size());
    EXPECT_EQ(MAKEWPARAM(kExpand, 0), g_commands[0]);
    EXPECT_EQ(0, g_sources[0]);

    struct Case {
        const char* name;
        bool script;
        UINT choice;
    };
    for (Case c : {Case{"no choice", false, 0}, Case{"dismissed", true, 0},
                   Case{"not in the menu", true, 999}, Case{"grayed", true, kGrayed}}) {
        SCOPED_TRACE(c.name);
        g_commands.clear();
        if (c.script)
            robot.ChoosePopupCommand(c.choice);
        EXPECT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 50, 60, owner));
        robot.PumpUntilIdle();
        EXPECT_TRUE(g_commands.empty());
    }

    // The command returned instead of posted; one choice serves one menu.
    robot.ChoosePopupCommand(kCollapse);
    EXPECT_EQ(BOOL(kCollapse), menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 50, 60, owner));
    EXPECT_EQ(0, menu.TrackPopupMenu(TPM_RETURNCMD, 50, 60, owner));
    robot.PumpUntilIdle();
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(MenuTest, APointOnNoMonitorIsMovedIntoTheWorkArea) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    struct Case {
        POINT given;
        LONG shownX;
    };
    for (Case c :
         {Case{{-300, 40}, work.left}, Case{{work.right + 500, 40}, work.right}, Case{{30, 40}, 30}}) {
        SCOPED_TRACE(c.given.x);
        ASSERT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, c.given.x, c.given.y, owner));
        POINT at{};
        HWND shownFor = nullptr;
        ASSERT_TRUE(ui::LastPopupMenu(&at, &shownFor));
        EXPECT_EQ(c.shownX, at.x);
        EXPECT_EQ(c.given.y, at.y);
        EXPECT_EQ(owner, shownFor);
    }
    EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(ERROR_INVALID_MENU_HANDLE, GetLastError());
    EXPECT_FALSE(menu.TrackPopupMenu(0, 0, 0, reinterpret_cast<HWND>(0x4321)));
    EXPECT_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
}

} // namespace
