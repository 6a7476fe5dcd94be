// The frame's drive of one DTM against a DTM double created by ProgID: the new and the existing
// path, the waits for the DTM's events, refusals carrying the DTM's texts, and user interfaces.
#include "frame/services/DtmSession.h"
#include "frame/services/tests/DtmDouble.h"

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Memory.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace frameservices {
namespace {

using namespace frametest;

class DtmSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const std::string folder =
            (std::filesystem::temp_directory_path() / ("dtmsession-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        ::setenv("DTM_REGISTRY_DIR", folder.c_str(), 1);
        win32::ReloadRegistryForTest();
        auto create = [](IUnknown*, REFIID riid, void** ppv) {
            return MakeComObject<CDtmDouble>()->QueryInterface(riid, ppv);
        };
        com::RegisterBuiltinClass(kDoubleClsid, L"Double.Dtm", create);
        com::RegisterBuiltinClass(kNoDtmClsid, L"Double.NoDtm", create);
        AddCategory(kDoubleClsid);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(std::getenv("DTM_REGISTRY_DIR"), ec);
    }
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        CDtmDouble::calls.clear();
        CDtmDouble::refuse.clear();
        CDtmDouble::refuseTimes.clear();
        CDtmDouble::signalRelease = true;
        CControlDouble::calls.clear();
        FrameSettings settings;
        settings.schemaRoot = "/schemas";
        settings.timeout = std::chrono::seconds(30);
        settings.trace = [this](const std::wstring& line) { m_traced.push_back(line); };
        settings.consoleControl = [this](const std::wstring& progId) {
            m_consoleAskedFor = progId;
            return CComPtr<IUnknown>(static_cast<IDtmActiveXControl*>(MakeComObject<CControlDouble>().p));
        };
        m_frame = std::make_unique<CFrame>(std::move(settings));
    }
    void TearDown() override {
        m_frame.reset();
        CoUninitialize();
    }

    std::unique_ptr<CFrame> m_frame;
    std::wstring m_consoleAskedFor;
    std::vector<std::wstring> m_traced;
};

TEST_F(DtmSession, NewPathToConfiguredSavedAndReleasedUnderBothVersions) {
    for (const char* version : {"1.2.1", "1.2"}) {
        SCOPED_TRACE(version);
        CDtmDouble::calls.clear();
        m_frame->Settings().fdtVersion = version;
        CDtmSession session(*m_frame, L"PT-1");
        ASSERT_EQ(session.Create(L"Double.Dtm"), std::nullopt);
        ASSERT_EQ(session.StartNew(L"PT 200", "maintenance"), std::nullopt);
        ASSERT_EQ(session.SetSlaveAddress(5), std::nullopt);
        EXPECT_TRUE(session.IsDirty());
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(session.Save(bytes, true), std::nullopt);
        EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_FALSE(session.IsDirty());
        ASSERT_EQ(session.Release(), std::nullopt);
        EXPECT_EQ(session.Dtm(), nullptr);

        const auto& calls = CDtmDouble::calls;
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(calls[0], L"IPersistStreamInit::InitNew");
        EXPECT_EQ(
            calls[1],
            std::string(version) == "1.2"
                ? L"Environment(PT-1)"
                : L"Environment2(PT-1, <FDT><FDTVersion major=\"1\" minor=\"2\" release=\"1\"/></FDT>)");
        EXPECT_NE(calls[2].find(L"PT 200"), std::wstring::npos) << calls[2];
        EXPECT_EQ(calls[2].find(L"PT 100"), std::wstring::npos) << calls[2];
        EXPECT_NE(calls[3].find(L"userLevel=\"maintenance\""), std::wstring::npos) << calls[3];
        EXPECT_NE(
            calls[4].find(L"<DtmDevice fdt:tag=\"PT-1\"><BusInformation><SlaveAddress slaveAddress=\"5\""),
            std::wstring::npos)
            << calls[4];
        EXPECT_EQ(calls[5], L"Save(clear)");
        EXPECT_EQ(calls[6], L"PrepareToRelease");
    }
}

TEST_F(DtmSession, ExistingPathLoadsTheSavedBytesAndSavesThemUnchanged) {
    CDtmSession session(*m_frame, L"PT-1");
    ASSERT_EQ(session.Create(L"Double.Dtm"), std::nullopt);
    const std::vector<std::uint8_t> stored{0x78, 0x67, 0, 0xFF, 4};
    ASSERT_EQ(session.StartExisting(stored, "planningEngineer"), std::nullopt);
    EXPECT_EQ(CDtmDouble::loaded, stored);
    std::vector<std::uint8_t> saved;
    ASSERT_EQ(session.Save(saved, false), std::nullopt);
    EXPECT_EQ(saved, stored);
    EXPECT_EQ(CDtmDouble::calls[0], L"Load");
}

TEST_F(DtmSession, RefusalsNameTheCallAndCarryTheDtmsText) {
    CDtmDouble::refuse[L"Config"] = true;
    CDtmSession session(*m_frame, L"PT-1");
    ASSERT_EQ(session.Create(L"Double.Dtm"), std::nullopt);
    const auto failure = session.StartNew(L"", "observer");
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "\"PT-1\": IDtm::Config was refused; Permission not granted");
    // The trace shows the DTM's event inside the call that refused, each with its thread.
    const std::wstring thread = L"[thread " + std::to_wstring(GetCurrentThreadId()) + L"] PT-1 ";
    ASSERT_GE(m_traced.size(), 2u);
    EXPECT_EQ(m_traced[m_traced.size() - 2], thread + L"OnErrorMessage(<null>, Permission not granted)");
    EXPECT_EQ(m_traced.back(), thread + L"IDtm::Config -> false");

    const auto unknown = session.StartNew(L"PT 900", "observer");
    ASSERT_TRUE(unknown);
    EXPECT_NE(unknown->find("no device type \"PT 900\" (it has \"PT 100\", \"PT 200\")"), std::string::npos)
        << *unknown;
}

