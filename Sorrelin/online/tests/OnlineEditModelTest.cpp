#include "Sorrelin/online/tests/OnlineFixture.h"

#include "platform/ui/Snapshot.h"

#include <algorithm>

namespace onlinetest {
namespace {

using uitest::DtmInterface;

// Opened with nothing to check: the first view is shown and its reads are queued.
class OnlineViews : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        dtm->SetParameterDescription(online::kDataSetMode, 1001, 0,
                                     L"<ControlData tag='1001' label='Pressure' value='1.25' enabled='1'/>");
        dtm->SetParameterDescription(online::kDataSetMode, 2002, 1,
                                     L"<ControlData tag='2002' label='Tag' value='PT-1' enabled='1'/>");
        ASSERT_EQ(S_OK, Open());
    }
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (const auto& call : dtm->Calls())
            if (call.name != L"GetText" && call.name != L"GetItem" && call.name != L"GetDTMInfo")
                names.push_back(call.Text());
        return names;
    }
    void TypeAndReturn(HWND edit, const std::wstring& text) {
        ::SetFocus(edit);
        container->Robot().Press(edit, VK_END);
        container->Robot().Type(edit, text);
        container->Robot().Press(edit, VK_RETURN);
        Pump();
    }
    std::wstring Request(int viewId) { return Controller().GetView(viewId)->GetControlList(); }
};

TEST_F(OnlineViews, AnActivationCancelsTheLastReadsThenShowsReadsAndAsksForTheViewsActions) {
    dtm->ClearCalls();
    Select(20);
    EXPECT_EQ(
        (std::vector<std::wstring>{L"CancelPreEditAction Sorrelin.KorvanePyrel1Ctrl false",
                                   L"GetViewData 2 " + Request(20), L"ManageEditSession 2 12 " + Request(20),
                                   L"ExecutePreEditAction 2 Sorrelin.KorvanePyrel1Ctrl 2001 false",
                                   L"ExecutePreEditAction 2 Sorrelin.KorvanePyrel1Ctrl 2002 false"}),
        Names());
    // Write-only: editable and not available; readable: disabled until read.
    EXPECT_TRUE(TextControl(20, L"2001")->IsEnabled());
    EXPECT_EQ(CONTROL_STATE_NOT_AVAILABLE, TextControl(20, L"2001")->GetControlState());
    EXPECT_FALSE(TextControl(20, L"2002")->IsEnabled());

    // The read's answer is shown as the DTM describes it.
    Notify(NOTIFY_PARAMETER_VALUE_CHANGED, L"2002");
    EXPECT_TRUE(TextControl(20, L"2002")->IsEnabled());
    EXPECT_EQ(L"PT-1", CFdtControlBase::ReadWindowText(TextControl(20, L"2002")->m_hWnd));
}

TEST_F(OnlineViews, ReadValuesShowInTheProcessView) {
    // Readable with an enabled attribute: disabled until read; without one: as it was.
    EXPECT_FALSE(TextControl(10, L"1001")->IsEnabled());
    EXPECT_TRUE(TextControl(10, L"1002")->IsEnabled());
    for (const LONG id : {NOTIFY_PARAMETER_VALUE_CHANGED, NOTIFY_PARAMETER_CHANGED}) {
        dtm->ClearCalls();
        Notify(id, L"1001");
        EXPECT_EQ((std::vector<std::wstring>{L"GetParameterDescription 2 1001"}), Names());
    }
    EXPECT_EQ(L"1.25", CFdtControlBase::ReadWindowText(TextControl(10, L"1001")->m_hWnd));
    EXPECT_TRUE(TextControl(10, L"1001")->IsEnabled());
    ui::SaveSnapshotForPeople(container->Window(), L"online-process-view");

    // Data that does not load leaves the view as it was.
    dtm->SetParameterDescription(online::kDataSetMode, 1001, 0, L"<ControlData tag='1001' value='9'");
    Notify(NOTIFY_PARAMETER_VALUE_CHANGED, L"1001");
    Notify(NOTIFY_PARAMETER_VALUE_CHANGED, L"not a number");
    EXPECT_EQ(L"1.25", CFdtControlBase::ReadWindowText(TextControl(10, L"1001")->m_hWnd));
    viewData[10] = L"<ViewData><ControlData tag='1001' value='7'";
    Notify(NOTIFY_UPLOAD_RESULT, L"Success");
    EXPECT_EQ(L"1.25", CFdtControlBase::ReadWindowText(TextControl(10, L"1001")->m_hWnd));
}

TEST_F(OnlineViews, TheRefreshingValuesAreReadEveryPeriodWhileTheirViewIsShown) {
    ASSERT_TRUE(Model().GetTimerView()->IsRunning());
    dtm->ClearCalls();
    Advance(9999);
    EXPECT_EQ(0u, dtm->CountOf(L"ExecutePreEditAction"));
    Advance(1);
    EXPECT_EQ((std::vector<std::wstring>{L"ExecutePreEditAction 2 Sorrelin.KorvanePyrel1Ctrl 1001 false"}),
              Names());

    // The setup view refreshes nothing: the timer stops.
    Select(20);
    EXPECT_FALSE(Model().GetTimerView()->IsRunning());
    dtm->ClearCalls();
    Advance(30000);
    EXPECT_EQ(0u, dtm->CountOf(L"ExecutePreEditAction"));

    // A failing read inside a tick is caught.
    Select(10);
    dtm->SetFailing(L"ExecutePreEditAction");
    Advance(10000);
    EXPECT_TRUE(Model().GetTimerView()->IsRunning());
}

