#include "userinterface/uicontroller.h"

#include "userinterface/dialogmessagehook.h"
#include "userinterface/fdtsplitterwindow.h"
#include "userinterface/testsupport/framedoubles.h"

#include "platform/com/ComUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;
using uitest::CallLog;
using uitest::CRecordingView;

namespace {

// A controller wired to a splitter in a top-level window, the five area doubles and an edit model
// that creates the views 1 to 5 when asked for them.
class UIControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_parent = uitest::MakePlainWindow(nullptr);
        RECT r{0, 0, 400, 200};
        ASSERT_TRUE(m_splitter.Create(m_parent, r));
        m_actionArea.m_hWnd = uitest::MakePlainWindow(m_parent);
        m_controller.SetDialogMessageHook(&m_hook);
        m_controller.SetFrameWindow(&m_splitter);
        m_controller.SetActionArea(&m_actionArea);
        m_controller.SetIdentificationArea(&m_identificationArea);
        m_controller.SetStatusArea(&m_statusArea);
        m_controller.SetToolbarArea(&m_toolbarArea);
        m_controller.SetNavigationArea(&m_navigationArea);
        m_controller.SetEditModel(&m_editModel);
        m_editModel.onEvent = [this](CUIEventBase* event) {
            if (auto* request = dynamic_cast<CViewRequestEvent*>(event); request && request->GetViewId() <= 5)
                m_controller.RegisterView(request->GetViewId(), MakeView(request->GetViewId()));
            return true;
        };
    }
    void TearDown() override {
        m_controller.Release();
        ::DestroyWindow(m_parent);
    }

    CRecordingView* MakeView(int id) { return new CRecordingView(m_log, id, m_splitter.m_hWnd); }
    HWND WindowOf(int id) { return m_controller.GetView(id)->GetWindow(); }
    // The log from here on.
    void Clear() { m_log.clear(); }
    bool SizePosted() {
        MSG msg{};
        return ::PeekMessageW(&msg, m_parent, WM_SIZE, WM_SIZE, PM_REMOVE) != FALSE;
    }

    CallLog m_log;
    HWND m_parent = nullptr;
    CFdtSplitterWindow m_splitter;
    uitest::CActionAreaDouble m_actionArea{m_log};
    uitest::CIdentificationAreaDouble m_identificationArea{m_log};
    uitest::CStatusAreaDouble m_statusArea{m_log};
    uitest::CToolbarAreaDouble m_toolbarArea{m_log};
    uitest::CNavigationAreaDouble m_navigationArea{m_log};
    CDialogMessageHook m_hook;
    CUIController m_controller;
    uitest::CEditModelDouble m_editModel{m_log, &m_controller};
};

