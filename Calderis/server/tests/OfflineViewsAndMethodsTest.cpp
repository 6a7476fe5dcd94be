// View unloading, device methods and failing DTM calls in the offline user interface.
#include "Calderis/server/tests/OfflineControlFixture.h"

#include "common/NotificationIds.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace offlinetest {
namespace {

// Eight views under the root item.
class OfflineViewsTest : public OfflineControlTest {
protected:
    void SetUp() override {
        OfflineControlTest::SetUp();
        std::wstring entries;
        for (int view = 2; view <= 8; ++view)
            entries += L"<Entry label='View " + std::to_wstring(view) + L"' assignedApplicationViewId='" +
                       std::to_wstring(view) + L"'/>";
        dtm->SetLayout(1, L"<UILayoutDescription><NavigationArea><Entry label='View 1' "
                          L"assignedApplicationViewId='1' tag='RootItem'>" +
                              entries + L"</Entry></NavigationArea></UILayoutDescription>");
        for (int view = 4; view <= 8; ++view)
            dtm->SetMenuLayout(1, view, ViewLayout(view));
    }
    void Show(int view) { SelectTreeItem(L"View " + std::to_wstring(view)); }
    // Views built from their layout since the calls were cleared.
    std::vector<std::wstring> Built() {
        std::vector<std::wstring> views;
        for (const uitest::ScriptedCall& call : dtm->CallsTo(L"GetMenuLayoutDescription"))
            views.push_back(call.args.at(2));
        return views;
    }
    void SetQuota(const wchar_t* name, DWORD quota) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                                 L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
                                                 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&quota), sizeof quota);
        RegCloseKey(key);
    }
};

TEST_F(OfflineViewsTest, AfterTwentyActivationsOnlyTheNewestViewsStay) {
    Open();
    for (int view = 2; view <= 8; ++view)
        Show(view);
    // Re-activations count: 7 and 8 in turn up to the twentieth activation.
    dtm->ClearCalls();
    for (int activation = 9; activation <= 19; ++activation)
        Show(activation % 2 ? 7 : 8);
    EXPECT_THAT(Built(), IsEmpty()) << "below twenty every view stays";
    Show(7);

    dtm->ClearCalls();
    Show(8);
    Show(1);
    Show(6);
    EXPECT_THAT(Built(), ElementsAre(L"1", L"6"));
}

TEST_F(OfflineViewsTest, NearAHandleQuotaViewsGoEarlier) {
    SetQuota(L"GDIProcessHandleQuota", 0); // no quota
    SetQuota(L"USERProcessHandleQuota", 100000);
    Open();
    for (int view = 2; view <= 8; ++view)
        Show(view);
    dtm->ClearCalls();
    Show(1);
    EXPECT_THAT(Built(), IsEmpty());

    SetQuota(L"USERProcessHandleQuota", 1);
    Show(2); // the newest five stay: 2, 1, 8, 7, 6
    dtm->ClearCalls();
    Show(6);
    Show(3);
    EXPECT_THAT(Built(), ElementsAre(L"3"));
}

constexpr const wchar_t* kMethodPage =
    L"<MethodPage><UILayoutDescription><ApplicationArea><GenericView viewId='1'>"
    L"<FdtTextControl tag='trim' label='Trim value'/><FdtButtonControl tag='next' label='Next' actionId='7'/>"
    L"</GenericView></ApplicationArea></UILayoutDescription><ControlData tag='trim' value='0'/>"
    L"<Response clicked=''><Value tag='trim' value='0'/></Response></MethodPage>";

class OfflineMethodTest : public OfflineControlTest {
protected:
    void SetUp() override {
        OfflineControlTest::SetUp();
        dtm->SetMenuLayout(1, 2,
                           L"<UILayoutDescription><ApplicationArea><GenericView viewId='2'>"
                           L"<FdtButtonControl tag='zero_trim' label='Zero trim' actionId='12'/>"
                           L"</GenericView></ApplicationArea></UILayoutDescription>");
        for (const auto& [key, text] : {std::pair{L"OFFLINEUI_CANNOT_APPLY_CLOSE_UI", L"busy ok"},
                                        {L"OFFLINEUI_CANNOT_APPLY_DATA", L"busy apply"},
                                        {L"OFFLINEUI_CANNOT_CLOSE_UI", L"busy close"}})
            dtm->SetText(key, text);
        Open();
        SelectTreeItem(L"Process");
        ClickWindow(WithText(L"Zero trim"));
    }
    std::vector<std::wstring> Messages() {
        std::vector<std::wstring> texts;
        for (const uitest::ScriptedCall& call : dtm->CallsTo(L"ShowMessage"))
            texts.push_back(call.args.at(2));
        return texts;
    }
};

