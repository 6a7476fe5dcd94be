// The console control and its host against a DTM double, on a frame thread: what the control asks
// of the DTM, in which order, and what it makes of the answers and notifications.
#include "frame/console/ConsoleFactory.h"
#include "frame/console/ConsoleControl.h"

#include "frame/console/tests/DtmDouble.h"
#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace frameconsole {
namespace {

using testing::CDtmDouble;

class ConsoleControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        RegisterConsoleControls();
        m_dtm = MakeComObject<CDtmDouble>();
        m_dtm->m_frameCloses = [this](const std::wstring& invokeId) { Close(invokeId); };
    }
    void TearDown() override {
        for (const auto& [id, control] : std::map(m_open))
            Close(id);
        EXPECT_TRUE(m_dtm->Drain());
        m_dtm = nullptr;
        CoUninitialize();
    }

    // As the frame opens a user interface: by the ProgID, Init with a new invoke id.
    CConsoleControl& Open(Mode mode) {
        CComPtr<IDtmActiveXControl> control;
        EXPECT_EQ(control.CoCreateInstance(mode == Mode::Offline ? kOfflineProgId : kOnlineProgId), S_OK);
        const std::wstring id = L"UI-" + std::to_wstring(m_open.size() + 1);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(control->Init(CComBSTR(id), CComBSTR(FunctionCall(3)), m_dtm, &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        void* console = nullptr;
        EXPECT_EQ(control->QueryInterface(kConsoleControlIid, &console), S_OK);
        m_open[id].Attach(static_cast<CConsoleControl*>(console));
        m_open[id]->SetTimeout(std::chrono::seconds(30));
        return *m_open[id];
    }
    void Close(const std::wstring& invokeId) {
        const auto it = m_open.find(invokeId);
        if (it == m_open.end())
            return;
        CComPtr<CConsoleControl> control = it->second;
        m_open.erase(it);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(control->PrepareToRelease(&ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
    }

    std::vector<std::wstring> CallsFrom(size_t first) const {
        const auto calls = m_dtm->Calls();
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(first, calls.size())), calls.end()};
    }

    CComPtr<CDtmDouble> m_dtm;
    std::map<std::wstring, CComPtr<CConsoleControl>> m_open;
};

TEST_F(ConsoleControl, CreatedByItsProgIdRegistersWithTheInvokeIdAndTheLock) {
    CConsoleControl& offline = Open(Mode::Offline);
    EXPECT_EQ(offline.GetMode(), Mode::Offline);
    EXPECT_EQ(offline.InvokeId(), L"UI-1");
    EXPECT_TRUE(offline.IsEditingAllowed());
    EXPECT_EQ(m_dtm->Calls(),
              (std::vector<std::wstring>{L"RegisterActiveXControl Calderis.KorvanePyrel1Ctrl UI-1 lock",
                                         L"ManageEditSession 1 0"}));

    m_dtm->m_grantLock = false;
    m_dtm->m_checkNeeded = false;
    CConsoleControl& online = Open(Mode::Online);
    EXPECT_EQ(online.GetMode(), Mode::Online);
    EXPECT_EQ(online.InvokeId(), L"UI-2");
    EXPECT_TRUE(online.IsOpen());
    EXPECT_FALSE(online.IsEditingAllowed()) << "a refused lock opens the control with editing disabled";
}

TEST_F(ConsoleControl, MadeForAnyProgIdItIsTheOnlineControlOnlyForTheOnlineOne) {
    for (const auto& [progId, mode] :
         {std::pair{kOnlineProgId, Mode::Online}, std::pair{kOfflineProgId, Mode::Offline},
          std::pair{L"Nobody.Control", Mode::Offline}}) {
        CComPtr<IUnknown> control = CreateConsoleControl(progId);
        ASSERT_NE(control, nullptr);
        void* console = nullptr;
        ASSERT_EQ(control->QueryInterface(kConsoleControlIid, &console), S_OK);
        CComPtr<CConsoleControl> held;
        held.Attach(static_cast<CConsoleControl*>(console));
        EXPECT_EQ(held->GetMode(), mode);
    }
}

TEST_F(ConsoleControl, InitRefusesWithoutDtmOrFunctionCallAndRegistersNothing) {
    CComPtr<CConsoleControl> control = MakeComObject<CConsoleControl>(Mode::Offline);
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(control->Init(CComBSTR(L"UI-9"), CComBSTR(FunctionCall(3)), nullptr, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(control->Init(CComBSTR(L"UI-9"), CComBSTR(L"<FDT/>"), m_dtm, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_FALSE(control->IsOpen());
    EXPECT_TRUE(m_dtm->Calls().empty());
    EXPECT_THROW(control->Menus(), ConsoleError);
}

TEST_F(ConsoleControl, ShowsMenusAndTheirParametersAsAViewRequestsThem) {
    CConsoleControl& console = Open(Mode::Offline);
    const std::vector<MenuEntry> menus = console.Menus();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].label, L"Device");
    EXPECT_EQ(menus[0].depth, 0);
    EXPECT_EQ(menus[1].viewId, 2u);
    EXPECT_EQ(menus[1].depth, 1);

    const size_t before = m_dtm->Calls().size();
    const std::vector<ParameterValue> range = console.MenuParameters(2);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[1].id, 102);
    EXPECT_EQ(range[1].label, L"Upper range value");
    EXPECT_EQ(range[1].value, L"10");
    EXPECT_EQ(range[1].unit, L"bar");
    EXPECT_EQ(CallsFrom(before),
              (std::vector<std::wstring>{
                  L"GetMenuLayoutDescription Calderis.KorvanePyrel1Ctrl 1 2",
                  L"GetViewData 1 <ListOfControls id=\"2\"><Control tag=\"101\"/><Control tag=\"102\"/>"
                  L"</ListOfControls>"}));
    ASSERT_EQ(console.MenuMethods(2).size(), 1u);
    EXPECT_EQ(console.MenuMethods(2)[0].tag, L"zero_trim");

    ASSERT_TRUE(console.FindParameter(L"damping").has_value());
    EXPECT_EQ(console.FindParameter(L"103")->label, L"Damping");
    EXPECT_FALSE(console.FindParameter(L"Nothing").has_value());
    EXPECT_EQ(console.DtmInformation()[L"state"], L"Configured");
}

TEST_F(ConsoleControl, OfflineWritesAreCommittedAndARefusalChangesNothing) {
    CConsoleControl& console = Open(Mode::Offline);
    size_t before = m_dtm->Calls().size();
    EXPECT_EQ(console.Set(103, L"2.5"), L"");
    EXPECT_EQ(CallsFrom(before),
              (std::vector<std::wstring>{L"SetEngineeringValue 1 103 2.5", L"ManageEditSession 1 2"}));
    EXPECT_EQ(m_dtm->m_parameters[103].value, 2.5);

    before = m_dtm->Calls().size();
    EXPECT_EQ(console.Set(103, L"99"), L"Value out of range [0, 60]");
    EXPECT_EQ(CallsFrom(before), std::vector<std::wstring>{L"SetEngineeringValue 1 103 99"});
    EXPECT_EQ(m_dtm->m_parameters[103].value, 2.5);
}

TEST_F(ConsoleControl, OnlineChecksConsistencyAndReadsAndWritesTheDevice) {
    CConsoleControl& console = Open(Mode::Online);
    EXPECT_EQ(console.WaitForConsistency(), L"success");
    EXPECT_EQ(console.NotificationIds(), (std::vector<LONG>{150, 151, 141, 140, 142}));
    for (const Notification& n : console.Notifications())
        EXPECT_EQ(n.thread, GetCurrentThreadId()) << "notifications reach the control on the frame thread";

    m_dtm->m_device[101].value = 1.5;
    size_t before = m_dtm->Calls().size();
    EXPECT_EQ(console.Read(101).value, L"1.5");
    EXPECT_EQ(CallsFrom(before).front(), L"ExecutePreEditAction 2 Sorrelin.KorvanePyrel1Ctrl 101");
    EXPECT_EQ(console.Notifications().back().data, L"101");
    // Each read shows what the view holds then, changed or not.
    m_dtm->m_device[101].value = 2.5;
    EXPECT_EQ(console.Read(101).value, L"2.5");
    EXPECT_EQ(console.Read(101).value, L"2.5");

    before = m_dtm->Calls().size();
    EXPECT_EQ(console.Set(102, L"20"), L"");
    const auto calls = CallsFrom(before);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], L"SetEngineeringValue 2 102 20");
    EXPECT_EQ(calls[1], L"ExecutePostEditAction 2 Sorrelin.KorvanePyrel1Ctrl 102");
    EXPECT_EQ(calls[2], L"ExecutePreEditAction 2 Sorrelin.KorvanePyrel1Ctrl 102");
    EXPECT_EQ(m_dtm->m_device[102].value, 20);
}