TEST_F(UIControllerTest, ActivatingAnUnknownIdAsksTheEditModelThenShowsActivatesAndTellsOnce) {
    m_controller.ActivateView(2);
    EXPECT_THAT(m_log, ElementsAre(L"edit model event 4", L"view 2 activated", L"edit model event 9 busy"));
    EXPECT_EQ(m_controller.GetActiveViewId(), 2);
    EXPECT_EQ(m_splitter.GetSplitterPane(SPLIT_PANE_RIGHT), WindowOf(2));
    EXPECT_NE(::GetWindowLongW(WindowOf(2), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_FALSE(m_controller.IsBusy());

    Clear();
    m_controller.ActivateView(2);
    EXPECT_THAT(m_log, ElementsAre(L"view 2 deactivated", L"view 2 activated", L"edit model event 9 busy"))
        << "the shown view is shown again";

    Clear();
    m_controller.ActivateView(3);
    EXPECT_THAT(m_log, ElementsAre(L"edit model event 4", L"view 2 deactivated", L"view 3 activated",
                                   L"edit model event 9 busy"));
    EXPECT_EQ(::GetWindowLongW(WindowOf(2), GWL_STYLE) & WS_VISIBLE, 0) << "the view before is hidden";
}

TEST_F(UIControllerTest, TheShownViewHasDialogKeysUntilRelease) {
    ASSERT_FALSE(CDialogMessageHook::IsInstalled());
    m_controller.ActivateView(2);
    EXPECT_TRUE(CDialogMessageHook::IsInstalled());
    m_controller.Release();
    EXPECT_FALSE(CDialogMessageHook::IsInstalled());
}

TEST_F(UIControllerTest, AnIdNobodyCreatesChangesNothingAndFiresNothing) {
    m_controller.ActivateView(2);
    Clear();
    m_controller.ActivateView(9);
    EXPECT_THAT(m_log, ElementsAre(L"edit model event 4"));
    EXPECT_EQ(m_controller.GetActiveViewId(), 2);
    EXPECT_EQ(m_splitter.GetSplitterPane(SPLIT_PANE_RIGHT), WindowOf(2));

    CUIController unwired;
    unwired.SetEditModel(&m_editModel);
    Clear();
    unwired.ActivateView(2);
    EXPECT_THAT(m_log, IsEmpty()) << "without a frame nothing is asked";
    EXPECT_EQ(unwired.GetActiveViewId(), -1);
}

TEST_F(UIControllerTest, RegistryRefusesUsedIdsAndDestroysWhatItRemoves) {
    CRecordingView* first = MakeView(7);
    CRecordingView rejected(m_log, 7, m_splitter.m_hWnd);
    EXPECT_TRUE(m_controller.RegisterView(7, first));
    EXPECT_FALSE(m_controller.RegisterView(7, &rejected)) << "the caller keeps the rejected view";
    EXPECT_FALSE(m_controller.RegisterView(8, nullptr));
    EXPECT_EQ(m_controller.GetView(7), first);
    EXPECT_EQ(m_controller.GetView(8), nullptr);

    HWND window = first->GetWindow();
    m_controller.RemoveView(7);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(m_controller.GetView(7), nullptr);

    CRecordingView* registered = MakeView(4);
    m_controller.RegisterView(4, registered);
    m_controller.DestroyView(registered);
    EXPECT_EQ(m_controller.GetView(4), nullptr) << "no entry outlives its view";

    m_controller.RegisterView(1, MakeView(1));
    m_controller.RegisterView(2, MakeView(2));
    Clear();
    m_controller.RemoveView(3);
    m_controller.RemoveAllViews();
    EXPECT_THAT(m_log, ElementsAre(L"view 1 deleted", L"view 2 deleted"));
}

TEST_F(UIControllerTest, FindViewByWindowTakesTheHighestIdOfThoseSharingIt) {
    auto* low = MakeView(1);
    auto* high = MakeView(6);
    m_controller.RegisterView(1, low);
    m_controller.RegisterView(6, high);
    m_controller.RegisterView(3, MakeView(3));
    EXPECT_EQ(m_controller.FindViewByWindow(low->GetWindow()), low);
    EXPECT_EQ(m_controller.FindViewByWindow(m_parent), nullptr);
}

TEST_F(UIControllerTest, ReleaseGoesOnPastAViewThatThrowsAndDropsTheWiring) {
    m_controller.ActivateView(1);
    m_controller.ActivateView(2);
    m_controller.ActivateView(3);
    static_cast<CRecordingView*>(m_controller.GetView(2))->m_throwOnDeactivate = true;
    m_controller.ActivateView(2); // leaves 2 activated as the shown view
    HWND third = WindowOf(3);
    Clear();
    m_controller.Release();
    EXPECT_THAT(m_log,
                ElementsAre(L"view 1 deleted", L"view 2 deactivated", L"view 2 deleted", L"view 3 deleted"));
    EXPECT_FALSE(::IsWindow(third));
    EXPECT_EQ(m_controller.GetActionArea(), nullptr);
    EXPECT_EQ(m_controller.GetStatusArea(), nullptr);
    EXPECT_EQ(m_controller.GetApplicationAreaWindow(), nullptr);
    CActionEventImpl action(100);
    EXPECT_FALSE(m_controller.FireEvent(&action)) << "no edit model any more";
}

TEST_F(UIControllerTest, NotificationsReachAreasEditModelAndTheShownViewInOrder) {
    m_controller.RegisterView(1, MakeView(1));
    m_controller.RegisterView(4, MakeView(4));
    m_controller.OnUpdateUI(110, L"7");
    EXPECT_THAT(m_log, ElementsAre(L"action 110 7", L"edit model 110 7", L"identification 110 7",
                                   L"status 110 7", L"toolbar 110 7"))
        << "before the first activation no view";

    m_controller.ActivateView(4);
    Clear();
    m_controller.OnUpdateUI(100, L"3");
    EXPECT_EQ(m_log.back(), L"view 4 100 3");
    EXPECT_EQ(m_log.size(), 6u);

    m_controller.SetNotifyAllViews(true);
    Clear();
    m_controller.OnUpdateUI(130, L"");
    EXPECT_THAT(std::vector<std::wstring>(m_log.begin() + 5, m_log.end()),
                ElementsAre(L"view 1 130 ", L"view 4 130 "));
}

TEST_F(UIControllerTest, InformationDocumentSetsPrivateDialogFlagAndUserLevelFirst) {
    m_controller.RegisterView(1, MakeView(1));
    m_controller.SetPrivateDialogEnabled(true);
    struct Case {
        std::wstring document;
        bool privateDialog;
        std::vector<std::wstring> userLevelCalls;
    } cases[] = {
        {L"<DTMInfo isPrivateDialogEnabled='0' userLevel='maintenance'/>", false, {L"view 1 user level"}},
        {L"<DTMInfo userLevel='maintenance'/>", false, {}},
        {L"<DTMInfo isPrivateDialogEnabled='1' userLevel=''/>", true, {}},
        {L"<a><DTMInfo isPrivateDialogEnabled='0' userLevel='Maintenance'/></a>",
         false,
         {L"view 1 user level"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.document.begin(), c.document.end()));
        Clear();
        m_controller.OnUpdateUI(1, c.document);
        EXPECT_EQ(m_controller.IsPrivateDialogEnabled(), c.privateDialog);
        std::vector<std::wstring> expected = c.userLevelCalls;
        expected.push_back(L"action 1 " + c.document);
        EXPECT_EQ(std::vector<std::wstring>(m_log.begin(), m_log.begin() + expected.size()), expected);
    }
    EXPECT_EQ(m_controller.GetUserLevel(), L"Maintenance");

    Clear();
    EXPECT_THROW(m_controller.OnUpdateUI(1, L"<DTMInfo userLevel='observer'"), _com_error);
    EXPECT_THAT(m_log, IsEmpty());
    EXPECT_EQ(m_controller.GetUserLevel(), L"Maintenance");
}

TEST_F(UIControllerTest, FireEventIsBusyOnlyWhileItRunsAlsoWhenTheHandlerThrows) {
    m_editModel.onEvent = [](CUIEventBase*) -> bool { throw std::runtime_error("handler"); };
    CActionEventImpl action(100);
    EXPECT_THROW(m_controller.FireEvent(&action), std::runtime_error);
    EXPECT_THAT(m_log, ElementsAre(L"edit model event 3 busy"));
    EXPECT_FALSE(m_controller.IsBusy());

    m_editModel.onEvent = [](CUIEventBase*) { return false; };
    EXPECT_FALSE(m_controller.FireEvent(&action)) << "the edit model's answer";
}

TEST_F(UIControllerTest, HidingAreasSetsTheirFlagsAndLaysTheFrameOutAgain) {
    ::ShowWindow(m_actionArea.m_hWnd, SW_SHOW);
    SizePosted();
    m_controller.HideActionArea(true);
    EXPECT_FALSE(m_actionArea.m_visible);
    EXPECT_EQ(::GetWindowLongW(m_actionArea.m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_TRUE(SizePosted());
    m_controller.HideActionArea(false);
    EXPECT_TRUE(m_actionArea.m_visible);
    EXPECT_NE(::GetWindowLongW(m_actionArea.m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_TRUE(SizePosted());

    m_controller.HideToolbarArea(true);
    EXPECT_FALSE(m_toolbarArea.m_visible);
    EXPECT_TRUE(SizePosted());
}

TEST_F(UIControllerTest, NavigationAreaHidesOnlyOnceThereIsAnEditModel) {
    m_controller.SetEditModel(nullptr);
    m_controller.HideNavigationArea(true);
    EXPECT_FALSE(m_controller.IsNavigationAreaHidden());
    m_controller.SetEditModel(&m_editModel);
    m_controller.HideNavigationArea(true);
    EXPECT_TRUE(m_controller.IsNavigationAreaHidden());
    m_controller.HideNavigationArea(false);
    EXPECT_FALSE(m_controller.IsNavigationAreaHidden());
}

TEST_F(UIControllerTest, ViewStateHelpAndEditingGoToTheEditModel) {
    m_controller.OnViewStateChanged(3);
    m_controller.OnHelpRequest(-1, 42);
    EXPECT_THAT(m_log, ElementsAre(L"navigation state 3", L"edit model state 3", L"edit model help -1 42"));
    EXPECT_FALSE(m_controller.IsEditingAllowed()) << "the edit model's answer";
    m_controller.SetEditModel(nullptr);
    EXPECT_TRUE(m_controller.IsEditingAllowed());
}

} // namespace
