// The frame's drive of one DTM against a DTM double created by ProgID: the new and the existing
// path, the waits for the DTM's events, refusals carrying the DTM's texts, and user interfaces.
#include "frame/services/DtmSession.h"

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Memory.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace frameservices {
namespace {

constexpr CLSID kDoubleClsid = DTM_GUID("{5D2A7E10-3C44-4B8E-9E51-0A6C2B7F4D11}");
constexpr CLSID kNoDtmClsid = DTM_GUID("{5D2A7E10-3C44-4B8E-9E51-0A6C2B7F4D12}");

const wchar_t* const kInformation =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DtmInfo><DtmDeviceTypes>"
    L"<fdt:DtmDeviceType><fdt:VersionInformation name='PT 100'/></fdt:DtmDeviceType>"
    L"<fdt:DtmDeviceType><fdt:VersionInformation name='PT 200'/></fdt:DtmDeviceType>"
    L"</DtmDeviceTypes></DtmInfo></FDT>";

// What a frame sees of a DTM: every call recorded; the release events come from a worker thread
// through the interface table, as a DTM sends them.
class CDtmDouble : public CComObjectBase<CDtmDouble, IDtm, IDtm2, IPersistStreamInit, IDtmInformation,
                                         IDtmParameter, IDtmActiveXInformation> {
public:
    static inline std::vector<std::wstring> calls;
    static inline std::vector<std::uint8_t> loaded;
    static inline std::map<std::wstring, bool> refuse; // by call name
    static inline bool signalRelease = true;
    static inline std::wstring parameters =
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DtmDevice fdt:tag='PT-1'/></FDT>";

    ~CDtmDouble() override {
        if (m_worker.joinable())
            m_worker.join();
    }
    HRESULT Environment(BSTR tag, IFdtContainer* container, VARIANT_BOOL* r) override {
        m_container = container;
        return Answer(L"Environment(" + std::wstring(tag) + L")", r);
    }
    HRESULT Environment2(BSTR tag, IFdtContainer* container, BSTR version, VARIANT_BOOL* r) override {
        m_container = container;
        return Answer(L"Environment2(" + std::wstring(tag) + L", " + version + L")", r);
    }
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* r) override {
        return Answer(L"InitNew(" + std::wstring(deviceType) + L")", r);
    }
    HRESULT Config(BSTR user, VARIANT_BOOL* r) override {
        if (refuse[L"Config"] && m_container) {
            CComPtr<IDtmEvents> events;
            m_container->QueryInterface(__uuidof(IDtmEvents), reinterpret_cast<void**>(&events));
            events->OnErrorMessage(nullptr, CComBSTR(L"Permission not granted"));
        }
        return Answer(L"Config(" + std::wstring(user) + L")", r);
    }
    HRESULT SetCommunication(IFdtCommunication*, VARIANT_BOOL* r) override {
        return Answer(L"SetCommunication", r);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* r) override {
        if (signalRelease)
            SignalFromWorker(&IDtmEvents::OnPreparedToRelease);
        return Answer(L"PrepareToRelease", r);
    }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* r) override {
        SignalFromWorker(&IDtmEvents::OnPreparedToReleaseCommunication);
        return Answer(L"PrepareToReleaseCommunication", r);
    }
    HRESULT ReleaseCommunication(VARIANT_BOOL* r) override { return Answer(L"ReleaseCommunication", r); }
    HRESULT PrepareToDelete(VARIANT_BOOL* r) override { return Answer(L"PrepareToDelete", r); }
    HRESULT SetLanguage(LONG, VARIANT_BOOL* r) override { return Answer(L"SetLanguage", r); }
    HRESULT GetFunctions(BSTR, BSTR* f) override {
        *f = SysAllocString(L"<FDT/>");
        return S_OK;
    }
    HRESULT InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return Answer(L"Invoke", r); }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL* r) override { return Answer(L"Private", r); }
    HRESULT SetSystemGuiLabel(BSTR, VARIANT_BOOL* r) override { return Answer(L"Label", r); }
    HRESULT GetClassID(CLSID* id) override {
        *id = kDoubleClsid;
        return S_OK;
    }
    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override {
        calls.push_back(L"Load");
        loaded.clear();
        std::uint8_t byte = 0;
        ULONG read = 0;
        while (SUCCEEDED(stream->Read(&byte, 1, &read)) && read == 1)
            loaded.push_back(byte);
        m_bytes = loaded;
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clear) override {
        calls.push_back(clear ? L"Save(clear)" : L"Save");
        if (clear)
            m_dirty = false;
        ULONG written = 0;
        return stream->Write(m_bytes.data(), static_cast<ULONG>(m_bytes.size()), &written);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override {
        calls.push_back(L"IPersistStreamInit::InitNew");
        m_bytes = {1, 2, 3};
        return S_OK;
    }
    HRESULT GetInformation(BSTR* information) override {
        *information = SysAllocString(kInformation);
        return S_OK;
    }
    HRESULT GetParameters(BSTR, BSTR* document) override {
        *document = SysAllocString(parameters.c_str());
        return S_OK;
    }
    HRESULT SetParameters(BSTR, BSTR document, VARIANT_BOOL* r) override {
        m_dirty = true;
        return Answer(L"SetParameters(" + std::wstring(document) + L")", r);
    }
    HRESULT GetActiveXGuid(BSTR, BSTR* id) override {
        *id = SysAllocString(L"");
        return S_OK;
    }
    HRESULT GetActiveXProgId(BSTR, BSTR* progId) override {
        *progId = SysAllocString(L"Missing.Console");
        return S_OK;
    }
    void* QueryInterfaceExtra(REFIID riid) {
        if (riid == __uuidof(IPersist))
            return static_cast<IPersist*>(static_cast<IPersistStreamInit*>(this));
        return riid == __uuidof(IDispatch) ? static_cast<IDispatch*>(static_cast<IDtm*>(this)) : nullptr;
    }

private:
    HRESULT Answer(std::wstring call, VARIANT_BOOL* r) {
        const std::wstring name = call.substr(0, call.find(L'('));
        calls.push_back(std::move(call));
        *r = refuse[name] ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    void SignalFromWorker(HRESULT (IDtmEvents::*event)(BSTR)) {
        CComPtr<IDtmEvents> events;
        m_container->QueryInterface(__uuidof(IDtmEvents), reinterpret_cast<void**>(&events));
        DWORD cookie = 0;
        com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(events, __uuidof(IDtmEvents), &cookie);
        if (m_worker.joinable())
            m_worker.join();
        m_worker = std::thread([cookie, event] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            CComPtr<IDtmEvents> proxy;
            com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(cookie, __uuidof(IDtmEvents),
                                                                   reinterpret_cast<void**>(&proxy));
            if (proxy)
                ((*proxy).*event)(nullptr);
            proxy = nullptr;
            com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(cookie);
            CoUninitialize();
        });
    }

    CComPtr<IFdtContainer> m_container;
    std::vector<std::uint8_t> m_bytes;
    bool m_dirty = false;
    std::thread m_worker;
};

