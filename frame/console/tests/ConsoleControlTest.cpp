// The console control and its host against a DTM double, on a frame thread: what the control asks
// of the DTM, in which order, and what it makes of the answers and notifications.
#include "frame/console/UserInterfaceHost.h"

#include "frame/console/tests/DtmDouble.h"
#include "platform/com/Activation.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace frameconsole {
namespace {

using testing::CDtmDouble;

class ConsoleControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        RegisterConsoleControls();
        m_frame = std::make_unique<frameservices::CFrame>(frameservices::FrameSettings{});
        m_host.Attach(*m_frame);
        m_container = m_frame->AddContainer(L"PT-1");
        m_dtm = MakeComObject<CDtmDouble>();
        m_container->SetDtm(static_cast<IDtm*>(m_dtm.p));
        VARIANT_BOOL ok = VARIANT_FALSE;
        m_dtm->Environment(nullptr, m_container, &ok);
    }
    void TearDown() override {
        for (const auto& open : std::vector(m_host.Controls().begin(), m_host.Controls().end()))
            m_host.Close(open.invokeId);
        EXPECT_TRUE(m_dtm->Drain());
        m_container->SetDtm(nullptr);
        m_dtm->m_container = nullptr;
        m_dtm = nullptr;
        m_container = nullptr;
        m_frame.reset();
        CoUninitialize();
    }

    CConsoleControl& Open(Mode mode) {
        m_dtm->m_progId = mode == Mode::Offline ? kOfflineProgId : kOnlineProgId;
        VARIANT_BOOL opened = VARIANT_FALSE;
        EXPECT_EQ(
            m_container->OpenActiveXControlRequest(CComBSTR(L"PT-1"), CComBSTR(FunctionCall(3)), &opened),
            S_OK);
        EXPECT_EQ(opened, VARIANT_TRUE);
        EXPECT_FALSE(m_host.Controls().empty());
        CConsoleControl* console = m_host.Console(m_host.Controls().back().invokeId);
        EXPECT_NE(console, nullptr);
        console->SetTimeout(std::chrono::seconds(30));
        return *console;
    }

    std::vector<std::wstring> CallsFrom(size_t first) const {
        const auto calls = m_dtm->Calls();
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(first, calls.size())), calls.end()};
    }

    std::unique_ptr<frameservices::CFrame> m_frame;
    CUserInterfaceHost m_host;
    CComPtr<frameservices::CFrameContainer> m_container;
    CComPtr<CDtmDouble> m_dtm;
};

TEST_F(ConsoleControl, OpenedByTheFrameUnderTheDtmsProgIdRegistersWithItsInvokeIdAndTheLock) {
    CConsoleControl& offline = Open(Mode::Offline);
    EXPECT_EQ(offline.GetMode(), Mode::Offline);
    EXPECT_EQ(offline.InvokeId(), L"UI-1");
    EXPECT_TRUE(offline.IsEditingAllowed());
    EXPECT_EQ(m_dtm->Calls(),
              (std::vector<std::wstring>{L"GetActiveXProgId",
                                         L"RegisterActiveXControl Calderis.KorvanePyrel1Ctrl UI-1 lock",
                                         L"ManageEditSession 1 0"}));

    m_dtm->m_grantLock = false;
    m_dtm->m_checkNeeded = false;
    CConsoleControl& online = Open(Mode::Online);
    EXPECT_EQ(online.GetMode(), Mode::Online);
    EXPECT_EQ(online.InvokeId(), L"UI-2");
    EXPECT_TRUE(online.IsOpen());
    EXPECT_FALSE(online.IsEditingAllowed()) << "a refused lock opens the control with editing disabled";
}

TEST_F(ConsoleControl, WithoutAProgIdOrAClassForItTheConsoleControlOpens) {
    for (const std::wstring progId : {L"", L"Nobody.Control"}) {
        m_dtm->m_progId = progId;
        CUserInterfaceHost::OpenControl* open =
            m_host.Open(L"PT-1", FunctionCall(3), static_cast<IDtm*>(m_dtm.p), Mode::Online);
        ASSERT_NE(open, nullptr);
        ASSERT_NE(open->console, nullptr);
        EXPECT_EQ(open->progId, kOnlineProgId);
        EXPECT_TRUE(m_host.Close(open->invokeId));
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
    const std::wstring id = console->InvokeId();
    const size_t before = m_dtm->Calls().size();
    console->Close();
    EXPECT_EQ(CallsFrom(before), (std::vector<std::wstring>{L"CloseRequest UI-1", L"ManageEditSession 1 1",
                                                            L"UnregisterActiveXControl UI-1 unlock"}));
    EXPECT_EQ(m_host.Find(id), nullptr);
    EXPECT_FALSE(console->IsOpen());
    EXPECT_THROW(console->Set(103, L"1"), ConsoleError) << "a closed control's calls fail cleanly";
    EXPECT_THROW(console->Close(), ConsoleError);
}

TEST_F(ConsoleControl, OnlineReleaseCancelsPendingReadsAndARunningUpload) {
    m_dtm->m_consistency = {{150, L""}};
    CConsoleControl& console = Open(Mode::Online);
    ASSERT_TRUE(console.WaitForNotification(150));
    const size_t before = m_dtm->Calls().size();
    EXPECT_TRUE(m_host.Close(console.InvokeId()));
    EXPECT_EQ(CallsFrom(before), (std::vector<std::wstring>{L"CancelPreEditAction",
                                                            L"ManageEditSession 2 1 CancelConsistencyUpload",
                                                            L"UnregisterActiveXControl UI-1 unlock"}));
}

TEST_F(ConsoleControl, RecordsEveryNotificationAndRefusesAMalformedInformationDocument) {
    CComPtr<CConsoleControl> control = MakeComObject<CConsoleControl>(Mode::Offline);
    EXPECT_EQ(control->UpdateUI(110, CComVariant(L"103")), S_OK);
    EXPECT_EQ(control->UpdateUI(120, CComVariant(7L)), S_OK);
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"<DTMInfo")), E_FAIL);
    EXPECT_EQ(control->UpdateUI(1, CComVariant(L"<DTMInfo isCommunicating='1'/>")), S_OK);
    const auto notes = control->Notifications();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].data, L"7");
    EXPECT_EQ(notes[2].id, 1);
}

} // namespace
} // namespace frameconsole
