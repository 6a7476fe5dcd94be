#include "Calderis/server/tests/OfflineControlFixture.h"

#include "common/NotificationIds.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/InPlaceControl.h"
#include "platform/ui/Snapshot.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

namespace offlinetest {
namespace {

constexpr const wchar_t* kClsidKey = L"CLSID\\{909992DF-CCF3-4253-BA7F-5691F13B9F54}";
constexpr const wchar_t* kAppIdKey = L"AppID\\{E0E5ABF2-A758-45CD-8D4A-E45045A34405}";

TEST_F(OfflineControlTest, RegistersItsControlKeysAndRemovesThemAgain) {
    EXPECT_EQ(L"Calderis.KorvanePyrel1Ctrl Class", uitest::ClassesText(L"Calderis.KorvanePyrel1Ctrl.1"));
    EXPECT_EQ(L"Calderis.KorvanePyrel1Ctrl.1", uitest::ClassesText(L"Calderis.KorvanePyrel1Ctrl\\CurVer"));
    const std::wstring clsid = kClsidKey;
    EXPECT_EQ(L"Apartment", uitest::ClassesText(clsid + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(L"131473", uitest::ClassesText(clsid + L"\\MiscStatus\\1"));
    EXPECT_EQ(L"{E0E5ABF2-A758-45CD-8D4A-E45045A34405}", uitest::ClassesText(clsid, L"AppID"));
    EXPECT_EQ(L"Calderis", uitest::ClassesText(kAppIdKey));
    EXPECT_EQ(L"{E0E5ABF2-A758-45CD-8D4A-E45045A34405}",
              uitest::ClassesText(L"AppID\\Calderis.DLL", L"AppID"));
    const std::optional<std::wstring> toolbox = uitest::ClassesText(clsid + L"\\ToolboxBitmap32");
    ASSERT_TRUE(toolbox);
    EXPECT_THAT(*toolbox, testing::EndsWith(L"Calderis.so, 102"));

    ASSERT_EQ(S_OK, m_server->Call("DllUnregisterServer"));
    for (const std::wstring key : {L"Calderis.KorvanePyrel1Ctrl.1", L"Calderis.KorvanePyrel1Ctrl", kClsidKey,
                                   kAppIdKey, L"AppID\\Calderis.DLL"})
        EXPECT_FALSE(uitest::HasClassesKey(key)) << text::ToUtf8(key);
    EXPECT_TRUE(uitest::HasClassesKey(L"AppID"));
    EXPECT_TRUE(uitest::HasClassesKey(L"CLSID"));
}

TEST_F(OfflineControlTest, AnswersItsInterfacesAsTheFrameExpects) {
    CComPtr<IUnknown> object;
    ASSERT_EQ(S_OK, object.CoCreateInstance(kProgId, nullptr, CLSCTX_INPROC_SERVER));
    CComPtr<IDispatch> dispatch;
    CComPtr<IUpdateUI> update;
    CComPtr<ISupportErrorInfo> errors;
    CComPtr<IInPlaceControl> inPlace;
    ASSERT_EQ(S_OK, object.QueryInterface(&dispatch));
    ASSERT_EQ(S_OK, object.QueryInterface(&update));
    ASSERT_EQ(S_OK, object.QueryInterface(&errors));
    ASSERT_EQ(S_OK, object.QueryInterface(&inPlace));
    EXPECT_EQ(static_cast<IDispatch*>(update.p), dispatch.p);
    EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(DTM_GUID("{2f5a2e4b-37aa-4325-a66e-e647b963a019}")));
    EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IID_IDtmActiveXControl));
    SIZE extent{};
    ASSERT_EQ(S_OK, inPlace->GetExtent(&extent));
    EXPECT_GT(extent.cx, extent.cy);
}

TEST_F(OfflineControlTest, OpensOnTheRootItemsViewFilledAndOpensTheEditSession) {
    dtm->SetItemAnswer(L"DeviceCategory", CComVariant(L"Pressure transmitter"));
    dtm->SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
    ASSERT_EQ(VARIANT_TRUE, Open());

    std::vector<std::wstring> dtmCalls;
    for (const std::wstring& call : dtm->CallTexts())
        if (call.rfind(L"GetText", 0) != 0 && call.rfind(L"GetItem", 0) != 0)
            dtmCalls.push_back(call);
    const std::wstring request =
        L"GetViewData 1 <ListOfControls id=\"1\"><Control tag=\"9\"/><Control tag=\"111\"/>"
        L"<Control tag=\"40\"/><Control tag=\"50\"/></ListOfControls>";
    EXPECT_THAT(dtmCalls, ElementsAre(L"RegisterActiveXControl Calderis.KorvanePyrel1Ctrl PT-1 object true",
                                      L"GetDTMInfo", L"GetLayoutDescription Calderis.KorvanePyrel1Ctrl 1",
                                      L"GetMenuLayoutDescription Calderis.KorvanePyrel1Ctrl 1 1", request,
                                      request, L"ManageEditSession 1 0 "));
    EXPECT_THAT(TreeItems(),
                ElementsAre(testing::Pair(testing::_, L"Device"), testing::Pair(testing::_, L"Process"),
                            testing::Pair(testing::_, L"Output")));
    EXPECT_TRUE(WithText(L"PT 101"));
    EXPECT_TRUE(Enabled(L"OK"));
    EXPECT_TRUE(Enabled(L"Cancel"));
    EXPECT_FALSE(Enabled(L"Apply"));
    ASSERT_TRUE(Button(L"Apply"));
    EXPECT_TRUE(Dumped(L"10 checked, 11"));
    EXPECT_TRUE(Dumped(L"[Data set +icon]"));
    EXPECT_TRUE(WithText(L"Pressure transmitter"));
    EXPECT_TRUE(WithText(L"Orbelle"));
}

TEST_F(OfflineControlTest, ShowsTheDataSetLockedWhenTheRegistrationWasRefused) {
    dtm->SetAnswer(L"RegisterActiveXControl", false);
    Open();
    EXPECT_TRUE(Dumped(L"[Data set locked"));
}

TEST_F(OfflineControlTest, BuildsOnlyTheToolbarWithoutParameterAccess) {
    dtm->Omit(uitest::DtmInterface::ParameterAccess);
    Open();
    EXPECT_TRUE(Dumped(L"10 checked, 11"));
    EXPECT_FALSE(Button(L"OK"));
    EXPECT_FALSE(WithText(L"PT 101"));
}

TEST_F(OfflineControlTest, AnAcceptedValueEnablesApplyAndReloadsTheView) {
    Open();
    dtm->ClearCalls();
    Enter(L"Descriptor", L"PT 102");
    EXPECT_THAT(Calls(L"SetEngineeringValue"), ElementsAre(L"SetEngineeringValue 1 111 PT 102"));
    EXPECT_TRUE(Enabled(L"Apply"));
    EXPECT_FALSE(Calls(L"GetViewData").empty());
}

TEST_F(OfflineControlTest, ARefusedValueIsShownAtTheControlAndLeavesApply) {
    dtm->SetWriteAnswer(111, L"Too long for the device");
    Open();
    Enter(L"Descriptor", L"PT 102 and more");
    EXPECT_THAT(Calls(L"SetEngineeringValue"), ElementsAre(L"SetEngineeringValue 1 111 PT 102 and more"));
    EXPECT_FALSE(Enabled(L"Apply"));
    // The refusal is the control's error, which makes its view invalid.
    EXPECT_FALSE(Enabled(L"OK"));
}

TEST_F(OfflineControlTest, WritesNothingForAnInvalidValue) {
    Open();
    Enter(L"Damping", L"200");
    EXPECT_THAT(Calls(L"SetEngineeringValue"), IsEmpty());
    EXPECT_FALSE(Enabled(L"Apply"));
}

// The control reports each new mask with its validity: clearing a bit is an edit like setting one.
TEST_F(OfflineControlTest, BitsWriteTheWholeNewMask) {
    Open();
    ClickWindow(WithText(L"High")); // was set
    ClickWindow(WithText(L"Low"));  // the view shows the DTM's 1 again
    EXPECT_THAT(Calls(L"SetEngineeringValue"),
                ElementsAre(L"SetEngineeringValue 1 50 0", L"SetEngineeringValue 1 50 3"));
    EXPECT_TRUE(Enabled(L"Apply"));
}

// After one accepted edit: what each button sends to the DTM and whether the control asks to close.
TEST_F(OfflineControlTest, OkApplyAndCancelCommitOrDiscardTheEditSession) {
    struct Case {
        const wchar_t* button;
        LONG dialogAnswer;
        std::vector<std::wstring> session; // ManageEditSession calls after the open
        bool closes;
        bool applyAfter;
    };
    const Case cases[] = {
        {L"OK", 6, {L"ManageEditSession 1 2 "}, true, false},
        {L"Apply", 6, {L"ManageEditSession 1 2 "}, false, false},
        {L"Cancel", 6, {L"ManageEditSession 1 3 "}, true, true},
        {L"Cancel", 7, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.button) + " " + std::to_string(c.dialogAnswer));
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        dtm->SetDialogAnswer(c.dialogAnswer);
        Open();
        Enter(L"Descriptor", L"PT 102");
        dtm->ClearCalls();
        Click(c.button);
        std::vector<std::wstring> session = Calls(L"ManageEditSession");
        EXPECT_EQ(c.session, session);
        EXPECT_EQ(c.closes ? 1u : 0u, dtm->CountOf(L"CloseRequest"));
        if (c.closes) {
            EXPECT_THAT(Calls(L"CloseRequest"), ElementsAre(L"CloseRequest PT-1"));
        }
        EXPECT_EQ(std::wstring(c.button) == L"Cancel" ? 1u : 0u, dtm->CountOf(L"ShowDialog"));
        if (!c.closes) {
            EXPECT_EQ(c.applyAfter, Enabled(L"Apply"));
        }
    }
}

