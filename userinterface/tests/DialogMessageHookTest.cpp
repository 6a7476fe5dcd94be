#include "userinterface/dialogmessagehook.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/IpAddress.h"
#include "platform/ui/TreeView.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

enum : int { IDC_FIRST = 10, IDC_SECOND, IDC_TREE = 20, IDC_APPLY = 30 };

const ui::DialogTemplate kHost{WS_POPUP | WS_VISIBLE, 0, 10, 10, 300, 200, L"Control", 8,
                               L"MS Shell Dlg",       {}};

// A child dialog of the control window that Tab steps into, as the view and the action area are.
ui::DialogTemplate ChildDialog(short x, short y, short cx, short cy, std::vector<ui::DialogItem> items) {
    return ui::DialogTemplate{WS_CHILD | WS_VISIBLE | DS_CONTROL,
                              WS_EX_CONTROLPARENT,
                              x,
                              y,
                              cx,
                              cy,
                              L"",
                              8,
                              L"MS Shell Dlg",
                              std::move(items)};
}

const ui::DialogTemplate kView =
    ChildDialog(100, 0, 200, 150,
                {
                    {WC_STATICW, L"Tag", -1, WS_VISIBLE, 0, 7, 7, 40, 10},
                    {WC_EDITW, L"", IDC_FIRST, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 50, 7, 100, 14},
                    {WC_EDITW, L"", IDC_SECOND, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 50, 27, 100, 14},
                });

// The last tab stop is a control made of windows: the fields of an address.
const ui::DialogTemplate kAddressView =
    ChildDialog(100, 0, 200, 150,
                {
                    {WC_EDITW, L"", IDC_FIRST, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 50, 7, 100, 14},
                    {WC_IPADDRESSW, L"", IDC_SECOND, WS_VISIBLE | WS_TABSTOP, 0, 50, 27, 100, 14},
                });

const ui::DialogTemplate kActionArea =
    ChildDialog(0, 160, 300, 30,
                {
                    {WC_BUTTONW, L"OK", IDOK, WS_VISIBLE | WS_TABSTOP, 0, 130, 7, 50, 14},
                    {WC_BUTTONW, L"Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 185, 7, 50, 14},
                    {WC_BUTTONW, L"Apply", IDC_APPLY, WS_VISIBLE | WS_TABSTOP, 0, 240, 7, 50, 14},
                });

std::vector<std::pair<HWND, int>> g_commands;

INT_PTR CommandRecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        g_commands.emplace_back(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// A user control's windows as its container shows them: a navigation tree, a view with two
// edits and an action area with OK, Cancel and Apply, registered in slots 0, 1 and 2.
struct CTestFrame {
    explicit CTestFrame(const ui::DialogTemplate& viewTemplate = kView) {
        HINSTANCE module = win32::ThisModule();
        host = ui::CreateDialogFromTemplate(module, kHost, nullptr, &CommandRecordingProc, 0);
        tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 150, 240, host,
                               reinterpret_cast<HMENU>(IDC_TREE), nullptr, nullptr);
        view = ui::CreateDialogFromTemplate(module, viewTemplate, host, &CommandRecordingProc, 0);
        actionArea = ui::CreateDialogFromTemplate(module, kActionArea, host, &CommandRecordingProc, 0);
    }
    ~CTestFrame() {
        for (int slot : {0, 1, 2})
            hook.Unregister(slot);
        DestroyWindow(host);
    }
    void RegisterAll() {
        EXPECT_TRUE(hook.Register(0, tree));
        EXPECT_TRUE(hook.Register(1, view));
        EXPECT_TRUE(hook.Register(2, actionArea));
    }
    HWND First() const { return GetDlgItem(view, IDC_FIRST); }
    HWND Second() const { return GetDlgItem(view, IDC_SECOND); }
    HWND Ok() const { return GetDlgItem(actionArea, IDOK); }
    HWND Apply() const { return GetDlgItem(actionArea, IDC_APPLY); }

    CDialogMessageHook hook;
    HWND host = nullptr;
    HWND tree = nullptr;
    HWND view = nullptr;
    HWND actionArea = nullptr;
};

enum class Keys { Tab, ShiftTab, CtrlTab };

// The container's message loop does no dialog handling of its own.
class DialogMessageHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        frame = std::make_unique<CTestFrame>();
        ASSERT_TRUE(frame->host && frame->tree && frame->view && frame->actionArea);
        robot.PumpUntilIdle();
    }
    void TearDown() override {
        frame.reset();
        robot.PumpUntilIdle();
        EXPECT_FALSE(CDialogMessageHook::IsInstalled());
    }
    // The focus after the keys, pressed on the given window.
    HWND FocusAfter(HWND from, Keys keys) {
        SetFocus(from);
        robot.PumpUntilIdle();
        if (keys == Keys::CtrlTab) {
            HWND top = GetAncestor(from, GA_ROOT);
            for (auto [kind, vk] : {std::pair{ui::InputEvent::Kind::KeyDown, VK_CONTROL},
                                    {ui::InputEvent::Kind::KeyDown, VK_TAB},
                                    {ui::InputEvent::Kind::KeyUp, VK_TAB},
                                    {ui::InputEvent::Kind::KeyUp, VK_CONTROL}}) {
                ui::InputEvent e;
                e.kind = kind;
                e.virtualKey = static_cast<WORD>(vk);
                ui::PostInput(top, e);
            }
        } else {
            robot.Press(from, VK_TAB, keys == Keys::ShiftTab);
        }
        robot.PumpUntilIdle();
        return GetFocus();
    }

    ui::CRobot robot;
    std::unique_ptr<CTestFrame> frame;
};