TEST_F(OnlineViews, AnAcceptedWriteGoesToTheDeviceAndReloadsTheViewARefusedOneShowsAtTheControl) {
    Select(20);
    Notify(NOTIFY_PARAMETER_VALUE_CHANGED, L"2002");
    HWND edit = TextControl(20, L"2002")->m_hWnd;
    dtm->ClearCalls();
    TypeAndReturn(edit, L"X");
    const std::vector<std::wstring> names = Names();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(L"SetEngineeringValue 2 2002 PT-1X", names[0]);
    EXPECT_EQ(L"ExecutePostEditAction 2 Sorrelin.KorvanePyrel1Ctrl 2002 false", names[1]);
    EXPECT_EQ(L"ManageEditSession 2 13 2002", names[2]);
    EXPECT_EQ(L"GetViewData 2 " + Request(20), names[3]);
    EXPECT_EQ(2u, dtm->CountOf(L"ExecutePreEditAction"));

    dtm->SetWriteAnswer(2002, L"Too long");
    Notify(NOTIFY_PARAMETER_VALUE_CHANGED, L"2002");
    dtm->ClearCalls();
    TypeAndReturn(edit, L"Y");
    EXPECT_EQ((std::vector<std::wstring>{L"SetEngineeringValue 2 2002 PT-1Y"}), Names());
    EXPECT_EQ(CONTROL_STATE_INVALID, TextControl(20, L"2002")->GetControlState());
    EXPECT_EQ(L"Too long", TextControl(20, L"2002")->GetSemanticErrorText());

    // A tag that is no parameter id writes nothing.
    dtm->ClearCalls();
    CTextDataSetEventImpl noId(20, 0, L"descriptor", L"x", true);
    Fire(noId);
    EXPECT_EQ(0u, dtm->CountOf(L"SetEngineeringValue"));
}

TEST_F(OnlineViews, TheDtmStartsAMethodAfterAWriteOrAViewLoad) {
    const std::wstring page =
        L"<MethodPage><UILayoutDescription><ApplicationArea><GenericView viewId='1'>"
        L"<FdtStaticTextControl tag='text'/><FdtButtonControl tag='ok' actionId='7'/></GenericView>"
        L"</ApplicationArea></UILayoutDescription><ControlData tag='text' value='Trim'/>"
        L"<Response clicked=''/></MethodPage>";
    for (const LONG action : {online::kSessionValueWritten, online::kSessionViewShown}) {
        SCOPED_TRACE(action);
        // The first session step after the user's action answers that a method runs.
        dtm->SetAnswer(L"ManageEditSession", true);
        dtm->OnCall([&](const uitest::ScriptedCall& call) {
            if (call.name == L"GetViewData")
                dtm->SetViewData(online::kDataSetMode, kSetupData);
            if (call.name == L"ManageEditSession") {
                EXPECT_EQ(std::to_wstring(action), call.args.at(1));
                dtm->SetAnswer(L"ManageEditSession", false);
            }
        });
        if (action == online::kSessionValueWritten) {
            CGenericSetEventImpl write(20, 0, L"2001", L"AB", true);
            Fire(write);
        } else {
            Select(20);
        }
        Notify(NOTIFY_EDIT_ACTION_PAGE, page);
        EXPECT_EQ(VIEW_METHOD_PAGE, Controller().GetActiveViewId());
        EXPECT_TRUE(Controller().IsNavigationAreaHidden());
        dtm->SetAnswer(L"ManageEditSession", false);
        dtm->OnCall(nullptr);
        Notify(NOTIFY_EDIT_ACTIONS_ENDED);
        EXPECT_NE(VIEW_METHOD_PAGE, Controller().GetActiveViewId());
        EXPECT_FALSE(Controller().IsNavigationAreaHidden());
    }
}

TEST_F(OnlineViews, CloseAsksTheFrameAndWhileAMethodRunsTheUserFirst) {
    CActionEventImpl close(ACTION_CLOSE_ONLINE);
    Fire(close);
    EXPECT_EQ((std::vector<std::wstring>{L"CloseRequest online-1"}), Texts(L"CloseRequest"));
    EXPECT_FALSE(::IsWindowEnabled(CloseButton()));

    // A view button starts a method; "No" keeps the control open and the button disabled.
    dtm->ClearCalls();
    CActionEventImpl method(7);
    method.SetResultData(L"zero_trim");
    Fire(method);
    ASSERT_EQ(1u, dtm->CountOf(L"ExecuteMethod"));
    dtm->SetDialogAnswer(7);
    Fire(close);
    EXPECT_EQ((std::vector<std::wstring>{L"ShowDialog 2 Online A method runs. 4 6"}), Texts(L"ShowDialog"));
    EXPECT_EQ(0u, dtm->CountOf(L"CloseRequest"));
    EXPECT_FALSE(::IsWindowEnabled(CloseButton()));
    VARIANT_BOOL released = VARIANT_TRUE;
    EXPECT_EQ(S_OK, control->PrepareToRelease(&released));
    EXPECT_EQ(VARIANT_FALSE, released);
    EXPECT_EQ(1u, dtm->CountOf(L"ShowMessage"));

    Notify(NOTIFY_METHOD_ENDED);
    EXPECT_TRUE(::IsWindowEnabled(CloseButton()));
    dtm->SetDialogAnswer(6);
    Fire(method);
    Fire(close);
    EXPECT_EQ(1u, dtm->CountOf(L"CloseRequest"));
}