TEST_F(DtmSession, OnlyRegisteredClassesOfTheDtmCategoryAreCreated) {
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"Nowhere.Dtm", "the class is not registered"},
        {L"Double.NoDtm", "the class is not an FDT DTM"},
    };
    for (const auto& [progId, reason] : cases) {
        CDtmSession session(*m_frame, L"PT-1");
        const auto failure = session.Create(progId);
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find(reason), std::string::npos) << *failure;
        EXPECT_EQ(session.Dtm(), nullptr);
    }
}

TEST_F(DtmSession, WaitsForTheReleaseEventsAndTimesOutNamingThem) {
    {
        CDtmSession session(*m_frame, L"PT-1");
        ASSERT_EQ(session.Create(L"Double.Dtm"), std::nullopt);
        ASSERT_EQ(session.StartNew(L"", "planningEngineer"), std::nullopt);
        ASSERT_EQ(session.Connect(nullptr), std::nullopt);
        ASSERT_EQ(session.Disconnect(), std::nullopt);
        EXPECT_EQ(CDtmDouble::calls.back(), L"ReleaseCommunication");
        EXPECT_FALSE(session.Connected());
    }
    m_frame->Settings().timeout = std::chrono::milliseconds(50);
    CDtmDouble::signalRelease = false;
    CDtmSession session(*m_frame, L"PT-2");
    ASSERT_EQ(session.Create(L"Double.Dtm"), std::nullopt);
    ASSERT_EQ(session.StartNew(L"", "planningEngineer"), std::nullopt);
    const auto failure = session.Release();
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "\"PT-2\": no OnPreparedToRelease within 50 ms");
    EXPECT_EQ(session.Dtm(), nullptr); // let go all the same
}

TEST_F(DtmSession, ABusyDtmIsAskedAgainToReleaseItsCommunicationUntilTheTimeOut) {
    CDtmSession session(*m_frame, L"PT-1");
    ASSERT_EQ(session.Create(L"Double.Dtm"), std::nullopt);
    ASSERT_EQ(session.StartNew(L"", "planningEngineer"), std::nullopt);
    ASSERT_EQ(session.Connect(nullptr), std::nullopt);
    CDtmDouble::refuseTimes[L"PrepareToReleaseCommunication"] = 2;
    ASSERT_EQ(session.Disconnect(), std::nullopt);
    EXPECT_EQ(
        std::count(CDtmDouble::calls.begin(), CDtmDouble::calls.end(), L"PrepareToReleaseCommunication"), 3);
    EXPECT_FALSE(session.Connected());

    ASSERT_EQ(session.Connect(nullptr), std::nullopt);
    CDtmDouble::refuse[L"PrepareToReleaseCommunication"] = true;
    m_frame->Settings().timeout = std::chrono::milliseconds(600);
    const auto failure = session.Disconnect();
    ASSERT_TRUE(failure);
    // The DTM's text once, however often it was asked.
    EXPECT_EQ(
        *failure,
        "\"PT-1\": IDtm::PrepareToReleaseCommunication was refused; The method cannot be cancelled now");
    EXPECT_TRUE(session.Connected());
    CDtmDouble::refuse.clear();
}