TEST_F(DialogMessageHookTest, TabLeavesAWindowsLastTabStopForTheNextRegisteredWindow) {
    frame->RegisterAll();
    CTestFrame& f = *frame;
    struct Case {
        const char* name;
        HWND from;
        Keys keys;
        HWND to;
    } cases[] = {
        {"tree to the view's first", f.tree, Keys::Tab, f.First()},
        {"inside the view", f.First(), Keys::Tab, f.Second()},
        {"view's last to the action area's first", f.Second(), Keys::Tab, f.Ok()},
        {"action area's last to the tree", f.Apply(), Keys::Tab, f.tree},
        {"back from the view's first to the tree", f.First(), Keys::ShiftTab, f.tree},
        {"back from the tree to the action area's last", f.tree, Keys::ShiftTab, f.Apply()},
        {"back from the action area's first to the view's last", f.Ok(), Keys::ShiftTab, f.Second()},
        {"Ctrl+Tab stays inside the view", f.Second(), Keys::CtrlTab, f.First()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.to, FocusAfter(c.from, c.keys));
    }
    // The other dialog keys work inside the registered windows too.
    SetFocus(f.First());
    g_commands.clear();
    robot.Press(f.First(), VK_RETURN);
    robot.PumpUntilIdle();
    EXPECT_EQ((std::vector<std::pair<HWND, int>>{{f.view, IDOK}}), g_commands);
}

TEST_F(DialogMessageHookTest, AControlOfSeveralWindowsIsLeftFromAnyOfThem) {
    frame = std::make_unique<CTestFrame>(kAddressView);
    frame->RegisterAll();
    CTestFrame& f = *frame;
    HWND field = GetWindow(f.Second(), GW_CHILD);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(f.Ok(), FocusAfter(field, Keys::Tab));
}