TEST_F(OnlineViews, PrintWaitsForItsMessageOutsideTheButtonsEvent) {
    dtm->ClearCalls();
    CActionEventImpl print(ACTION_PRINT);
    Controller().FireEvent(&print);
    EXPECT_EQ(0u, dtm->CountOf(L"SetItem"));
    EXPECT_EQ(0u, dtm->CountOf(L"GetViewData"));
    Pump();
    EXPECT_EQ((std::vector<std::wstring>{L"SetItem PrintRequest 3"}), Texts(L"SetItem"));
}

TEST_F(OnlineViews, NotificationsFollowTheDtm) {
    // The state decides whether values can be edited.
    Notify(NOTIFY_DTM_INFO, L"<DTMInfo state='GoingOffline'/>");
    EXPECT_FALSE(Model().IsEditingAllowed());
    EXPECT_FALSE(TextControl(10, L"1002")->IsEnabled());
    Notify(NOTIFY_DTM_INFO, L"<DTMInfo state='Online'/>");
    EXPECT_TRUE(Model().IsEditingAllowed());
    EXPECT_TRUE(TextControl(10, L"1002")->IsEnabled());
    Notify(NOTIFY_DTM_INFO, L"<DTMInfo state='Offline'");
    EXPECT_TRUE(Model().IsEditingAllowed());

    // A language change renews the Close button.
    dtm->SetText(L"BUTTON_LABEL_CLOSE", L"Schliessen");
    Notify(NOTIFY_DTM_INFO, L"<DTMInfo languageChanged='1'/>");
    EXPECT_EQ(nullptr, CloseButton());
    EXPECT_NE(nullptr, FindByText(container->ControlWindow(), L"Schliessen"));
    EXPECT_TRUE(IsViewShown(10));

    // The shown view's layout, the whole layout and the transfers' ends.
    dtm->ClearCalls();
    Notify(NOTIFY_VIEW_LAYOUT);
    EXPECT_EQ(1u, dtm->CountOf(L"GetMenuLayoutDescription"));
    EXPECT_EQ(1u, dtm->CountOf(L"GetViewData"));
    EXPECT_TRUE(IsViewShown(10));
    Select(20);
    dtm->ClearCalls();
    Notify(NOTIFY_LAYOUT);
    EXPECT_EQ(1u, dtm->CountOf(L"GetLayoutDescription"));
    EXPECT_TRUE(IsViewShown(20));
    for (const LONG id : {NOTIFY_DOWNLOAD_RESULT, NOTIFY_UPLOAD_RESULT}) {
        dtm->ClearCalls();
        Notify(id, L"Success");
        EXPECT_EQ(1u, dtm->CountOf(L"GetViewData"));
        EXPECT_EQ(2u, dtm->CountOf(L"ExecutePreEditAction"));
    }
    // A failing DTM call inside a notification is caught.
    dtm->SetFailing(L"GetViewData");
    EXPECT_EQ(S_OK, dtm->Notify(NOTIFY_UPLOAD_RESULT, L"Success"));
}

TEST_F(OnlineViews, ReleaseStopsTheTimerAndCancelsTheReadsAndARunningMethod) {
    CActionEventImpl method(7);
    method.SetResultData(L"zero_trim");
    Fire(method);
    dtm->ClearCalls();
    Model().ReleaseDtm();
    EXPECT_FALSE(Model().GetTimerView()->IsRunning());
    EXPECT_EQ(1u, dtm->CountOf(L"CancelMethod"));
    EXPECT_EQ(1u, dtm->CountOf(L"CancelPreEditAction"));
    EXPECT_EQ(0u, dtm->CountOf(L"ManageEditSession"));
}

TEST_F(OnlineViews, AfterTwentyActivationsOnlyTheNewestViewsStay) {
    for (int i = 0; i < 19; ++i)
        Select(i % 2 ? 10 : 20);
    // Twenty activations with the first one: the older views go, the newest stay.
    EXPECT_NE(nullptr, Controller().GetView(10));
    EXPECT_NE(nullptr, Controller().GetView(20));
    EXPECT_NE(nullptr, Controller().GetView(VIEW_ONLINE_PROGRESS));
    Select(20);
    EXPECT_TRUE(IsViewShown(20));
}

} // namespace
} // namespace onlinetest