TEST_F(OfflineControlTest, CancelWithoutEditsClosesWithoutAsking) {
    Open();
    Click(L"Cancel");
    EXPECT_EQ(0u, dtm->CountOf(L"ShowDialog"));
    EXPECT_THAT(Calls(L"ManageEditSession"),
                ElementsAre(L"ManageEditSession 1 0 ", L"ManageEditSession 1 3 "));
    EXPECT_EQ(1u, dtm->CountOf(L"CloseRequest"));
}

TEST_F(OfflineControlTest, AskingTheQuestionWithTheDtmsTexts) {
    dtm->SetText(L"OFFLINEUI_MSGBOX_TITLE", L"Offline");
    dtm->SetText(L"OFFLINEUI_ASK_USER_CLOSE_UI", L"Discard?");
    Open();
    Enter(L"Descriptor", L"PT 102");
    Click(L"Cancel");
    EXPECT_THAT(Calls(L"ShowDialog"), ElementsAre(L"ShowDialog 2 Offline Discard? 4 6"));
}

TEST_F(OfflineControlTest, ACommitTheDtmRefusesIsNotDone) {
    dtm->SetText(L"OFFLINEUI_CANNOT_APPLY_DATA", L"Not applied");
    Open();
    Enter(L"Descriptor", L"PT 102");
    dtm->SetAnswer(L"ManageEditSession", false);
    for (const wchar_t* button : {L"OK", L"Apply"}) {
        dtm->ClearCalls();
        Click(button);
        EXPECT_THAT(Calls(L"ManageEditSession"), ElementsAre(L"ManageEditSession 1 2 "))
            << text::ToUtf8(button);
        EXPECT_EQ(0u, dtm->CountOf(L"CloseRequest"));
        EXPECT_EQ(1u, dtm->CountOf(L"ShowMessage"));
        EXPECT_TRUE(Enabled(L"Apply"));
    }
    // Still modified: Cancel asks.
    dtm->SetDialogAnswer(7);
    Click(L"Cancel");
    EXPECT_EQ(1u, dtm->CountOf(L"ShowDialog"));
}