TEST_F(DtmSession, AnInterruptEndsAWaitAtOnce) {
    HANDLE interrupt = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    m_frame->Settings().interrupt = interrupt;
    CDtmSession session(*m_frame, L"PT-1");
    const auto failure = session.Container().WaitFor(L"OnPreparedToRelease", std::chrono::hours(1));
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("interrupted"), std::string::npos) << *failure;
    m_frame->Settings().interrupt = nullptr;
    CloseHandle(interrupt);
}

TEST_F(DtmSession, UserInterfacesOpenWithAnInvokeIdAndCloseOnRequest) {
    CDtmSession session(*m_frame, L"PT-1");
    ASSERT_EQ(session.Create(L"Double.Dtm"), std::nullopt);
    ASSERT_EQ(session.StartNew(L"", "planningEngineer"), std::nullopt);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(session.Container().OpenActiveXControlRequest(nullptr, CComBSTR(L"<call/>"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(m_consoleAskedFor, L"Missing.Console"); // not registered: the console control stands in
    ASSERT_EQ(CControlDouble::calls.size(), 1u);
    EXPECT_EQ(CControlDouble::calls[0], L"Init(fdtframe-ui-1, <call/>, dtm)");
    EXPECT_EQ(m_frame->OpenUserInterfaces(), 1u);

    ok = VARIANT_FALSE;
    session.Container().CloseActiveXControlRequest(CComBSTR(L"fdtframe-ui-9"), &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);
    session.Container().CloseActiveXControlRequest(CComBSTR(L"fdtframe-ui-1"), &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(CControlDouble::calls.back(), L"PrepareToRelease");
    EXPECT_EQ(m_frame->OpenUserInterfaces(), 0u);

    // Still open at the release: closed before the DTM is.
    ASSERT_EQ(m_frame->OpenUserInterface(L"PT-1", L"<call/>"), std::nullopt);
    ASSERT_EQ(session.Release(), std::nullopt);
    EXPECT_EQ(CControlDouble::calls.back(), L"PrepareToRelease");
    EXPECT_EQ(m_frame->OpenUserInterfaces(), 0u);
}

TEST(DtmDocuments, SlaveAddressGoesIntoTheBusInformation) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"<FDT><DtmDevice/></FDT>", L"<FDT><DtmDevice><BusInformation><SlaveAddress slaveAddress=\"7\"/>"},
        {L"<p:FDT xmlns:p='x'><p:DtmDevice/></p:FDT>",
         L"<p:DtmDevice><p:BusInformation><p:SlaveAddress slaveAddress"},
        {L"<FDT><DtmDevice><BusInformation><SlaveAddress slaveAddress='0' "
         L"fdt:readAccess='x'/></BusInformation>"
         L"</DtmDevice></FDT>",
         L"<SlaveAddress slaveAddress=\"7\" fdt:readAccess=\"x\"/></BusInformation></DtmDevice>"},
    };
    for (const auto& [document, expected] : cases) {
        const auto changed = WithSlaveAddress(document, 7);
        ASSERT_TRUE(changed) << document;
        EXPECT_NE(changed->find(expected), std::wstring::npos) << *changed;
    }
    EXPECT_FALSE(WithSlaveAddress(L"<FDT/>", 7));
    EXPECT_FALSE(WithSlaveAddress(L"<FDT", 7));
}

TEST(DtmDocuments, FunctionCallForOfAnApplication) {
    const wchar_t* functions =
        L"<FDT xmlns:appId='x-schema:FDTApplicationIdSchema.xml'><StandardFunctions>"
        L"<StandardFunction functionId='2'><appId:ApplicationId applicationId='fdtOfflineParameterize'/>"
        L"</StandardFunction><StandardFunction functionId='3'><appId:ApplicationId "
        L"applicationId='fdtOnlineParameterize'/></StandardFunction></StandardFunctions><Functions>"
        L"<Function functionId='10'><appId:FDTApplicationIds><appId:ApplicationId "
        L"applicationId='fdtObserve'/>"
        L"</appId:FDTApplicationIds></Function></Functions></FDT>";
    const auto online = FunctionCallFor(functions, L"fdtOnlineParameterize");
    ASSERT_TRUE(online);
    EXPECT_NE(online->find(L"<FDTFunctionCall func:functionId=\"3\""), std::wstring::npos) << *online;
    const auto observe = FunctionCallFor(functions, L"fdtObserve");
    ASSERT_TRUE(observe);
    EXPECT_NE(observe->find(L"func:functionId=\"10\""), std::wstring::npos) << *observe;
    EXPECT_FALSE(FunctionCallFor(functions, L"fdtAuditTrail"));
    EXPECT_EQ(DeviceTypeNames(kInformation), (std::vector<std::wstring>{L"PT 100", L"PT 200"}));
}

} // namespace
} // namespace frameservices
