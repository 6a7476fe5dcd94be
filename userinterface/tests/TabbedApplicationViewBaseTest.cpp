#include "userinterface/tabbedapplicationviewbase.h"

#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/ViewTestControl.h"

#include "platform/ui/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using uitest::CViewTestControl;

// Keeps the view id of every view activation it is told of.
class CActivationController : public uitest::CRecordingController {
public:
    bool FireEvent(CUIEventBase* event) override {
        if (auto* activated = dynamic_cast<CViewActivatedEvent*>(event))
            activatedViews.push_back(activated->GetViewId());
        return CRecordingController::FireEvent(event);
    }
    std::vector<int> activatedViews;
};

bool Shown(HWND window) {
    return IsWindowVisible(window) && IsWindowEnabled(window);
}

bool Hidden(HWND window) {
    return !IsWindowVisible(window) && !IsWindowEnabled(window);
}

class TabbedViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tabbed.Create(host));
        tabbed.SetViewId(30);
        tabbed.SetController(&controller);
        tabbed.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    void AddPages(int count) {
        for (int i = 0; i < count; ++i) {
            auto* page = new CGenericTabbedPage;
            ASSERT_TRUE(page->Create(tabbed));
            page->SetViewId(31 + i);
            page->SetController(&controller);
            auto* control = new CViewTestControl(page, 1, L"P" + std::to_wstring(i + 1));
            control->CreateControl();
            page->AddControl(control);
            pages.push_back(page);
            controls.push_back(control);
            tabbed.AddPage(L"Page " + std::to_wstring(i + 1), page);
        }
    }

    uitest::CViewHost host;
    CActivationController controller;
    CGenericTabbedApplicationView tabbed;
    std::vector<CGenericTabbedPage*> pages;
    std::vector<CViewTestControl*> controls;
    ui::CRobot robot;
};

TEST_F(TabbedViewTest, ATabShowsItsPageAndTellsWhichPageTheUserSees) {
    AddPages(3);
    EXPECT_EQ(0, tabbed.GetTabs().GetCurSel());
    EXPECT_TRUE(Shown(*pages[0]));
    EXPECT_TRUE(Hidden(*pages[1]));
    EXPECT_TRUE(Hidden(*pages[2]));

    tabbed.Activate();
    EXPECT_TRUE(pages[0]->IsActivated());
    EXPECT_EQ(std::vector<int>{31}, controller.activatedViews);
    controller.activatedViews.clear();

    ::SetFocus(*controls[0]);
    robot.ClickTab(tabbed.GetTabs(), 1);
    EXPECT_TRUE(Hidden(*pages[0]));
    EXPECT_TRUE(Shown(*pages[1]));
    EXPECT_TRUE(Hidden(*pages[2]));
    EXPECT_EQ(HWND(*controls[1]), ::GetFocus());
    EXPECT_FALSE(pages[0]->IsActivated());
    EXPECT_TRUE(pages[1]->IsActivated());
    EXPECT_EQ(std::vector<int>{32}, controller.activatedViews);

    tabbed.Deactivate();
    EXPECT_FALSE(tabbed.IsActivated());
    EXPECT_FALSE(pages[1]->IsActivated());
}

TEST_F(TabbedViewTest, DataRequestsAndStatesGoThroughTheVisiblePage) {
    AddPages(2);
    robot.ClickTab(tabbed.GetTabs(), 1);
    tabbed.SetViewData(
        L"<ViewData><ControlData tag='P1' value='a'/><ControlData tag='P2' value='b'/></ViewData>");
    EXPECT_TRUE(controls[0]->data.empty());
    EXPECT_EQ(std::vector<std::wstring>{L"b"}, controls[1]->data);
    EXPECT_EQ(L"<ListOfControls id=\"32\"><Control tag=\"P2\"/></ListOfControls>", tabbed.GetControlList());

    controls[0]->state = 3; // not available: view state 1
    controls[1]->state = 1; // modified: view state 3
    pages[0]->UpdateViewState(1);
    pages[1]->UpdateViewState(1);
    EXPECT_EQ(3, tabbed.GetViewState());

    tabbed.OnUserLevelChanged();
    EXPECT_EQ(1, controls[0]->enabledUpdates);
    EXPECT_EQ(1, controls[1]->enabledUpdates);
}

TEST_F(TabbedViewTest, WithoutPagesItAnswersForItselfAndDropsTheRest) {
    EXPECT_EQ(L"<ListOfControls id=\"30\"/>", tabbed.GetControlList());
    EXPECT_EQ(0, tabbed.GetViewState());
    tabbed.SetViewData(L"<ViewData/>");
    tabbed.OnUpdateUI(1, L"");
    tabbed.Activate();
    EXPECT_TRUE(controller.activatedViews.empty());
}

TEST_F(TabbedViewTest, ThePageFillsTheAreaBelowTheTabsLessABorder) {
    AddPages(1);
    tabbed.SetWindowPos(nullptr, 0, 0, 500, 320, SWP_NOZORDER | SWP_NOMOVE);
    RECT strip{};
    tabbed.GetTabs().GetWindowRect(&strip);
    EXPECT_EQ(500, strip.right - strip.left);
    EXPECT_EQ(320, strip.bottom - strip.top);
    RECT item{};
    tabbed.GetTabs().GetItemRect(0, &item);
    RECT page{};
    pages[0]->GetWindowRect(&page);
    EXPECT_EQ(strip.left + 3, page.left);
    EXPECT_EQ(strip.top + (item.bottom - item.top) + 5, page.top);
    EXPECT_EQ(strip.right - 3, page.right);
    EXPECT_EQ(strip.bottom - 3, page.bottom);
}

} // namespace

namespace {

TEST(TabbedControlTest, APageWithoutATabStaysHiddenAndUnselected) {
    uitest::CViewHost host;
    CTabbedControl tabs(nullptr);
    auto* page = new CGenericTabbedPage;
    ASSERT_TRUE(page->Create(host));
    ::ShowWindow(*page, SW_SHOW);
    EXPECT_FALSE(tabs.AddPage(L"Page", page));
    EXPECT_EQ(1, tabs.GetPageCount());
    EXPECT_EQ(nullptr, tabs.GetActivePage());
    EXPECT_EQ(page, tabs.GetPage(0));
    EXPECT_EQ(nullptr, tabs.GetPage(1));
    EXPECT_FALSE(IsWindowVisible(*page));
}

} // namespace