TEST_F(ConsoleControl, AFailedIdentityCheckEndsTheWaitWithItsText) {
    m_dtm->m_consistency = {{150, L""}, {151, L"0"}};
    CConsoleControl& console = Open(Mode::Online);
    EXPECT_EQ(console.WaitForConsistency(), L"identity check: 0");
}

TEST_F(ConsoleControl, CloseRequestReachesTheFrameWhichReleasesAndUnlocks) {
    CComPtr<CConsoleControl> console(&Open(Mode::Offline));
    const size_t before = m_dtm->Calls().size();
    console->Close();
    EXPECT_EQ(CallsFrom(before), (std::vector<std::wstring>{L"CloseRequest UI-1", L"ManageEditSession 1 1",
                                                            L"UnregisterActiveXControl UI-1 unlock"}));
    EXPECT_TRUE(m_open.empty());
    EXPECT_FALSE(console->IsOpen());
    EXPECT_THROW(console->Set(103, L"1"), ConsoleError) << "a closed control's calls fail cleanly";
    EXPECT_THROW(console->Close(), ConsoleError);
}

TEST_F(ConsoleControl, OnlineReleaseCancelsPendingReadsAndARunningUpload) {
    m_dtm->m_consistency = {{150, L""}};
    CConsoleControl& console = Open(Mode::Online);
    ASSERT_TRUE(console.WaitForNotification(150));
    const size_t before = m_dtm->Calls().size();
    Close(console.InvokeId());
    EXPECT_EQ(CallsFrom(before), (std::vector<std::wstring>{L"CancelPreEditAction",
                                                            L"ManageEditSession 2 1 CancelConsistencyUpload",
                                                            L"UnregisterActiveXControl UI-1 unlock"}));
}

