// The DTM's COM class as the frame meets it: registration, creation through the registry alone,
// its interfaces, aggregation, its references and its lifetime.
#include "Tessaro/tests/ServerFixture.h"

#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/com/tests/OuterUnknownDouble.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/fdt/MethodInteraction.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cwctype>
#include <string>
#include <vector>

namespace {

const wchar_t* const kClsid = L"{8aa83eda-82ab-441f-abbe-b5676ad5b43d}";
const CLSID kClassId = DTM_GUID("{8aa83eda-82ab-441f-abbe-b5676ad5b43d}");

// "<missing>" when the key or value is not there.
std::wstring Read(const std::wstring& key, const wchar_t* name = nullptr) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return L"<missing>";
    return buffer;
}

bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The parent channel's interface; never asked anything by the tests that hand it over.
class CCommunicationDouble : public CComObjectBase<CCommunicationDouble, IFdtCommunication> {
public:
    HRESULT Abort(BSTR) override { return E_NOTIMPL; }
    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT TransactionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetSupportedProtocols(BSTR*) override { return E_NOTIMPL; }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

class DTMCoreTest : public CTessaroServerTest {};

} // namespace

TEST_F(DTMCoreTest, RegistrationWritesTheClassItsProgIdsAndItsAppId) {
    const std::wstring clsidKey = std::wstring(L"CLSID\\") + kClsid;
    const std::wstring appId = Read(clsidKey, L"AppID");
    struct Entry {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    };
    const std::vector<Entry> entries = {
        {L"Tessaro.DTMCore.1", nullptr, L"DTMCore Class"},
        {L"Tessaro.DTMCore.1\\CLSID", nullptr, kClsid},
        {L"Tessaro.DTMCore", nullptr, L"DTMCore Class"},
        {L"Tessaro.DTMCore\\CLSID", nullptr, kClsid},
        {L"Tessaro.DTMCore\\CurVer", nullptr, L"Tessaro.DTMCore.1"},
        {clsidKey, nullptr, L"DTMCore Class"},
        {clsidKey + L"\\ProgID", nullptr, L"Tessaro.DTMCore.1"},
        {clsidKey + L"\\VersionIndependentProgID", nullptr, L"Tessaro.DTMCore"},
        {clsidKey + L"\\InprocServer32", nullptr,
         win32::SystemPath(std::filesystem::canonical(DTM_TESSARO_SERVER).string())},
        {clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {clsidKey + L"\\TypeLib", nullptr, L"{0808005e-9acb-4955-b8ef-c3653b6c44e7}"},
        {L"AppID\\" + appId, nullptr, L"Tessaro"},
        {L"AppID\\Tessaro.DLL", L"AppID", appId},
    };
    for (const Entry& entry : entries)
        EXPECT_EQ(Lower(Read(entry.key, entry.name)), Lower(entry.value))
            << std::string(entry.key.begin(), entry.key.end());
    EXPECT_NE(appId, L"<missing>");
    const std::vector<std::wstring> keys = {
        clsidKey + L"\\Programmable",
        clsidKey + L"\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}",
        clsidKey + L"\\Implemented Categories\\{036D1491-387B-11D4-86E1-00E0987270B9}",
    };
    for (const std::wstring& key : keys)
        EXPECT_TRUE(KeyExists(key)) << std::string(key.begin(), key.end());

    ASSERT_EQ(CallServer("DllUnregisterServer"), S_OK);
    for (const Entry& entry : entries)
        EXPECT_FALSE(KeyExists(entry.key)) << std::string(entry.key.begin(), entry.key.end());
    EXPECT_FALSE(KeyExists(clsidKey));
    EXPECT_TRUE(KeyExists(L"CLSID")) << "the root of the classes stays";
}

TEST_F(DTMCoreTest, CreatedByClassIdAndProgIdItAnswersItsInterfacesInOrder) {
    OnFrame([&] {
        CComPtr<IUnknown> byClassId;
        ASSERT_EQ(byClassId.CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        CComPtr<IUnknown> byProgId;
        ASSERT_EQ(byProgId.CoCreateInstance(kProgId, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        EXPECT_NE(byClassId.p, byProgId.p) << "two objects";

        const std::vector<IID> answered = {IID_IDTMCore,
                                           IID_IDispatch,
                                           IID_IDtm,
                                           IID_IDtm2,
                                           IID_IDtmActiveXInformation,
                                           IID_IDTMBaseServices,
                                           IID_IDtmInformation,
                                           IID_IDtmParameter,
                                           IID_IFdtEvents,
                                           IID_IPersistStreamInit,
                                           IID_IPersist,
                                           IID_IDtmChannel,
                                           IID_IDtmDocumentation,
                                           IID_IFdtCommunicationEvents,
                                           IID_IParameterAccess,
                                           IID_IUserInteraction,
                                           IID_IMethodInteraction,
                                           IID_IDtmInformation2,
                                           IID_IWendrakeAccess};
        for (const IID& iid : answered) {
            CComPtr<IUnknown> answer;
            EXPECT_EQ(byProgId->QueryInterface(iid, reinterpret_cast<void**>(&answer)), S_OK)
                << text::ToUtf8(GuidToString(iid));
            CComPtr<IUnknown> identity;
            ASSERT_EQ(answer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
            EXPECT_EQ(identity.p, byProgId.p) << "one identity";
        }

        CComPtr<IDTMCore> first;
        CComPtr<IDtm> dtm;
        CComPtr<IDispatch> dispatch;
        ASSERT_EQ(byProgId->QueryInterface(&first), S_OK);
        ASSERT_EQ(byProgId->QueryInterface(&dtm), S_OK);
        ASSERT_EQ(byProgId->QueryInterface(&dispatch), S_OK);
        EXPECT_EQ(static_cast<void*>(byProgId.p), static_cast<void*>(first.p));
        EXPECT_EQ(static_cast<void*>(dispatch.p), static_cast<void*>(dtm.p));

        CComPtr<IPersist> persist;
        ASSERT_EQ(byProgId->QueryInterface(&persist), S_OK);
        CLSID named{};
        ASSERT_EQ(persist->GetClassID(&named), S_OK);
        EXPECT_EQ(named, kClassId) << "a frame finds the DTM's folder by its class";

        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ(byProgId->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(byProgId->QueryInterface(IID_IFdtCommunicationEvents2, &none), E_NOINTERFACE);

        UINT count = 7;
        EXPECT_EQ(dispatch->GetTypeInfoCount(&count), E_NOTIMPL);
        EXPECT_EQ(count, 0u);
        ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
        EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), E_NOTIMPL);
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr), E_NOTIMPL);
        EXPECT_EQ(dispatch->Invoke(0, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);

        for (IUnknown* each : {byClassId.p, byProgId.p}) {
            CComPtr<IDtm> own;
            ASSERT_EQ(each->QueryInterface(&own), S_OK);
            VARIANT_BOOL done = VARIANT_FALSE;
            CComPtr<IPersistStreamInit> persist;
            ASSERT_EQ(own->QueryInterface(&persist), S_OK);
            ASSERT_EQ(persist->InitNew(), S_OK);
            CComBSTR tag(L"PT-1");
            ASSERT_EQ(own->Environment(tag, Container(), &done), S_OK);
            ASSERT_EQ(own->PrepareToRelease(&done), S_OK);
        }
    });
    OnFrame([] {});
}

TEST_F(DTMCoreTest, AggregatedEveryUnknownCallReachesTheOuterObject) {
    COuterUnknownDouble outer;
    OnFrame([&] {
        CComPtr<IDtm> refused;
        EXPECT_EQ(CoCreateInstance(kClassId, &outer, CLSCTX_INPROC_SERVER, IID_IDtm,
                                   reinterpret_cast<void**>(&refused)),
                  CLASS_E_NOAGGREGATION)
            << "an aggregate hands out its inner IUnknown only";
        EXPECT_EQ(outer.count.load(), 1);

        ASSERT_EQ(CoCreateInstance(kClassId, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&outer.inner)),
                  S_OK);
        // The DTM holds its own IDtm, which is the outer object's reference now.
        EXPECT_EQ(outer.count.load(), 2);

        CComPtr<IDtm> dtm;
        ASSERT_EQ(outer.QueryInterface(IID_IDtm, reinterpret_cast<void**>(&dtm)), S_OK);
        EXPECT_EQ(outer.count.load(), 3) << "the interface counts on the outer object";
        const int queries = outer.queries.load();
        CComPtr<IUnknown> identity;
        ASSERT_EQ(dtm->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity.p, static_cast<IUnknown*>(&outer));
        EXPECT_EQ(outer.queries.load(), queries + 1);
        identity.Release();
        CComPtr<IDtmInformation> information;
        ASSERT_EQ(dtm->QueryInterface(&information), S_OK);
        EXPECT_EQ(outer.queries.load(), queries + 2);
        information.Release();
        EXPECT_EQ(dtm->AddRef(), 4u);
        EXPECT_EQ(dtm->Release(), 3u);

        CComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(dtm->QueryInterface(&persist), S_OK);
        ASSERT_EQ(persist->InitNew(), S_OK);
        persist.Release();
        VARIANT_BOOL done = VARIANT_FALSE;
        CComBSTR tag(L"PT-1");
        ASSERT_EQ(dtm->Environment(tag, Container(), &done), S_OK);
        ASSERT_EQ(dtm->PrepareToRelease(&done), S_OK);
        dtm.Release();
    });
    OnFrame([] {});
    EXPECT_TRUE(HasHeard(L"OnPreparedToRelease PT-1"));
    EXPECT_EQ(outer.count.load(), 1) << "the DTM let go of the outer object";
    EXPECT_EQ(CallServer("DllCanUnloadNow"), S_FALSE) << "the outer object still holds the inner one";
    OnFrame([&] { outer.inner.Release(); });
    EXPECT_EQ(CallServer("DllCanUnloadNow"), S_OK);
}

TEST_F(DTMCoreTest, CommunicationEventsAnswerAndChangeNothing) {
    CComPtr<IDtm> dtm = Create<IDtm>();
    ASSERT_TRUE(dtm);
    Enable(dtm);
    Frame().Clear();
    OnFrame([&] {
        CComPtr<IFdtCommunicationEvents> events;
        ASSERT_EQ(dtm->QueryInterface(&events), S_OK);
        CComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(dtm->QueryInterface(&persist), S_OK);
        const HRESULT dirty = persist->IsDirty();
        CComBSTR id(L"7");
        CComBSTR response(L"<FDT/>");
        for (BSTR text : {static_cast<BSTR>(nullptr), static_cast<BSTR>(response)}) {
            EXPECT_EQ(events->OnAbort(text), S_OK);
            EXPECT_EQ(events->OnConnectResponse(id, text), S_OK);
            EXPECT_EQ(events->OnDisconnectResponse(text, text), S_OK);
            EXPECT_EQ(events->OnTransactionResponse(id, text), S_OK);
        }
        EXPECT_EQ(persist->IsDirty(), dirty);
    });
    EXPECT_TRUE(Frame().Lines().empty());
    PrepareToRelease(dtm);
    OnFrame([&] { dtm.Release(); });
}

// The device methods reach the core: without a worker nothing is queued, and cancel and answer
// without a running method agree.
TEST_F(DTMCoreTest, MethodInteractionReachesTheCore) {
    CComPtr<IDtm> dtm = Create<IDtm>();
    ASSERT_TRUE(dtm);
    Enable(dtm);
    OnFrame([&] {
        CComPtr<IMethodInteraction> methods;
        ASSERT_EQ(dtm->QueryInterface(&methods), S_OK);
        CComBSTR caller(L"Sorrelin.KorvanePyrel1Ctrl");
        CComBSTR name(L"self_test");
        CComBSTR response(L"<Response clicked='ok'/>");
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(methods->ExecuteMethod(caller, name, &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ(methods->CancelMethod(caller, &result), S_OK);
        EXPECT_EQ(result, VARIANT_TRUE);
        result = VARIANT_FALSE;
        EXPECT_EQ(methods->SetMethodResponse(response, &result), S_OK);
        EXPECT_EQ(result, VARIANT_TRUE);
        EXPECT_EQ(methods->ExecuteMethod(caller, name, nullptr), E_POINTER);
    });
    PrepareToRelease(dtm);
    OnFrame([&] { dtm.Release(); });
}

TEST_F(DTMCoreTest, InterfaceArgumentsEndEachCallAtTheirOldCount) {
    using Environment = std::function<HRESULT(IDtm*, BSTR, VARIANT_BOOL*)>;
    const std::vector<std::pair<const char*, Environment>> environments = {
        {"IDtm::Environment",
         [&](IDtm* dtm, BSTR tag, VARIANT_BOOL* done) { return dtm->Environment(tag, Container(), done); }},
        {"IDtm2::Environment2",
         [&](IDtm* dtm, BSTR tag, VARIANT_BOOL* done) {
             CComPtr<IDtm2> dtm2;
             EXPECT_EQ(dtm->QueryInterface(&dtm2), S_OK);
             return dtm2->Environment2(tag, Container(), nullptr, done);
         }},
    };
    auto containerCount = [&] { return Frame().RefCountForTest(); };
    const long before = containerCount();
    CComPtr<CCommunicationDouble> communication = MakeComObject<CCommunicationDouble>();
    for (const auto& entry : environments) {
        // A named copy: lambdas cannot capture structured bindings in every compiler we build with.
        const Environment& environment = entry.second;
        SCOPED_TRACE(entry.first);
        Frame().Clear();
        CComPtr<IDtm> dtm = Create<IDtm>();
        ASSERT_TRUE(dtm);
        OnFrame([&] {
            CComBSTR tag(L"PT-1");
            EXPECT_EQ(environment(dtm, tag, nullptr), E_POINTER);
            EXPECT_EQ(containerCount(), before);
            VARIANT_BOOL done = VARIANT_TRUE;
            EXPECT_EQ(environment(dtm, tag, &done), S_OK);
            EXPECT_EQ(done, VARIANT_FALSE) << "refused before the data set exists";
            EXPECT_EQ(containerCount(), before);

            EXPECT_EQ(dtm->SetCommunication(communication, &done), S_OK);
            EXPECT_EQ(done, VARIANT_FALSE) << "refused before the DTM is configured";
            EXPECT_EQ(communication->RefCountForTest(), 1);
            EXPECT_EQ(dtm->SetCommunication(communication, nullptr), E_POINTER);
            EXPECT_EQ(communication->RefCountForTest(), 1);

            CComPtr<IPersistStreamInit> persist;
            ASSERT_EQ(dtm->QueryInterface(&persist), S_OK);
            ASSERT_EQ(persist->InitNew(), S_OK);
            EXPECT_EQ(environment(dtm, tag, &done), S_OK);
            EXPECT_EQ(done, VARIANT_TRUE);
            EXPECT_EQ(containerCount(), before + 1) << "the interface table's reference";
            CComBSTR other(L"PT-2");
            EXPECT_EQ(environment(dtm, other, &done), S_OK);
            EXPECT_EQ(done, VARIANT_FALSE) << "a second environment is refused";
            EXPECT_EQ(containerCount(), before + 1);
        });
        PrepareToRelease(dtm);
        EXPECT_EQ(containerCount(), before) << "the released DTM holds nothing of the frame's";
        OnFrame([&] { dtm.Release(); });
    }
}

TEST_F(DTMCoreTest, TheLastReleaseEndsTheObjectOnlyAfterPrepareToRelease) {
    CComPtr<IStream> saved;
    OnFrame([&] {
        CComPtr<IDtm> configured = ConfigureDtm(Container());
        ASSERT_TRUE(configured);
        CComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(configured->QueryInterface(&persist), S_OK);
        ASSERT_EQ(CreateMemoryStream(&saved), S_OK);
        ASSERT_EQ(persist->Save(saved, TRUE), S_OK);
        persist.Release();
        AbandonDtm(configured);
    });
    OnFrame([] {});
    ASSERT_EQ(CallServer("DllCanUnloadNow"), S_OK);

    struct Case {
        const char* state;
        std::function<CComPtr<IDtm>()> bringUp;
    };
    const std::vector<Case> cases = {
        {"NewEnabled",
         [&] {
             CComPtr<IDtm> dtm = Create<IDtm>();
             if (dtm)
                 Enable(dtm);
             return dtm;
         }},
        {"Configured, new data set",
         [&] {
             CComPtr<IDtm> dtm;
             OnFrame([&] { dtm = ConfigureDtm(Container()); });
             return dtm;
         }},
        {"Configured, loaded data set",
         [&] {
             CComPtr<IDtm> dtm;
             OnFrame([&] { dtm = ConfigureDtm(Container(), saved); });
             return dtm;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Frame().Clear();
        CComPtr<IDtm> dtm = c.bringUp();
        ASSERT_TRUE(dtm);
        IDtm* raw = dtm.p;
        OnFrame([&] { EXPECT_EQ(dtm.Detach()->Release(), 1u) << "the DTM holds itself"; });
        OnFrame([] {});
        EXPECT_EQ(CallServer("DllCanUnloadNow"), S_FALSE);

        // Still alive: the frame may come back to it.
        OnFrame([&] { dtm = raw; });
        PrepareToRelease(dtm);
        EXPECT_EQ(CallServer("DllCanUnloadNow"), S_FALSE);
        ULONG left = 1;
        OnFrame([&] { left = dtm.Detach()->Release(); });
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(CallServer("DllCanUnloadNow"), S_OK);
    }
}

// Configured, the DTM takes the parent channel: the interface table's reference stays while it is
// bound, nothing of the forwarder's.
TEST_F(DTMCoreTest, TheParentChannelKeepsOnlyTheTablesReference) {
    CComPtr<IDtm> dtm;
    OnFrame([&] { dtm = ConfigureDtm(Container()); });
    ASSERT_TRUE(dtm);
    CComPtr<CCommunicationDouble> communication = MakeComObject<CCommunicationDouble>();
    OnFrame([&] {
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(dtm->SetCommunication(communication, &done), S_OK);
        EXPECT_EQ(done, VARIANT_TRUE);
        EXPECT_EQ(communication->RefCountForTest(), 2);
        EXPECT_EQ(dtm->SetCommunication(communication, &done), S_OK);
        EXPECT_EQ(done, VARIANT_FALSE) << "a second one is refused";
        EXPECT_EQ(communication->RefCountForTest(), 2);
        EXPECT_EQ(dtm->ReleaseCommunication(&done), S_OK);
        EXPECT_EQ(done, VARIANT_TRUE);
        EXPECT_EQ(communication->RefCountForTest(), 1);
    });
    PrepareToRelease(dtm);
    OnFrame([&] { dtm.Release(); });
    EXPECT_EQ(CallServer("DllCanUnloadNow"), S_OK);
}

// The server copied with settings that trace everything: its log shows the order of the end.
TEST_F(DTMCoreTest, TheLastReleaseRunsTheFinalStepThenEndsTheDeviceModelFirst) {
    namespace fs = std::filesystem;
    const fs::path module = m_server->Root() / "module";
    const fs::path server = fs::path(DTM_TESSARO_SERVER).parent_path();
    fs::create_directories(module);
    fs::copy_file(DTM_TESSARO_SERVER, module / "Tessaro.so");
    for (const char* folder : {"XML", "NLS"})
        fs::copy(server / folder, module / folder, fs::copy_options::recursive);
    std::ofstream(module / "XML" / "DTMSettings.xml", std::ios::trunc)
        << "<configuration><appSettings>"
           "<add key='Logger' LogLevel='5' LogFilename='Logs\\order.log' Truncate='1'/>"
           "</appSettings></configuration>";
    HMODULE copy = LoadLibraryW(win32::WindowsPath((module / "Tessaro.so").string()).c_str());
    ASSERT_NE(copy, nullptr);
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(copy, "DllRegisterServer"));
    ASSERT_EQ(registerServer ? registerServer() : E_FAIL, S_OK);

    OnFrame([&] {
        CComPtr<IDtm> dtm = ConfigureDtm(Container());
        ASSERT_TRUE(dtm);
        AbandonDtm(dtm);
    });
    OnFrame([] {});
    FreeLibrary(copy);

    std::ifstream log(m_server->Root() / "appdata" / "Orbelle" / "DTMlogging" / "order.log");
    std::vector<std::string> order;
    for (std::string line; std::getline(log, line);)
        for (const char* mark : {"CDTMBase::Terminate", "CDTMBaseImpl::~CDTMBaseImpl",
                                 "Shutting down Device Model", "CDTMBase::~CDTMBase"})
            if (line.find(mark) != std::string::npos)
                order.emplace_back(mark);
    // The last release: its final step asks the base services to end (gone already with the
    // release of PrepareToRelease), then the model goes, then the rest.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
              (std::vector<std::string>{"CDTMBase::Terminate", "Shutting down Device Model",
                                        "CDTMBase::~CDTMBase"}));
}

TEST_F(DTMCoreTest, ACoreThatCannotStartFailsTheCreation) {
    // No channel dictionary, and no satellite library that could register one.
    com::SetBuiltinClassEnabled(CLSID_ChannelCollection, false);
    OnFrame([&] {
        CComPtr<IUnknown> dtm;
        EXPECT_EQ(dtm.CoCreateInstance(kProgId, nullptr, CLSCTX_INPROC_SERVER), E_FAIL);
        EXPECT_FALSE(dtm);
    });
    com::SetBuiltinClassEnabled(CLSID_ChannelCollection, true);
    EXPECT_EQ(CallServer("DllCanUnloadNow"), S_OK) << "the failed object is gone";
}

TEST_F(DTMCoreTest, DocumentationRequestsReachTheCore) {
    CComPtr<IDtm> dtm = Create<IDtm>();
    ASSERT_TRUE(dtm);
    Enable(dtm);
    OnFrame([&] {
        CComPtr<IDtmDocumentation> documentation;
        ASSERT_EQ(dtm->QueryInterface(&documentation), S_OK);
        EXPECT_EQ(documentation->GetDocumentation(CComBSTR(L"<FDT/>"), nullptr), E_POINTER);
        // Refused before a data set is configured: an empty text all the same.
        BSTR text = nullptr;
        EXPECT_EQ(documentation->GetDocumentation(CComBSTR(L"<FDT/>"), &text), S_OK);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::wstring(text), L"");
        SysFreeString(text);
    });
    PrepareToRelease(dtm);
    OnFrame([&] { dtm.Release(); });
}