TEST_F(OfflineControlTest, ApplyWithoutEditsCommitsNothing) {
    Open();
    EnableWindow(Button(L"Apply"), TRUE);
    Click(L"Apply");
    EXPECT_THAT(Calls(L"ManageEditSession"), ElementsAre(L"ManageEditSession 1 0 "));
    EXPECT_FALSE(Enabled(L"Apply"));
}

TEST_F(OfflineControlTest, AnInvalidValueAnywhereDisablesOkAndApplyUntilCorrected) {
    Open();
    Enter(L"Descriptor", L"PT 102");
    dtm->SetViewData(1,
                     L"<ViewData><ControlData tag='9' value='2' semanticError='Out of range'/></ViewData>");
    Enter(L"Descriptor", L"PT 103");
    EXPECT_FALSE(Enabled(L"OK"));
    EXPECT_FALSE(Enabled(L"Apply"));

    dtm->SetViewData(1, kViewData);
    Enter(L"Descriptor", L"PT 104");
    EXPECT_TRUE(Enabled(L"OK"));
    EXPECT_TRUE(Enabled(L"Apply"));
}

TEST_F(OfflineControlTest, TheObserverCannotCommit) {
    dtm->SetDtmInfo(L"<DTMInfo name='KorvanePyrel1' userLevel='observer'/>");
    Open();
    EXPECT_FALSE(Enabled(L"OK"));
    EXPECT_FALSE(Enabled(L"Apply"));
    EXPECT_TRUE(Enabled(L"Cancel"));
}

TEST_F(OfflineControlTest, PrintsAndHidesTheTree) {
    Open();
    ClickToolbar(11);
    EXPECT_THAT(Calls(L"SetItem"), ElementsAre(L"SetItem PrintRequest 2"));
    ASSERT_TRUE(Tree());
    ClickToolbar(10);
    EXPECT_FALSE(Tree());
    ClickToolbar(10);
    EXPECT_TRUE(Tree());
}

