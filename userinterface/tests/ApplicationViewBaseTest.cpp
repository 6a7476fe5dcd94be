#include "userinterface/applicationviewbase.h"

#include "userinterface/genericapplicationview.h"
#include "userinterface/layoutmanagerfactory.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/TempFolder.h"
#include "userinterface/tests/ViewTestControl.h"

#include "platform/ui/Input.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

using uitest::CViewTestControl;

HWND ToolTipOf(HWND view) {
    struct Search {
        HWND owner;
        HWND found;
    } search{view, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            wchar_t name[64] = L"";
            GetClassNameW(window, name, 64);
            const HWND owner = GetWindow(window, GW_OWNER);
            if (std::wstring(name) == TOOLTIPS_CLASSW &&
                (owner == s->owner || owner == GetAncestor(s->owner, GA_ROOT)))
                s->found = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class ApplicationViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view.Create(host));
        view.SetViewId(12);
        view.SetController(&controller);
    }
    CViewTestControl* Add(int id, const std::wstring& tag, RECT rect = {0, 0, 60, 20}) {
        auto* control = new CViewTestControl(&view, id, tag, rect);
        control->CreateControl();
        EXPECT_TRUE(view.AddControl(control));
        return control;
    }

    uitest::CViewHost host;
    uitest::CRecordingController controller;
    CGenericApplicationView view;
    ui::CRobot robot;
};

TEST_F(ApplicationViewTest, TheValueRequestListsTheTagsInIdOrder) {
    EXPECT_EQ(L"<ListOfControls id=\"12\"/>", view.GetControlList());
    Add(5, L"T5");
    Add(2, L"T2");
    Add(9, L"T9");
    EXPECT_EQ(L"<ListOfControls id=\"12\"><Control tag=\"T2\"/><Control tag=\"T5\"/><Control tag=\"T9\"/>"
              L"</ListOfControls>",
              view.GetControlList());
}

TEST_F(ApplicationViewTest, ViewDataReachesOnlyTheControlsItHasDataFor) {
    CViewTestControl* a = Add(1, L"A");
    CViewTestControl* b = Add(2, L"B");
    CViewTestControl* quoted = Add(3, L"x' or @tag='A");
    EXPECT_EQ(12, a->contextValue);

    view.SetViewData(L"<ViewData><ControlData tag='A' value='1'/><ControlData tag='A' value='2'/>"
                     L"<ControlData tag=\"x' or @tag='A\" value='3'/></ViewData>");
    EXPECT_EQ(std::vector<std::wstring>{L"1"}, a->data);
    EXPECT_TRUE(b->data.empty());
    // The tag is never read as a query: it selects neither A's data nor its own.
    EXPECT_TRUE(quoted->data.empty());

    // Malformed data changes nothing.
    view.SetViewData(L"<ViewData><ControlData tag='B' value='4'/>");
    view.SetViewData(L"");
    EXPECT_TRUE(b->data.empty());
    view.SetViewData(L"<ControlData tag='B' value='5'/>");
    EXPECT_EQ(std::vector<std::wstring>{L"5"}, b->data);
}

TEST_F(ApplicationViewTest, TheViewStateIsTheWorstControlStateAndTheControllerHearsOfChangesOnly) {
    CViewTestControl* a = Add(1, L"A");
    CViewTestControl* b = Add(2, L"B");
    struct Step {
        int a, b, viewState;
        bool told;
    };
    const std::vector<Step> steps{
        {0, 0, 0, false}, {1, 3, 1, true}, {1, 0, 3, true}, {1, 0, 3, false},
        {2, 0, 2, true},  {4, 3, 4, true}, {0, 0, 0, true},
    };
    for (const Step& step : steps) {
        a->state = step.a;
        b->state = step.b;
        controller.calls.clear();
        view.UpdateViewState(1);
        EXPECT_EQ(step.viewState, view.GetViewState()) << step.a << " " << step.b;
        EXPECT_EQ(step.told ? 1u : 0u, controller.Calls(L"OnViewStateChanged 12").size()) << step.a << step.b;
    }
}

TEST_F(ApplicationViewTest, AControlOfAUsedIdIsNeitherAddedNorLaidOut) {
    view.SetLayoutManager(
        CLayoutManagerFactory::GetInstance().CreateLayoutManager(L"SingleColumnLayout", &view, false));
    CViewTestControl* first = Add(4, L"First");
    CViewTestControl second(&view, 4, L"Second", RECT{300, 300, 360, 320});
    second.CreateControl();
    EXPECT_FALSE(view.AddControl(&second));
    EXPECT_FALSE(view.AddControl(nullptr));
    view.GetLayoutManager()->DoLayout();
    EXPECT_EQ(22, first->GetPosition().x);
    EXPECT_EQ(300, second.GetPosition().x);
    EXPECT_EQ(-1, second.contextValue);
    EXPECT_EQ(L"<ListOfControls id=\"12\"><Control tag=\"First\"/></ListOfControls>", view.GetControlList());
}

TEST_F(ApplicationViewTest, ALayoutScrollsBackToTheTopOfItsContent) {
    view.SetLayoutManager(
        CLayoutManagerFactory::GetInstance().CreateLayoutManager(L"DummyLayout", &view, false));
    CViewTestControl* deep = Add(1, L"Deep", RECT{10, 500, 70, 520});
    view.GetLayoutManager()->DoLayout();
    EXPECT_EQ(70, view.m_sizeAll.cx);
    EXPECT_EQ(520, view.m_sizeAll.cy);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    ASSERT_GT(view.m_ptOffset.y, 0);
    EXPECT_EQ(500 - view.m_ptOffset.y, deep->GetPosition().y);
    view.GetLayoutManager()->DoLayout();
    EXPECT_EQ(0, view.m_ptOffset.y);
    EXPECT_EQ(500, deep->GetPosition().y);
}