TEST_F(OfflineMethodTest, AViewButtonRunsTheMethodInPlaceOfTheFrame) {
    EXPECT_THAT(Calls(L"ExecuteMethod"), ElementsAre(L"ExecuteMethod Calderis.KorvanePyrel1Ctrl zero_trim"));
    EXPECT_FALSE(Tree());
    EXPECT_FALSE(Enabled(L"OK"));

    Notify(NOTIFY_METHOD_PAGE, kMethodPage);

    Enter(L"Trim value", L"1.5");
    // The earlier view lies hidden under the page: a click by position would not tell them apart.
    SendMessageW(WithText(L"Next"), BM_CLICK, 0, 0);
    container->PumpUntilIdle();
    const auto sent = dtm->CallsTo(L"SetMethodResponse");
    ASSERT_EQ(1u, sent.size());
    EXPECT_NE(std::wstring::npos, sent[0].args.at(0).find(L"clicked=\"next\""))
        << text::ToUtf8(sent[0].args[0]);
    EXPECT_NE(std::wstring::npos, sent[0].args.at(0).find(L"value=\"1.5\""));

    Notify(NOTIFY_METHOD_ENDED);
    EXPECT_TRUE(Tree());
    EXPECT_TRUE(Toolbar());
    EXPECT_TRUE(Enabled(L"OK"));
    EXPECT_TRUE(WithText(L"Zero trim"));
}

TEST_F(OfflineMethodTest, WhileItRunsTheFrameButtonsOnlyExplainAndTheControlStays) {
    // Buttons the method put away, as a user could still reach them.
    for (const wchar_t* button : {L"OK", L"Apply", L"Cancel"}) {
        EnableWindow(Button(button), TRUE);
        Click(button);
    }
    EXPECT_THAT(Messages(), ElementsAre(L"busy ok", L"busy apply", L"busy close"));
    EXPECT_THAT(Calls(L"ManageEditSession"), ElementsAre(L"ManageEditSession 1 0 "));
    EXPECT_EQ(0u, dtm->CountOf(L"CloseRequest"));

    VARIANT_BOOL released = VARIANT_TRUE;
    ASSERT_EQ(S_OK, control->PrepareToRelease(&released));
    EXPECT_EQ(VARIANT_FALSE, released);
    EXPECT_THAT(Messages(), ElementsAre(L"busy ok", L"busy apply", L"busy close", L"busy close"));

    // A layout change still reaches the shown view.
    dtm->ClearCalls();
    Notify(NOTIFY_VIEW_LAYOUT);
    EXPECT_EQ(1u, dtm->CountOf(L"GetMenuLayoutDescription"));

    Notify(NOTIFY_METHOD_ENDED);
    ASSERT_EQ(S_OK, control->PrepareToRelease(&released));
    EXPECT_EQ(VARIANT_TRUE, released);
}

// Every failing DTM call stops at the control's entry points.
TEST_F(OfflineControlTest, FailingDtmCallsNeverUnwindIntoTheFrame) {
    for (const wchar_t* failing : {L"GetLayoutDescription", L"GetViewData", L"ManageEditSession"}) {
        SCOPED_TRACE(text::ToUtf8(failing));
        if (failing != std::wstring(L"GetLayoutDescription")) {
            TearDown();
            SetUp();
        }
        dtm->SetFailing(failing);
        EXPECT_EQ(S_OK, container->Host(kProgId));
        container->PumpUntilIdle();
        ASSERT_EQ(S_OK, container->QueryControl(&control));
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(E_FAIL, control->Init(CComBSTR(kSystemTag), CComBSTR(kFunctionCall), dtm, &answer));
        EXPECT_EQ(VARIANT_FALSE, answer);
        EXPECT_TRUE(dtm->Registered().empty());
    }
}

TEST_F(OfflineControlTest, FailingCallsAfterTheStartLeaveTheControlWorking) {
    Open();
    dtm->SetFailing(L"SetEngineeringValue");
    Enter(L"Descriptor", L"PT 102");
    EXPECT_FALSE(Enabled(L"Apply"));
    dtm->SetFailing(L"SetEngineeringValue", false);
    dtm->SetFailing(L"GetMenuLayoutDescription");
    Notify(NOTIFY_VIEW_LAYOUT);
    Notify(NOTIFY_LAYOUT);
    dtm->SetFailing(L"GetMenuLayoutDescription", false);
    Notify(NOTIFY_DOWNLOAD_RESULT, L"Success");
    ASSERT_TRUE(EditOf(L"Descriptor"));
    Enter(L"Descriptor", L"PT 103");
    EXPECT_TRUE(Enabled(L"Apply"));
}

} // namespace
} // namespace offlinetest