// The console control as the frame sees it: Init's arguments and its release.
class CControlDouble : public CComObjectBase<CControlDouble, IDtmActiveXControl> {
public:
    static inline std::vector<std::wstring> calls;
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* r) override {
        calls.push_back(L"Init(" + std::wstring(invokeId) + L", " + functionCall +
                        (dtm ? L", dtm)" : L", null)"));
        *r = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* r) override {
        calls.push_back(L"PrepareToRelease");
        *r = VARIANT_TRUE;
        return S_OK;
    }
};

void AddCategory(REFCLSID clsid) {
    LPOLESTR text = nullptr;
    StringFromCLSID(clsid, &text);
    const std::wstring key =
        L"CLSID\\" + std::wstring(text) + L"\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}";
    CoTaskMemFree(text);
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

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
        CDtmDouble::signalRelease = true;
        CControlDouble::calls.clear();
        FrameSettings settings;
        settings.schemaRoot = "/schemas";
        settings.timeout = std::chrono::seconds(30);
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

TEST(DtmDocuments, StandardFunctionCallOfAnApplication) {
    const wchar_t* functions =
        L"<FDT xmlns:appId='x-schema:FDTApplicationIdSchema.xml'><StandardFunctions>"
        L"<StandardFunction functionId='2'><appId:ApplicationId applicationId='fdtOfflineParameterize'/>"
        L"</StandardFunction><StandardFunction functionId='3'><appId:ApplicationId "
        L"applicationId='fdtOnlineParameterize'/></StandardFunction></StandardFunctions></FDT>";
    const auto online = StandardFunctionCall(functions, L"fdtOnlineParameterize");
    ASSERT_TRUE(online);
    EXPECT_NE(online->find(L"<FDTFunctionCall func:functionId=\"3\""), std::wstring::npos) << *online;
    EXPECT_FALSE(StandardFunctionCall(functions, L"fdtObserve"));
    EXPECT_EQ(DeviceTypeNames(kInformation), (std::vector<std::wstring>{L"PT 100", L"PT 200"}));
}

} // namespace
} // namespace frameservices