TEST_F(ApplicationViewTest, UserLevelChangesReachEveryControl) {
    CViewTestControl* a = Add(1, L"A");
    CViewTestControl* b = Add(2, L"B");
    view.OnUserLevelChanged();
    EXPECT_EQ(1, a->enabledUpdates);
    EXPECT_EQ(1, b->enabledUpdates);
}

TEST_F(ApplicationViewTest, F1AsksTheControllerForHelpWithTheViewIdAndTheContextOfTheMessage) {
    view.ShowWindow(SW_SHOW);
    SetWindowContextHelpId(view, 4711);
    ::SetFocus(view);
    robot.Press(view, VK_F1);
    robot.PumpUntilIdle();
    EXPECT_EQ(std::vector<std::wstring>{L"OnHelpRequest 12 4711"}, controller.Calls(L"OnHelpRequest"));
}

TEST_F(ApplicationViewTest, AReflectedNotificationReachesTheControl) {
    view.ShowWindow(SW_SHOW);
    CViewTestControl* button = Add(7, L"Button");
    robot.Click(*button);
    robot.PumpUntilIdle();
    EXPECT_EQ(1, button->reflectedCommands);
}

TEST_F(ApplicationViewTest, ToolsAreReplacedAndRemovedPerChild) {
    CViewTestControl* a = Add(1, L"A");
    CToolTipCtrl tip(ToolTipOf(view));
    ASSERT_TRUE(tip.IsWindow());
    view.SetToolTip(*a, L"first");
    view.SetToolTip(*a, L"second");
    EXPECT_EQ(1, tip.GetToolCount());
    view.SetToolTip(nullptr, L"none");
    view.RemoveToolTip(*a);
    EXPECT_EQ(0, tip.GetToolCount());
}

// The view's tooltip over its controls, driven by the pointer on the manual clock.
class ViewToolTipTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CToolTipManager::Install()); }
    void TearDown() override { CToolTipManager::Uninstall(); }

    // The text the view's tooltip shows when the pointer rests on the window, empty when none.
    std::wstring Rest(HWND view, HWND window) {
        win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
        RECT r{};
        GetWindowRect(window, &r);
        ui::InputEvent e;
        e.point = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(host, &e.point);
        ui::PostInput(host, e);
        robot.PumpUntilIdle();
        CToolTipCtrl tip(ToolTipOf(view));
        clock.Advance(tip.GetDelayTime(TTDT_INITIAL) + 10);
        robot.PumpUntilIdle();
        wchar_t text[64] = L"";
        if (tip.IsWindowVisible())
            tip.GetWindowText(text, 64);
        // Away again, so the next rest starts afresh.
        e.point = POINT{590, 390};
        ui::PostInput(host, e);
        tip.Pop();
        robot.PumpUntilIdle();
        return text;
    }

    uitest::CViewHost host;
    ui::CRobot robot;
};

TEST_F(ViewToolTipTest, TipsShowWhileTheViewIsActivated) {
    CGenericApplicationView view;
    ASSERT_TRUE(view.Create(host));
    view.ShowWindow(SW_SHOW);
    auto* control = new CViewTestControl(&view, 1, L"A");
    control->CreateControl();
    view.AddControl(control);
    view.SetToolTip(*control, L"The tag");
    EXPECT_EQ(L"", Rest(view, *control));
    view.Activate();
    view.Activate();
    EXPECT_EQ(L"The tag", Rest(view, *control));
    view.Deactivate();
    EXPECT_FALSE(view.IsActivated());
    EXPECT_EQ(L"", Rest(view, *control));
    view.Deactivate();
}

TEST_F(ViewToolTipTest, AViewDestroyedWhileActivatedLeavesNoTooltipBehind) {
    // The next view at the same address, as the controller's allocations may give it.
    alignas(CGenericApplicationView) unsigned char storage[sizeof(CGenericApplicationView)];
    for (const wchar_t* text : {L"old", L"new"}) {
        auto* view = new (storage) CGenericApplicationView;
        ASSERT_TRUE(view->Create(host));
        view->ShowWindow(SW_SHOW);
        auto* control = new CViewTestControl(view, 1, L"A");
        control->CreateControl();
        view->AddControl(control);
        view->SetToolTip(*control, text);
        view->Activate();
        EXPECT_EQ(text, Rest(*view, *control));
        view->~CGenericApplicationView();
    }
}

// Balloons belong to the browser version from 5 on.
TEST(ApplicationViewStyleTest, TheTipIsABalloonWithTheBrowserOfTheMachine) {
    uitest::CTempFolder folder;
    ::setenv("DTM_REGISTRY_DIR", folder.Path().c_str(), 1);
    win32::ReloadRegistryForTest();
    struct Case {
        const wchar_t* version;
        bool balloon;
    };
    for (const Case& c :
         std::vector<Case>{{nullptr, false}, {L"6.0.2900", true}, {L"4.72", false}, {L"x.1", false}}) {
        if (c.version) {
            HKEY key = nullptr;
            ASSERT_EQ(ERROR_SUCCESS,
                      RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", 0,
                                      nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
            const std::wstring value = c.version;
            RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
        uitest::CViewHost host;
        CGenericApplicationView view;
        ASSERT_TRUE(view.Create(host));
        const HWND tip = ToolTipOf(view);
        ASSERT_TRUE(tip);
        EXPECT_EQ(c.balloon, (GetWindowLongW(tip, GWL_STYLE) & TTS_BALLOON) != 0)
            << (c.version ? c.version : L"-");
    }
    ::unsetenv("DTM_REGISTRY_DIR");
    win32::ReloadRegistryForTest();
}

} // namespace