TEST_F(ConsoleControl, RecordsEveryNotificationAndRefusesAMalformedInformationDocument) {
    CComPtr<CConsoleControl> control = MakeComObject<CConsoleControl>(Mode::Offline);
    EXPECT_EQ(control->UpdateUI(110, CComVariant(L"103")), S_OK);
    EXPECT_EQ(control->UpdateUI(120, CComVariant(7L)), S_OK);
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"")), E_FAIL);
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"<DTMInfo")), E_FAIL);
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"<DTMInfo isCommunicating='1'/>")), S_OK);
    // Repeats are judged like the first: a good one stays good, a malformed one stays refused.
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"<DTMInfo isCommunicating='0'/>")), S_OK);
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"<DTMInfo isCommunicating='1'/>")), S_OK);
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"<DTMInfo")), E_FAIL);
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"")), E_FAIL);
    const auto notes = control->Notifications();
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[1].data, L"7");
    EXPECT_EQ(notes[2].id, 1);
    EXPECT_EQ(notes[4].data, L"<DTMInfo isCommunicating='1'/>");
}

// A page of a method as the DTM sends it: a caption, a message, an input and its buttons.
std::wstring Page(const std::wstring& message, bool withOk, const std::wstring& input = L"") {
    std::wstring page =
        L"<MethodPage><UILayoutDescription><GenericView viewId='1'><FdtCaptionControl label='Zero trim'/>";
    if (!input.empty())
        page += L"<FdtComboBoxControl tag='" + input + L"'/>";
    if (withOk)
        page += L"<FdtButtonControl tag='ok' label='OK'/>";
    page += L"<FdtButtonControl tag='cancel' "
            L"label='Cancel'/></GenericView></UILayoutDescription><ControlData tag='s' label='" +
            message + L"'/><Response clicked='" + (withOk ? L"ok" : L"cancel") + L"'>" +
            (input.empty() ? L"" : L"<Value tag='" + input + L"' value='0'/>") + L"</Response></MethodPage>";
    return page;
}

TEST_F(ConsoleControl, AMethodsPagesAreAnsweredInTurnAndAPageWithoutOkWaitsForAnAnswer) {
    CConsoleControl& online = Open(Mode::Online);
    m_dtm->m_pages = {Page(L"Choose", true, L"user_selection"), Page(L"Really?", true), Page(L"Done", true)};
    const MethodResult run = online.RunMethod(L"zero_trim", {L"2", L"cancel"});
    ASSERT_EQ(run.pages.size(), 3u);
    EXPECT_EQ(run.pages[0].text, (std::vector<std::wstring>{L"Zero trim", L"Choose"}));
    EXPECT_EQ(run.pages[0].clicked, L"ok") << "a value answers the input and presses ok";
    EXPECT_EQ(run.pages[1].clicked, L"cancel") << "an answer naming a button presses it";
    EXPECT_EQ(run.pages[2].clicked, L"ok") << "without an answer the page's ok";
    ASSERT_EQ(m_dtm->m_responses.size(), 3u);
    EXPECT_NE(m_dtm->m_responses[0].find(L"value=\"2\""), std::wstring::npos)
        << text::ToUtf8(m_dtm->m_responses[0]);
    EXPECT_NE(m_dtm->m_responses[1].find(L"clicked=\"cancel\""), std::wstring::npos);

    // A page without an ok button (a delay) is left to the DTM unless answered; cancelling ends it.
    m_dtm->m_pages = {Page(L"Waiting", false)};
    m_dtm->m_responses.clear();
    const MethodResult cancelled = online.RunMethod(L"zero_trim", {}, 0);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(m_dtm->m_responses.empty());
    EXPECT_TRUE(m_dtm->Called(L"CancelMethod Sorrelin.KorvanePyrel1Ctrl"));
}