TEST_F(DialogMessageHookTest, AnActionAreaThatCannotTakeTheFocusIsSkipped) {
    frame->RegisterAll();
    CTestFrame& f = *frame;
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "every button disabled");
        if (hidden) {
            ShowWindow(f.actionArea, SW_HIDE);
        } else {
            ShowWindow(f.actionArea, SW_SHOW);
            for (int id : {int(IDOK), int(IDCANCEL), int(IDC_APPLY)})
                EnableWindow(GetDlgItem(f.actionArea, id), FALSE);
        }
        EXPECT_EQ(f.tree, FocusAfter(f.Second(), Keys::Tab));
        EXPECT_EQ(f.Second(), FocusAfter(f.tree, Keys::ShiftTab));
    }
}

TEST_F(DialogMessageHookTest, ASingleRegisteredWindowCyclesToItsOwnFirstTabStop) {
    CTestFrame& f = *frame;
    ASSERT_TRUE(f.hook.Register(1, f.view));
    EXPECT_EQ(f.First(), FocusAfter(f.Second(), Keys::Tab));
    EXPECT_EQ(f.Second(), FocusAfter(f.First(), Keys::ShiftTab));
    // Unregistered windows get no dialog handling from the hook.
    EXPECT_EQ(f.Apply(), FocusAfter(f.Apply(), Keys::Tab));
}

TEST_F(DialogMessageHookTest, TheHookComesAndGoesWithTheRegistrations) {
    CTestFrame& f = *frame;
    EXPECT_FALSE(f.hook.Register(5, f.view));
    EXPECT_FALSE(f.hook.Register(-1, f.view));
    EXPECT_FALSE(CDialogMessageHook::IsInstalled());
    f.hook.Unregister(1); // nothing registered: nothing happens

    ASSERT_TRUE(f.hook.Register(1, f.view));
    EXPECT_TRUE(CDialogMessageHook::IsInstalled());
    f.hook.Unregister(5);
    EXPECT_TRUE(CDialogMessageHook::IsInstalled());
    f.hook.Unregister(1);
    EXPECT_FALSE(CDialogMessageHook::IsInstalled());
    EXPECT_EQ(f.Second(), FocusAfter(f.Second(), Keys::Tab));

    // Registering again installs it again.
    ASSERT_TRUE(f.hook.Register(1, f.view));
    EXPECT_EQ(f.First(), FocusAfter(f.Second(), Keys::Tab));

    // Windows that are gone do not keep it.
    HWND gone = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD, 0, 0, 1, 1, f.host, nullptr, nullptr, nullptr);
    ASSERT_TRUE(f.hook.Register(3, gone));
    DestroyWindow(gone);
    f.hook.Unregister(1);
    EXPECT_FALSE(CDialogMessageHook::IsInstalled());

    // Nor does an owner that goes away with windows still registered.
    {
        CDialogMessageHook forgetful;
        ASSERT_TRUE(forgetful.Register(1, f.view));
    }
    EXPECT_FALSE(CDialogMessageHook::IsInstalled());
    EXPECT_EQ(f.Second(), FocusAfter(f.Second(), Keys::Tab));
}

TEST_F(DialogMessageHookTest, TwoControlsOfOneThreadEachCycleThroughTheirOwnWindows) {
    frame->RegisterAll();
    auto second = std::make_unique<CTestFrame>();
    second->RegisterAll();
    robot.PumpUntilIdle();
    EXPECT_EQ(second->tree, FocusAfter(second->Apply(), Keys::Tab));
    EXPECT_EQ(frame->tree, FocusAfter(frame->Apply(), Keys::Tab));
    EXPECT_EQ(second->Ok(), FocusAfter(second->Second(), Keys::Tab));

    // The first control going leaves the second's keyboard handling as it was.
    frame.reset();
    robot.PumpUntilIdle();
    EXPECT_TRUE(CDialogMessageHook::IsInstalled());
    EXPECT_EQ(second->First(), FocusAfter(second->tree, Keys::Tab));
    EXPECT_EQ(second->Apply(), FocusAfter(second->tree, Keys::ShiftTab));
    second.reset();
    EXPECT_FALSE(CDialogMessageHook::IsInstalled());
}

} // namespace