TEST_F(OfflineControlTest, FollowsTheDtmsNotifications) {
    Open();
    dtm->ClearCalls();
    Notify(NOTIFY_VIEW_LAYOUT);
    EXPECT_THAT(Calls(L"GetMenuLayoutDescription"),
                ElementsAre(L"GetMenuLayoutDescription Calderis.KorvanePyrel1Ctrl 1 1"));
    EXPECT_EQ(0u, dtm->CountOf(L"GetLayoutDescription"));

    for (const LONG rebuild : {NOTIFY_LAYOUT, NOTIFY_UPLOAD_RESULT}) {
        dtm->ClearCalls();
        Notify(rebuild, L"Success");
        EXPECT_EQ(1u, dtm->CountOf(L"GetLayoutDescription")) << rebuild;
        EXPECT_TRUE(WithText(L"PT 101"));
    }

    for (const LONG busy : {500, 501}) {
        Notify(busy);
        EXPECT_FALSE(Enabled(L"OK")) << busy;
        EXPECT_FALSE(Enabled(L"Cancel")) << busy;
        dtm->ClearCalls();
        Notify(NOTIFY_DOWNLOAD_RESULT, L"Success");
        EXPECT_TRUE(Enabled(L"OK")) << busy;
        EXPECT_THAT(Calls(L"GetMenuLayoutDescription"),
                    ElementsAre(L"GetMenuLayoutDescription Calderis.KorvanePyrel1Ctrl 1 1"));
        EXPECT_TRUE(WithText(L"PT 101"));
    }
}

TEST_F(OfflineControlTest, BringsTheButtonsBackInTheNewLanguage) {
    Open();
    dtm->SetText(L"BUTTON_LABEL_OK", L"Annehmen");
    Notify(NOTIFY_DTM_INFO, L"<DTMInfo languageChanged='0'/>");
    EXPECT_TRUE(Button(L"OK"));
    Notify(NOTIFY_DTM_INFO, L"not a document");
    EXPECT_TRUE(Button(L"OK"));
    Notify(NOTIFY_DTM_INFO, L"<DTMInfo languageChanged='1'/>");
    EXPECT_FALSE(Button(L"OK"));
    EXPECT_TRUE(Button(L"Annehmen"));
    EXPECT_TRUE(Button(L"Cancel"));
    EXPECT_FALSE(Enabled(L"Apply"));
}

TEST_F(OfflineControlTest, ALayoutThatDoesNotLoadChangesNothing) {
    Open();
    dtm->SetLayout(1, L"<UILayoutDescription><NavigationArea>");
    Notify(NOTIFY_LAYOUT);
    dtm->SetMenuLayout(1, 1, L"<UILayoutDescription");
    Notify(NOTIFY_DOWNLOAD_RESULT);
    EXPECT_EQ(3u, TreeItems().size());
}

TEST_F(OfflineControlTest, ReleasingEndsTheEditSession) {
    Open();
    Release();
    EXPECT_THAT(Calls(L"ManageEditSession"),
                ElementsAre(L"ManageEditSession 1 0 ", L"ManageEditSession 1 1 "));
}

// For people to look at (DTM_UI_SNAPSHOT_DIR): the pictures of the DTM, one value modified, one
// refused.
TEST_F(OfflineControlTest, SnapshotWithAModifiedAndAnInvalidValue) {
    dtm->SetItemAnswer(L"DeviceCategory", CComVariant(L"Pressure transmitter"));
    dtm->SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
    const std::wstring images = win32::WindowsPath(DTM_TESSARO_IMAGES);
    dtm->SetItemAnswer(L"DeviceImagePath", CComVariant((images + L"\\KorvanePyrel1.bmp").c_str()));
    dtm->SetItemAnswer(L"CompanyLogoPath", CComVariant((images + L"\\OrbelleLogo.bmp").c_str()));
    dtm->SetWriteAnswer(9, L"The damping must lie between 0 and 128 s");
    Open();
    // The DTM holds the written descriptor as modified from then on.
    dtm->OnCall([this](const uitest::ScriptedCall& call) {
        if (call.name == L"SetEngineeringValue" && call.args.at(1) == L"111")
            dtm->SetViewData(1, L"<ViewData><ControlData tag='9' value='2'><Validator type='numericRange' "
                                L"min='0' max='128'/></ControlData><ControlData tag='111' value='PT 102' "
                                L"modified='1'/><ControlData tag='40' value='7'/><ControlData tag='50' "
                                L"value='1'/></ViewData>");
    });
    Enter(L"Descriptor", L"PT 102");
    Enter(L"Damping", L"64");
    // The refused value holds OK and Apply back.
    EXPECT_FALSE(Enabled(L"OK"));
    EXPECT_FALSE(Enabled(L"Apply"));
    EXPECT_TRUE(ui::SaveSnapshotForPeople(Root(), L"offline_user_interface"));
}

} // namespace
} // namespace offlinetest