#ifdef FRAMECONSOLE_HAS_HOST
TEST_F(ConsoleControl, TheFramesCommandsGetMenusValuesWritesAndTheUploadWithTheDtmsTexts) {
    CConsoleControl& online = Open(Mode::Online);
    IUserInterfaceHost& host = online;
    std::wstring text;
    EXPECT_EQ(host.Upload(text), S_OK) << text::ToUtf8(text);

    std::vector<frameservices::UiMenu> menus;
    ASSERT_EQ(host.GetMenus(menus, text), S_OK);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].id, L"2");
    EXPECT_EQ(menus[1].label, L"  Range");

    m_dtm->m_device[101].value = -2;
    std::vector<frameservices::UiParameter> parameters;
    ASSERT_EQ(host.GetParameters(L"range", parameters, text), S_OK) << text::ToUtf8(text);
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0].value, L"-2") << "online values are the device's, read first";
    EXPECT_EQ(host.GetParameters(L"9", parameters, text), E_INVALIDARG);
    EXPECT_EQ(text, L"no menu \"9\"");

    EXPECT_EQ(host.SetValue(L"upper range value", L"50", text), S_OK);
    EXPECT_EQ(text, L"Upper range value = 50");
    EXPECT_EQ(m_dtm->m_device[102].value, 50);
    EXPECT_TRUE(FAILED(host.SetValue(L"102", L"500", text)));
    EXPECT_EQ(text, L"Value out of range [-10, 100]");
    EXPECT_EQ(m_dtm->m_device[102].value, 50);
    EXPECT_EQ(host.SetValue(L"Nothing", L"1", text), E_INVALIDARG);
}

// The method's button has no label; the caption the DTM puts on its pages names the method, and
// without a page its tag does.
TEST_F(ConsoleControl, TheFramesMethodCommandNamesTheMethodAsTheDtmShowsIt) {
    CConsoleControl& online = Open(Mode::Online);
    IUserInterfaceHost& host = online;
    std::vector<std::wstring> titles;
    frameservices::UiHostSettings settings;
    settings.timeout = std::chrono::seconds(30);
    settings.progress = [&](const std::wstring& title, int, bool) {
        if (title != L"Upload")
            titles.push_back(title);
    };
    host.Configure(settings);
    const struct {
        std::vector<std::wstring> pages;
        const wchar_t* text;
    } cases[] = {{{Page(L"Really?", true), Page(L"Done", true)}, L"Zero trim: done"},
                 {{}, L"zero_trim: done"}};
    for (const auto& c : cases) {
        m_dtm->m_pages = c.pages;
        titles.clear();
        std::wstring text;
        ASSERT_EQ(host.RunMethod(L"zero_trim", {}, text), S_OK) << text::ToUtf8(text);
        EXPECT_EQ(text, c.text);
        ASSERT_FALSE(titles.empty());
        for (const std::wstring& title : titles)
            EXPECT_EQ(title + L": done", c.text);
    }
}

TEST_F(ConsoleControl, AnUploadThatFailsAnswersAFailureWithItsText) {
    m_dtm->m_consistency = {{150, L""}, {151, L"1"}, {141, L""}, {142, L"error"}};
    IUserInterfaceHost& host = Open(Mode::Online);
    std::wstring text;
    EXPECT_EQ(host.Upload(text), E_FAIL);
    EXPECT_EQ(text, L"error");
    m_dtm->m_checkNeeded = false;
    IUserInterfaceHost& checked = Open(Mode::Online);
    EXPECT_EQ(checked.Upload(text), S_OK) << "nothing to wait for when the DTM needs no check";
}
#endif

} // namespace
} // namespace frameconsole
