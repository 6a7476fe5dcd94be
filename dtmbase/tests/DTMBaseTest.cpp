// The DTM object's entry points, driven on the frame thread through a test core.
#include "dtmbase/DTMBase.h"

#include "common/ErrorCode.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TempFolder.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "platform/fdt/tests/FrameContainerDouble.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const wchar_t kDeviceType[] = L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
                              L"manufacturerId='54' deviceTypeId='13'><fdt:VersionInformation name='Pyrel' "
                              L"vendor='Orbelle' version='1' date='2005-06-30'/></fdt:DtmDeviceType>";
const wchar_t kRuntime[] = L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='runtime'/>";

std::wstring CallOf(const wchar_t* functionId) {
    return std::wstring(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
                        L"xmlns:func='x-schema:DTMFunctionsSchema.xml' "
                        L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml'><FDTFunctionCall "
                        L"func:functionId='") +
           functionId + L"' ops:operationPhase='notSupported'/></FDT>";
}

class CTestCore : public CDTMBase {
public:
    std::wstring Callback_GetTag() override { return L"TT-1"; }
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return acceptDeviceType; }
    bool Callback_SetCommunication() override { return agreeCommunication; }
    bool Callback_PrepareToReleaseCommunication(bool* deferred) override {
        *deferred = deferSignal;
        return true;
    }
    void Callback_SetLanguage(const std::wstring& id) override { languages.push_back(id); }
    // An item of the newer FDT version, and with stray one that no version knows.
    void Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) override {
        if (!newerParameters)
            return;
        document.SetModifiedInDevice(true);
        if (strayParameter)
            CXMLUtilities::SetAttributeValue(document.GetDocument(), L"//FDT", L"fdt:dataSetState", L"stray");
    }
    bool Callback_ApplyParameterDocument(CDTMParameterDocumentImpl&) override {
        ++applied;
        return parametersChange;
    }
    void Callback_GetFunctions(CComPtr<IXMLDOMDocument> functions, LONG) override {
        functionsSeen = functions;
        functions.p->AddRef();
        referencesInHook = functions.p->Release();
    }

    bool acceptDeviceType = true;
    bool agreeCommunication = true;
    bool deferSignal = false;
    std::vector<std::wstring> languages;
    bool newerParameters = false;
    bool strayParameter = false;
    bool parametersChange = false;
    int applied = 0;
    IXMLDOMDocument* functionsSeen = nullptr;
    ULONG referencesInHook = 0;
};

class DTMBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.Run([this] {
            core = std::make_unique<CTestCore>();
            initialized = core->Initialize(nullptr, nullptr);
        });
        ASSERT_TRUE(initialized);
    }
    void TearDown() override {
        frame.Run([this] {
            if (core)
                core->Terminate();
            core.reset();
        });
    }
    // One VARIANT_BOOL entry point on the frame thread; the HRESULT must be S_OK.
    bool Call(const std::function<HRESULT(VARIANT_BOOL*)>& entry) {
        VARIANT_BOOL result = VARIANT_TRUE;
        HRESULT hr = E_UNEXPECTED;
        frame.Run([&] { hr = entry(&result); });
        EXPECT_EQ(S_OK, hr);
        return result == VARIANT_TRUE;
    }
    LONG State() {
        LONG state = -1;
        frame.Run([&] { state = core->GetState(); });
        return state;
    }
    void Force(LONG state) {
        frame.Run([&] { core->SetState(state, true, L""); });
    }
    bool Environment() {
        return Call([this](VARIANT_BOOL* r) {
            frame.Container()->AddRef();
            return core->_Environment(CComBSTR(L"SYS"), frame.Container(), r);
        });
    }
    bool InitNew() {
        return Call([this](VARIANT_BOOL* r) { return core->_InitNew(CComBSTR(kTestDeviceType), r); });
    }
    bool Config() {
        return Call([this](VARIANT_BOOL* r) { return core->_Config(CComBSTR(kTestUser), r); });
    }
    // To Configured along the new data set's path.
    void Configure() {
        HRESULT hr = E_FAIL;
        frame.Run([&] { hr = core->_InitNew(); });
        ASSERT_EQ(S_OK, hr);
        ASSERT_TRUE(Environment());
        ASSERT_TRUE(InitNew());
        ASSERT_TRUE(Config());
        ASSERT_EQ(DTM_STATE_CONFIGURED, State());
    }
    std::vector<std::wstring> Errors() {
        std::vector<std::wstring> errors;
        for (const LogEntry& entry : logger.Entries())
            if (entry.level == LOG_LEVEL_ERROR)
                errors.push_back(entry.message + L"|" + entry.details);
        return errors;
    }
    size_t FrameCalls(const std::wstring& method) {
        const auto calls = frame.Double().Calls();
        return std::count_if(calls.begin(), calls.end(),
                             [&](const auto& call) { return call.method == method; });
    }

    std::vector<std::vector<std::wstring>> FrameArgs(const std::wstring& method) {
        std::vector<std::vector<std::wstring>> args;
        for (const auto& call : frame.Double().Calls())
            if (call.method == method)
                args.push_back(call.args);
        return args;
    }

    CRecordingLogger logger;
    CFrameContainerThread frame;
    std::unique_ptr<CTestCore> core;
    bool initialized = false;
};

} // namespace

TEST_F(DTMBaseTest, InitializeSetsTheDefaultLanguage) {
    std::wstring id;
    frame.Run([&] { id = core->GetLanguageId(); });
    EXPECT_EQ(L"1033", id);
    EXPECT_EQ(std::vector<std::wstring>{L"1033"}, core->languages);
}

TEST_F(DTMBaseTest, NewDataSetRunsThroughToZombieAndReleasesOnTheNextLoop) {
    Configure();
    EXPECT_GE(FrameCalls(L"GetXMLSchemaPath"), 1u);
    ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_SetCommunication(nullptr, r); }));
    EXPECT_EQ(DTM_STATE_COMMUNICATION_SET, State());
    ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_ReleaseCommunication(r); }));
    EXPECT_EQ(DTM_STATE_CONFIGURED, State());
    ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToDelete(r); }));
    EXPECT_EQ(DTM_STATE_DESTROYED, State());

    bool releasedBeforeReturn = true;
    frame.Run([&] {
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(S_OK, core->_PrepareToRelease(&result));
        EXPECT_EQ(VARIANT_TRUE, result);
        releasedBeforeReturn = !core->HasBaseServices();
    });
    EXPECT_FALSE(releasedBeforeReturn);
    frame.Run([] {}); // the decoupler's close is posted before this
    EXPECT_FALSE(core->HasBaseServices());
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"SYS"}}), FrameArgs(L"OnPreparedToRelease"));
    const auto entries = logger.Entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const LogEntry& e) {
        return e.level == LOG_LEVEL_LIBRARY_TRACE && e.message == L"DTM is in zombie state";
    }));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DTMBaseTest, RefusedOperationTracesLogsOnceAndChangesNothing) {
    logger.Entries();
    EXPECT_FALSE(Config());
    EXPECT_EQ(DTM_STATE_UP, State());
    const auto entries = logger.Entries();
    ASSERT_GE(entries.size(), 2u);
    const LogEntry& trace = entries[entries.size() - 2];
    EXPECT_EQ(LOG_LEVEL_LIBRARY_TRACE, trace.level);
    EXPECT_EQ(L"TT-1", trace.category);
    EXPECT_EQ(0u, trace.location.find(L"CDTMBase::_Config"));
    EXPECT_EQ(std::vector<std::wstring>{L"Operation rejected by the state machine|IDtm::Config [State:Up]"},
              Errors());

    // A null result pointer comes before the state check.
    HRESULT hr = S_OK;
    frame.Run([&] { hr = core->_Config(nullptr, nullptr); });
    EXPECT_EQ(E_POINTER, hr);
    EXPECT_EQ(1u, Errors().size());
}

// The frame's schema folder, a schema in a subfolder of it included, reaches the schema cache.
TEST_F(DTMBaseTest, EnvironmentLoadsTheFramesSchemasWithSubfolders) {
    doctest::CFrameSchemas schemas;
    CTempFolder folder;
    std::filesystem::create_directories(folder.Path() / "sub");
    std::filesystem::copy_file(
        std::filesystem::path(frameschemas::SchemaFolder(frameschemas::Flavour::Fdt121)) /
            "FDTOperationPhaseSchema.xml",
        folder.Path() / "sub" / "ProbeSchema.xml");
    frame.Double().Script(L"GetXMLSchemaPath", {.text = folder.Path().wstring()});
    Force(DTM_STATE_NEW_CREATED);
    ASSERT_TRUE(Environment());
    CComPtr<IXMLDOMNode> probe;
    EXPECT_EQ(S_OK, GetXMLLoader().GetSchemaCache()->get(CComBSTR(L"x-schema:ProbeSchema.xml"), &probe));
    EXPECT_TRUE(probe);
}

// The reference the frame handed over is let go also when the call goes no further.
TEST_F(DTMBaseTest, NullResultPointerReleasesTheInterfaceArguments) {
    ULONG before = 0, after = 0;
    HRESULT hr = S_OK;
    frame.Run([&] {
        IFdtContainer* container = frame.Container();
        container->AddRef();
        before = container->Release();
        container->AddRef();
        hr = core->_Environment(CComBSTR(L"SYS"), container, nullptr);
        container->AddRef();
        after = container->Release();
    });
    EXPECT_EQ(E_POINTER, hr);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DTMBaseTest, DeviceTypeTheCoreRefusesIsReportedAndKeepsTheState) {
    core->acceptDeviceType = false;
    Force(DTM_STATE_NEW_CREATED);
    ASSERT_TRUE(Environment());
    EXPECT_FALSE(InitNew());
    EXPECT_EQ(DTM_STATE_NEW_ENABLED, State());
    const std::wstring refused = CBaseException(L"", ERR_DEVICE_TYPE_NOT_SUPPORTED, L"").GetDescription();
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"SYS", refused}}), FrameArgs(L"OnErrorMessage"));
    EXPECT_EQ(std::vector<std::wstring>{std::wstring(L"Device type was not accepted!|") + kTestDeviceType},
              Errors());
    // A second environment is refused.
    EXPECT_FALSE(Environment());
}

// The parent channel's communication interface, as far as storing it needs.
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

TEST_F(DTMBaseTest, CommunicationTheHookRefusesIsUndone) {
    Configure();
    core->agreeCommunication = false;
    bool stored = true;
    ULONG before = 0, after = 0;
    frame.Run([&] {
        CComPtr<CCommunicationDouble> parent = MakeComObject<CCommunicationDouble>();
        parent->AddRef();
        before = parent->Release();
        parent->AddRef(); // handed over with the call
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(S_OK, core->_SetCommunication(parent, &result));
        EXPECT_EQ(VARIANT_FALSE, result);
        stored = core->GetFdtCommunication() != nullptr;
        parent->AddRef();
        after = parent->Release();
    });
    EXPECT_FALSE(stored);
    EXPECT_EQ(before, after);
    EXPECT_EQ(DTM_STATE_CONFIGURED, State());
}

TEST_F(DTMBaseTest, PrepareToReleaseCommunicationSignalsUnlessTheHookDefers) {
    Configure();
    Force(DTM_STATE_ONLINE);
    for (bool defer : {true, false}) {
        core->deferSignal = defer;
        frame.Double().Clear();
        EXPECT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToReleaseCommunication(r); }));
        EXPECT_EQ(defer ? 0u : 1u, FrameCalls(L"OnPreparedToReleaseCommunication")) << defer;
    }
}

TEST_F(DTMBaseTest, PrepareToDeleteWithAnOpenControlKeepsTheDataSet) {
    Configure();
    frame.Run([&] { core->GetUIManager().RegisterControl(L"view", L"ctl-1", nullptr); });
    EXPECT_FALSE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToDelete(r); }));
    EXPECT_EQ(DTM_STATE_CONFIGURED, State());
    const std::wstring openViews = CBaseException(L"", ERR_DTM_HAS_OPEN_VIEWS, L"").GetDescription();
    EXPECT_EQ(std::vector<std::wstring>{openViews + L"|"}, Errors());
    frame.Run([&] { core->GetUIManager().UnregisterControl(L"ctl-1"); });
    EXPECT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToDelete(r); }));
    EXPECT_EQ(DTM_STATE_DESTROYED, State());
}

TEST_F(DTMBaseTest, BusyRefusesTheThreeReleases) {
    Configure();
    frame.Run([&] { core->SetBusy(true); });
    EXPECT_FALSE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
    EXPECT_FALSE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToDelete(r); }));
    EXPECT_EQ(DTM_STATE_CONFIGURED, State());
    Force(DTM_STATE_ONLINE);
    EXPECT_FALSE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToReleaseCommunication(r); }));
    EXPECT_EQ(std::vector<std::wstring>(3, L"DTM is busy|"), Errors());
}

TEST_F(DTMBaseTest, PrepareToReleaseInRunningIsRefused) {
    Force(DTM_STATE_NEW_CREATED);
    ASSERT_TRUE(Environment());
    ASSERT_TRUE(InitNew());
    EXPECT_FALSE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
    EXPECT_EQ(DTM_STATE_RUNNING, State());
}

TEST_F(DTMBaseTest, SetLanguageCallsTheHookOnlyForAnotherId) {
    Configure();
    frame.Double().Clear();
    EXPECT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_SetLanguage(1033, r); }));
    EXPECT_EQ(1u, core->languages.size());
    EXPECT_EQ(0u, FrameCalls(L"OnFunctionChanged"));
    EXPECT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_SetLanguage(1031, r); }));
    EXPECT_EQ(L"1031", core->languages.back());
    EXPECT_EQ(1u, FrameCalls(L"OnFunctionChanged"));
}

TEST_F(DTMBaseTest, PrivateDialogsOnlyForVariantTrue) {
    Configure();
    bool enabled = true;
    EXPECT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_PrivateDialogEnabled(1, r); }));
    frame.Run([&] { enabled = core->IsPrivateDialogEnabled(); });
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_PrivateDialogEnabled(VARIANT_TRUE, r); }));
    frame.Run([&] { enabled = core->IsPrivateDialogEnabled(); });
    EXPECT_TRUE(enabled);
}

TEST_F(DTMBaseTest, GetFunctionsRefusedInNewEnabledAnswersAnEmptyText) {
    Force(DTM_STATE_NEW_CREATED);
    ASSERT_TRUE(Environment());
    HRESULT hr = E_FAIL, nullHr = S_OK;
    CComBSTR text;
    frame.Run([&] {
        hr = core->_GetFunctions(nullptr, &text);
        nullHr = core->_GetFunctions(nullptr, nullptr);
    });
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(L"", text.str());
    EXPECT_EQ(E_POINTER, nullHr);
}

// The hook holds a reference of its own for the call, and leaves none behind.
TEST_F(DTMBaseTest, GetFunctionsHandsTheHookACountedDocument) {
    doctest::CFrameSchemas schemas;
    Configure();
    ULONG afterCall = 0;
    CComBSTR first, second;
    frame.Run([&] {
        EXPECT_EQ(S_OK, core->_GetFunctions(CComBSTR(kRuntime), &first));
        EXPECT_EQ(S_OK, core->_GetFunctions(CComBSTR(kRuntime), &second));
        ASSERT_TRUE(core->functionsSeen);
        core->functionsSeen->AddRef();
        afterCall = core->functionsSeen->Release();
    });
    EXPECT_EQ(afterCall + 1, core->referencesInHook);
    EXPECT_NE(L"", first.str());
    EXPECT_EQ(first.str(), second.str());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DTMBaseTest, DeviceModelGetsTheAuditBuildersOfTheBaseServices) {
    doctest::CFrameSchemas schemas;
    std::wstring function, variable;
    frame.Run([&] {
        IDTMBase* access = core->GetDTMBase();
        ASSERT_TRUE(access->GetAuditFunctionEventBuilder());
        ASSERT_TRUE(access->GetAuditTrailEventBuilder());
        function = access->GetAuditFunctionEventBuilder()->BuildFunctionEvent(L"Download started.");
        variable = access->GetAuditTrailEventBuilder()->BuildVariableEvent(L"PV", L"1", L"2");
    });
    CAuditTrailEvent expected;
    expected.InitFunctionEvent(L"Download started.");
    EXPECT_EQ(expected.GetXML(), function);
    expected.InitVariableEvent(L"PV", L"1", L"2");
    EXPECT_EQ(expected.GetXML(), variable);
}

// A function without a control of its own goes to the core's hook, whose default declines it.
TEST_F(DTMBaseTest, InvokedFunctionWithoutUserInterfaceFinishesAsTheManagerDecides) {
    doctest::CFrameSchemas schemas;
    Configure();
    frame.Run([&] {
        core->GetFunctionManager().LoadTemplate(
            L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
            L"<Functions label='m'><Function fdt:name='7' functionId='7' label='x'><Status enabled='1'/>"
            L"</Function></Functions></FDT>");
    });
    frame.Double().Clear();
    const CComBSTR call(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
                        L"xmlns:func='x-schema:DTMFunctionsSchema.xml' "
                        L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml'><FDTFunctionCall "
                        L"func:functionId='7' ops:operationPhase='notSupported'/></FDT>");
    EXPECT_TRUE(
        Call([&](VARIANT_BOOL* r) { return core->_InvokeFunctionRequest(CComBSTR(L"inv-1"), call, r); }));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"inv-1", L"VARIANT_FALSE"}}),
              FrameArgs(L"OnInvokedFunctionFinished"));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// What an FDT 1.2 frame's schemas reject goes out cut down to what it knows.
TEST_F(DTMBaseTest, DocumentsTheStrictFrameRejectsGoOutFiltered) {
    doctest::CFrameSchemas schemas(frameschemas::Flavour::Fdt12);
    Configure();
    std::wstring fullFunctions, fullParameters;
    CComBSTR functions, parameters;
    frame.Run([&] {
        core->SetFdtVersion(0);
        core->newerParameters = true;
        core->GetFunctionManager().LoadTemplate(
            L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
            L"defaultFunctionId='3'><Functions label='m' fdt:name='' help='' moduleId='m1'/></FDT>");
        core->GetFunctionManager().AddStandardFunction(3, 12, L"Sorrelin.KorvanePyrel1Ctrl", 0, true);
        fullFunctions = core->GetFunctionManager().GetXML(kRuntime);
        fullParameters = core->Base().GetParameterDocument().GetParameters();
        EXPECT_EQ(S_OK, core->_GetFunctions(CComBSTR(kRuntime), &functions));
        EXPECT_EQ(S_OK, core->_GetParameters(nullptr, &parameters));
    });
    const std::pair<std::wstring, std::wstring> documents[] = {{fullFunctions, functions.str()},
                                                               {fullParameters, parameters.str()}};
    for (const auto& [full, sent] : documents) {
        EXPECT_FALSE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt12, full))
            << doctest::Narrow(full);
        std::wstring reason;
        EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt12, sent, &reason))
            << doctest::Narrow(reason);
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DTMBaseTest, ParameterDocumentStillRejectedAfterFilteringGoesOutAnyway) {
    doctest::CFrameSchemas schemas(frameschemas::Flavour::Fdt12);
    Configure();
    core->newerParameters = true;
    core->strayParameter = true;
    CComBSTR parameters;
    HRESULT hr = E_FAIL;
    frame.Run([&] {
        core->SetFdtVersion(0);
        hr = core->_GetParameters(nullptr, &parameters);
    });
    EXPECT_EQ(S_OK, hr);
    const std::wstring sent = parameters.str();
    EXPECT_NE(std::wstring::npos, sent.find(L"dataSetState=\"stray\"")) << doctest::Narrow(sent);
    EXPECT_EQ(std::wstring::npos, sent.find(L"modifiedInDevice")) << doctest::Narrow(sent);
    EXPECT_EQ(1u, Errors().size());
}

TEST_F(DTMBaseTest, DataSetEventsAreAcceptedInEveryState) {
    std::vector<HRESULT> answers;
    VARIANT_BOOL unlocked = VARIANT_TRUE;
    bool lockableWhileLocked = true, lockableAfter = false;
    frame.Run([&] {
        answers.push_back(core->_OnLockDataSet(nullptr, nullptr));
        answers.push_back(core->_OnLockDataSet(nullptr, nullptr));
    });
    Configure(); // the frame takes lock requests from Running on
    frame.Run([&] {
        CPersistenceManager& persistence = core->GetPersistenceManager();
        answers.push_back(core->_OnUnlockDataSet(nullptr, nullptr, nullptr));
        lockableWhileLocked = persistence.LockDataSet();
        answers.push_back(core->_OnUnlockDataSet(nullptr, nullptr, &unlocked));
        lockableAfter = persistence.LockDataSet();
        if (lockableAfter)
            persistence.UnlockDataSet();
        answers.push_back(core->_OnParameterChanged(nullptr, nullptr));
        answers.push_back(core->_OnChildParameterChanged(nullptr));
    });
    EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK, E_POINTER, S_OK, S_OK, S_OK}), answers);
    EXPECT_FALSE(lockableWhileLocked);
    EXPECT_EQ(VARIANT_FALSE, unlocked);
    EXPECT_TRUE(lockableAfter);
    EXPECT_TRUE(Errors().empty());
}

// Controls the frame never closed may call after the release: every form fails cleanly.
TEST_F(DTMBaseTest, EntryPointsAfterTheReleaseFailWith528) {
    Configure();
    // A control the frame is asked to close but never does.
    frame.Run([&] { core->GetUIManager().RegisterControl(L"view", L"ctl-1", nullptr); });
    ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
    frame.Run([] {});
    ASSERT_FALSE(core->HasBaseServices());
    const size_t before = Errors().size();

    EXPECT_FALSE(Config());
    EXPECT_FALSE(Call([this](VARIANT_BOOL* r) { return core->_OnUnlockDataSet(nullptr, nullptr, r); }));
    EXPECT_FALSE(
        Call([this](VARIANT_BOOL* r) { return core->_SetParameters(nullptr, CComBSTR(L"<FDT/>"), r); }));
    EXPECT_FALSE(Environment());
    CComBSTR functions, parameters, classId;
    CComPtr<IDispatch> channels;
    CComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateMemoryStream(&stream));
    ULARGE_INTEGER size{};
    CLSID clsid{};
    std::vector<HRESULT> answers;
    frame.Run([&] {
        answers = {core->_GetFunctions(nullptr, &functions),
                   core->_GetParameters(nullptr, &parameters),
                   core->_GetChannels(&channels),
                   core->_GetActiveXGuid(CComBSTR(CallOf(L"10").c_str()), &classId),
                   core->_Save(stream, TRUE),
                   core->_Load(stream),
                   core->_InitNew(),
                   core->_IsDirty(),
                   core->_GetSizeMax(&size),
                   core->_GetClassID(&clsid),
                   core->_OnLockDataSet(nullptr, nullptr),
                   core->_OnChildParameterChanged(nullptr)};
    });
    EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK, S_OK, S_OK, E_FAIL, E_FAIL, E_FAIL, S_FALSE, E_FAIL, E_FAIL,
                                    S_OK, S_OK}),
              answers);
    EXPECT_EQ(L"", functions.str());
    EXPECT_EQ(L"", parameters.str());
    EXPECT_EQ(L"", classId.str());
    EXPECT_FALSE(channels);
    const auto errors = Errors();
    ASSERT_EQ(before + 16, errors.size());
    for (size_t i = before; i < errors.size(); ++i)
        EXPECT_EQ(L"Class is not initialized|", errors[i]);
}

TEST_F(DTMBaseTest, PersistenceEntryPoints) {
    HRESULT hr = S_OK;
    CLSID classId = DTM_GUID("{6A3C1E10-3F0B-4A9E-9B1D-0D2C5E7F8A09}");
    frame.Run([&] { hr = core->_IsDirty(); });
    EXPECT_EQ(S_OK, hr);
    frame.Run([&] { hr = core->_GetClassID(&classId); });
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(GUID_NULL, classId);

    Configure();
    CComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateMemoryStream(&stream));
    ULARGE_INTEGER size{};
    HRESULT saved = E_FAIL, dirty = S_OK;
    frame.Run([&] {
        EXPECT_EQ(S_OK, core->_GetSizeMax(&size));
        saved = core->_Save(stream, TRUE);
        dirty = core->_IsDirty();
    });
    EXPECT_EQ(S_OK, saved);
    EXPECT_EQ(S_FALSE, dirty);
    STATSTG stat{};
    ASSERT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(stat.cbSize.QuadPart, size.QuadPart);
}

TEST_F(DTMBaseTest, SaveOutsideItsStatesAndABrokenLoadFailWithTheStateKept) {
    CComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateMemoryStream(&stream));
    const char garbage[] = "not a data set";
    ULONG written = 0;
    stream->Write(garbage, sizeof garbage, &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    HRESULT hr = S_OK;
    frame.Run([&] { hr = core->_Load(stream); });
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_EQ(DTM_STATE_UP, State());

    Force(DTM_STATE_NEW_CREATED);
    ASSERT_TRUE(Environment());
    ASSERT_TRUE(InitNew());
    frame.Run([&] { hr = core->_Save(stream, TRUE); });
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_EQ(DTM_STATE_RUNNING, State());
}

TEST_F(DTMBaseTest, ExistingDataSetLoadsThenRunsAfterItsEnvironment) {
    CComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateMemoryStream(&stream));
    Configure();
    frame.Run([&] { EXPECT_EQ(S_OK, core->_Save(stream, FALSE)); });
    // A second object reads what the first wrote.
    std::unique_ptr<CTestCore> second;
    HRESULT hr = E_FAIL;
    LONG state = -1;
    frame.Run([&] {
        second = std::make_unique<CTestCore>();
        ASSERT_TRUE(second->Initialize(nullptr, nullptr));
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        hr = second->_Load(stream);
        state = second->GetState();
    });
    EXPECT_EQ(S_OK, hr) << (Errors().empty() ? L"" : Errors().back());
    EXPECT_EQ(DTM_STATE_EXISTING_CREATED, state);
    VARIANT_BOOL result = VARIANT_FALSE;
    frame.Run([&] {
        frame.Container()->AddRef();
        second->_Environment(CComBSTR(L"SYS2"), frame.Container(), &result);
        state = second->GetState();
        second->Terminate();
        second.reset();
    });
    EXPECT_EQ(VARIANT_TRUE, result);
    EXPECT_EQ(DTM_STATE_RUNNING, state);
}

TEST_F(DTMBaseTest, GetParametersRefusedInRunningStillReportsTheEmptyDocument) {
    Force(DTM_STATE_RUNNING);
    CComBSTR text;
    frame.Run([&] { EXPECT_EQ(S_OK, core->_GetParameters(CComBSTR(L"any"), &text)); });
    EXPECT_EQ(L"", text.str());
    const auto entries = logger.Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(L"Operation rejected by the state machine", entries[entries.size() - 2].message);
    EXPECT_EQ(L"Returned parameter document", entries.back().message);
    EXPECT_EQ(L"", entries.back().details);
}

struct SetParametersCase {
    const char* name;
    const wchar_t* userLevel; // null: no user information, Configured forced
    const wchar_t* document;
    VARIANT_BOOL lockAnswer;
    std::vector<std::wstring> errorTexts; // what the frame is told
    size_t locks;                         // LockDataSet calls that reach the frame
    bool lockedElsewhere = false;         // another DTM of the frame holds the data set
};

class SetParameters : public DTMBaseTest, public ::testing::WithParamInterface<SetParametersCase> {};

TEST_P(SetParameters, RefusalsReachTheFrameAndGiveTheLockBack) {
    const SetParametersCase& c = GetParam();
    HRESULT hr = E_FAIL;
    frame.Run([&] { hr = core->_InitNew(); });
    ASSERT_TRUE(Environment());
    ASSERT_TRUE(InitNew());
    if (c.userLevel) {
        const std::wstring user =
            L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='" +
            std::wstring(c.userLevel) + L"'/></FDT>";
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return core->_Config(CComBSTR(user.c_str()), r); }));
    } else {
        Force(DTM_STATE_CONFIGURED);
    }
    if (c.lockedElsewhere)
        frame.Run([&] { core->_OnLockDataSet(CComBSTR(L"OTHER"), CComBSTR(L"frame")); });
    frame.Double().Script(L"LockDataSet", {.flag = c.lockAnswer});
    frame.Double().Clear();

    EXPECT_FALSE(
        Call([&](VARIANT_BOOL* r) { return core->_SetParameters(nullptr, CComBSTR(c.document), r); }));
    std::vector<std::wstring> told;
    for (const auto& call : frame.Double().Calls())
        if (call.method == L"OnErrorMessage")
            told.push_back(call.args.at(1));
    EXPECT_EQ(c.errorTexts, told);
    EXPECT_EQ(c.locks, FrameCalls(L"LockDataSet"));
    EXPECT_EQ(c.locks == 1 && c.lockAnswer == VARIANT_TRUE ? 1u : 0u, FrameCalls(L"UnlockDataSet"));
    EXPECT_EQ(c.errorTexts.empty() ? 0u : 1u, Errors().size());
    EXPECT_EQ(0, core->applied);
    // The trace carries the document.
    const auto entries = logger.Entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) {
        return e.level == LOG_LEVEL_LIBRARY_TRACE && e.message == c.document;
    }));
}

const std::wstring kObserverText = CBaseException(L"", ERR_USER_LEVEL_PERMISSION, L"").GetDescription();
const std::wstring kNotAccepted =
    CBaseException(L"", ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L"").GetDescription();
const std::wstring kInvalidXml = CBaseException(L"", ERR_INVALID_XML_FORMAT, L"").GetDescription();

INSTANTIATE_TEST_SUITE_P(
    Cases, SetParameters,
    ::testing::Values(
        SetParametersCase{"Observer", L"observer", L"<FDT/>", VARIANT_TRUE, {kObserverText, kNotAccepted}, 0},
        SetParametersCase{
            "NoUserInformation", nullptr, L"<FDT/>", VARIANT_TRUE, {kObserverText, kNotAccepted}, 0},
        SetParametersCase{"ForeignNamespace",
                          L"maintenance",
                          L"<FDT xmlns='x-schema:Other.xml'/>",
                          VARIANT_TRUE,
                          {kInvalidXml, kNotAccepted},
                          1},
        SetParametersCase{"LockRefused", L"maintenance", L"<FDT/>", VARIANT_FALSE, {}, 1},
        SetParametersCase{"LockedElsewhere", L"maintenance", L"<FDT/>", VARIANT_TRUE, {}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A document the schemas accept reaches the hook; only a change marks the data set and asks to save.
TEST_F(DTMBaseTest, SetParametersWithAValidDocument) {
    doctest::CFrameSchemas schemas;
    Configure();
    CComBSTR document;
    frame.Run([&] { ASSERT_EQ(S_OK, core->_GetParameters(nullptr, &document)); });
    ASSERT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, document.str()));
    for (bool changes : {false, true}) {
        core->parametersChange = changes;
        core->applied = 0;
        // Saved: the last unlock would otherwise ask for the save of a new data set itself.
        CComPtr<IStream> stream;
        ASSERT_EQ(S_OK, CreateMemoryStream(&stream));
        frame.Run([&] { ASSERT_EQ(S_OK, core->_Save(stream, TRUE)); });
        frame.Double().Clear();
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return core->_SetParameters(nullptr, document, r); }))
            << changes;
        LONG dataSetState = -1;
        frame.Run([&] { dataSetState = core->GetDataSetState(); });
        EXPECT_EQ(1, core->applied) << changes;
        EXPECT_EQ(changes ? 1 : 0, dataSetState) << changes;
        // The double never saves, so the last unlock asks once more.
        EXPECT_EQ(changes ? 2u : 0u, FrameCalls(L"SaveRequest")) << changes;
        EXPECT_EQ(1u, FrameCalls(L"LockDataSet")) << changes;
        EXPECT_EQ(0u, FrameCalls(L"OnErrorMessage")) << changes;
        EXPECT_EQ(DTM_STATE_CONFIGURED, State());
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DTMBaseTest, ChannelsAndActiveXInformation) {
    Configure();
    CComPtr<IDispatch> channels;
    CComBSTR classId;
    HRESULT nullHr = S_OK;
    ULONG held = 0, handedOut = 0;
    // The count with one reference of the test's own added, and without it.
    auto references = [](IUnknown* object) {
        object->AddRef();
        return object->Release();
    };
    frame.Run([&] {
        CComPtr<IChannelCollection> dictionary = core->Base().GetChannelDictionary();
        ASSERT_TRUE(dictionary);
        held = references(dictionary);
        EXPECT_EQ(S_OK, core->_GetChannels(&channels));
        handedOut = references(dictionary);
        EXPECT_EQ(S_OK, core->_GetActiveXGuid(CComBSTR(L"<FDT/>"), &classId));
        nullHr = core->_GetActiveXProgId(CComBSTR(L"<FDT/>"), nullptr);
    });
    EXPECT_TRUE(channels);
    EXPECT_EQ(held + 1, handedOut);
    EXPECT_EQ(L"", classId.str());
    EXPECT_EQ(E_POINTER, nullHr);
    EXPECT_EQ(1u, Errors().size());
    frame.Run([&] { channels.Release(); });
}

// One ProgID registered in a registry store of the test's own.
class CTestRegistry {
public:
    CTestRegistry(const std::wstring& progId, const std::wstring& classId) {
        setenv("DTM_REGISTRY_DIR", m_folder.Path().c_str(), 1);
        win32::ReloadRegistryForTest();
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CLASSES_ROOT, (progId + L"\\CLSID").c_str(), &key));
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(classId.c_str()),
                       static_cast<DWORD>((classId.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    ~CTestRegistry() {
        unsetenv("DTM_REGISTRY_DIR");
        win32::ReloadRegistryForTest();
    }
    CTestRegistry(const CTestRegistry&) = delete;
    CTestRegistry& operator=(const CTestRegistry&) = delete;

private:
    CTempFolder m_folder;
};

TEST_F(DTMBaseTest, ActiveXInformationOfTheFunctions) {
    doctest::CFrameSchemas schemas;
    CTestRegistry registry(L"Test.Control", L"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
    Configure();
    frame.Run([&] {
        core->GetFunctionManager().AddActiveXFunction(10, L"L", L"Test.Control", 2, false);
        core->GetFunctionManager().AddActiveXFunction(11, L"L", L"Test.Unknown", 2, false);
        core->GetFunctionManager().AddFunction(20, L"L", 2, false);
    });
    const std::wstring noFunction = CBaseException(L"", ERR_FUNCTION_NOT_FOUND, L"").GetDescription();
    const std::wstring badProgId = CBaseException(L"", ERR_INVALID_ACTIVEX_PROGID, L"").GetDescription();
    struct Case {
        const wchar_t* functionId;
        std::wstring classId, progId;
        std::vector<std::wstring> logged;
    } cases[] = {
        {L"10", L"0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9", L"Test.Control", {}},
        {L"11", L"", L"Test.Unknown", {badProgId}},
        {L"20", L"", L"", {noFunction, noFunction}},
    };
    for (const Case& c : cases) {
        const size_t before = logger.Entries().size();
        CComBSTR classId, progId;
        const CComBSTR call(CallOf(c.functionId).c_str());
        frame.Run([&] {
            EXPECT_EQ(S_OK, core->_GetActiveXGuid(call, &classId));
            EXPECT_EQ(S_OK, core->_GetActiveXProgId(call, &progId));
        });
        EXPECT_EQ(c.classId, classId.str()) << c.functionId;
        EXPECT_EQ(c.progId, progId.str()) << c.functionId;
        std::vector<std::wstring> logged;
        const auto entries = logger.Entries();
        for (size_t i = before; i < entries.size(); ++i)
            if (entries[i].level == LOG_LEVEL_ERROR)
                logged.push_back(entries[i].message);
        EXPECT_EQ(c.logged, logged) << c.functionId;
    }
}

class CInformedCore : public CTestCore {
public:
    std::wstring Callback_GetInformationDocument() override { return L"<FDT>given</FDT>"; }
    void Callback_FillInformationDocument(CDTMInformationDocumentImpl&) override { ++fills; }
    int fills = 0;
};

class CFailingCore : public CTestCore {
public:
    void Callback_ConfigureLogger() override {
        if (failLogger)
            throw std::runtime_error("logger");
    }
    void Callback_SetLanguage(const std::wstring&) override {
        if (failLanguage)
            throw std::runtime_error("language");
    }
    bool failLogger = false;
    bool failLanguage = false;
};

TEST(DTMBaseLife, InitializeFailsOnlyBeforeTheBaseServicesAreReady) {
    struct Case {
        const char* name;
        bool failLogger, failLanguage;
        bool ready;
        const wchar_t* details;
    } cases[] = {
        {"logger hook", true, false, false, L"logger"},
        {"language hook", false, true, true, L"language"},
    };
    CFrameContainerThread frame;
    for (const Case& c : cases) {
        CRecordingLogger logger;
        bool answer = !c.ready, ready = !c.ready;
        frame.Run([&] {
            CFailingCore core;
            core.failLogger = c.failLogger;
            core.failLanguage = c.failLanguage;
            answer = core.Initialize(nullptr, nullptr);
            ready = core.HasBaseServices();
            core.Terminate();
        });
        EXPECT_EQ(c.ready, answer) << c.name;
        EXPECT_EQ(c.ready, ready) << c.name;
        std::vector<std::wstring> errors;
        for (const LogEntry& entry : logger.Entries())
            if (entry.level == LOG_LEVEL_ERROR)
                errors.push_back(entry.details);
        EXPECT_EQ(std::vector<std::wstring>{c.details}, errors) << c.name;
    }
}

TEST(DTMBaseLife, ACoreWithoutOverridesRefusesEveryDeviceTypeAndHasNoTag) {
    CRecordingLogger logger;
    CFrameContainerThread frame;
    VARIANT_BOOL environment = VARIANT_FALSE, accepted = VARIANT_TRUE;
    CLSID classId = DTM_GUID("{6A3C1E10-3F0B-4A9E-9B1D-0D2C5E7F8A09}");
    frame.Run([&] {
        CDTMBase core;
        ASSERT_TRUE(core.Initialize(nullptr, nullptr));
        EXPECT_EQ(S_OK, core._InitNew());
        frame.Container()->AddRef();
        core._Environment(CComBSTR(L"SYS"), frame.Container(), &environment);
        core._InitNew(CComBSTR(kDeviceType), &accepted);
        EXPECT_EQ(S_OK, core._GetClassID(&classId));
        core.Terminate();
    });
    EXPECT_EQ(VARIANT_TRUE, environment);
    EXPECT_EQ(VARIANT_FALSE, accepted);
    EXPECT_EQ(GUID_NULL, classId);
    size_t traces = 0;
    for (const LogEntry& entry : logger.Entries()) {
        if (entry.location.rfind(L"CDTMBase::_", 0) != 0)
            continue;
        ++traces;
        EXPECT_EQ(L"_tag_not_available", entry.category) << entry.location;
    }
    EXPECT_GE(traces, 4u);
}

TEST(DTMBaseLife, InformationTextOfTheHookIsNotBuiltAndTerminateTwiceEndsOnce) {
    CRecordingLogger logger;
    CFrameContainerThread frame;
    frame.Run([] {
        const ULONG before = CDTMBaseImpl::InitializedInstancesForTest();
        CInformedCore core;
        ASSERT_TRUE(core.Initialize(nullptr, nullptr));
        EXPECT_EQ(before + 1, CDTMBaseImpl::InitializedInstancesForTest());
        EXPECT_EQ(L"<FDT>given</FDT>", core.GetInformationDocument());
        EXPECT_EQ(0, core.fills);
        core.Terminate();
        EXPECT_FALSE(core.HasBaseServices());
        core.Terminate();
        EXPECT_EQ(before, CDTMBaseImpl::InitializedInstancesForTest());
    });
    size_t terminates = 0;
    for (const LogEntry& entry : logger.Entries())
        terminates += entry.location.find(L"CDTMBaseImpl::Terminate") == 0 ? 1 : 0;
    EXPECT_EQ(1u, terminates);
}

TEST_F(DTMBaseTest, DecoupledCloseRequestReachesTheFrameOnItsThread) {
    Configure();
    frame.Double().Clear();
    frame.Run([&] {
        core->OnDecoupledMessage(WM_DECOUPLER_MESSAGE + 1, 0, 0);
        core->OnDecoupledMessage(WM_DECOUPLER_MESSAGE, reinterpret_cast<WPARAM>(new std::wstring(L"ctl-7")),
                                 0);
    });
    const auto calls = frame.Double().Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(L"CloseActiveXControlRequest", calls[0].method);
    EXPECT_EQ(std::vector<std::wstring>{L"ctl-7"}, calls[0].args);
    EXPECT_EQ(frame.ThreadId(), calls[0].thread);
}

// The object goes before its window read the request: the copy of the id goes with the window.
TEST_F(DTMBaseTest, DecoupledCloseRequestLeftUnreadIsFreedWithTheWindow) {
    Configure();
    frame.Double().Clear();
    bool posted = false;
    frame.Run([&] {
        posted = core->CloseActiveXRequest(L"ctl-8", true);
        core->Terminate();
        core.reset();
    });
    frame.Run([] {});
    EXPECT_TRUE(posted);
    EXPECT_EQ(0u, FrameCalls(L"CloseActiveXControlRequest"));
}

TEST_F(DTMBaseTest, PrepareToReleaseInConfiguredAsksTheFrameToSaveFirst) {
    Configure();
    frame.Double().Clear();
    ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
    frame.Run([] {});
    // The frame's double never saves, so the last unlock may ask once more.
    std::vector<std::wstring> methods;
    for (const auto& call : frame.Double().Calls())
        if ((call.method == L"LockDataSet" || call.method == L"SaveRequest" ||
             call.method == L"UnlockDataSet" || call.method == L"OnPreparedToRelease") &&
            (methods.empty() || methods.back() != call.method))
            methods.push_back(call.method);
    EXPECT_EQ(
        (std::vector<std::wstring>{L"LockDataSet", L"SaveRequest", L"UnlockDataSet", L"OnPreparedToRelease"}),
        methods);
}

// The DTM object's own COM identity, as far as the release needs it.
class CSelfDouble : public CComObjectBase<CSelfDouble, IDtm> {
public:
    HRESULT Environment(BSTR, IFdtContainer*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT InitNew(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Config(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetCommunication(IFdtCommunication*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ReleaseCommunication(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetLanguage(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFunctions(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

TEST(DTMBaseLife, TheReleaseLetsGoOfTheSelfReference) {
    CRecordingLogger logger;
    CFrameContainerThread frame;
    ULONG held = 0, left = 0;
    std::unique_ptr<CTestCore> core;
    CComPtr<CSelfDouble> self;
    frame.Run([&] {
        self = MakeComObject<CSelfDouble>();
        core = std::make_unique<CTestCore>();
        ASSERT_TRUE(core->Initialize(nullptr, self));
        self->AddRef();
        held = self->Release();
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(S_OK, core->_InitNew());
        frame.Container()->AddRef();
        core->_Environment(CComBSTR(L"SYS"), frame.Container(), &result);
        core->_PrepareToRelease(&result);
        EXPECT_EQ(VARIANT_TRUE, result);
    });
    frame.Run([&] {
        self->AddRef();
        left = self->Release();
        core.reset();
        self.Release();
    });
    EXPECT_EQ(2u, held);
    EXPECT_EQ(1u, left);
}

TEST_F(DTMBaseTest, GetParametersAnswersTheWholeDocumentWhateverThePath) {
    Configure();
    CComBSTR whole, named;
    frame.Run([&] {
        EXPECT_EQ(S_OK, core->_GetParameters(nullptr, &whole));
        EXPECT_EQ(S_OK, core->_GetParameters(CComBSTR(L"FDT/Some/Path"), &named));
    });
    EXPECT_NE(L"", whole.str());
    EXPECT_EQ(whole.str(), named.str());
    EXPECT_NE(std::wstring::npos, std::wstring(whole.str()).find(L"DTMParameterSchema"));
}

TEST_F(DTMBaseTest, ChannelsMadeOnTheObjectAreKeptInItsDictionary) {
    Configure();
    LONG count = -1, afterRemoval = -1;
    bool item = false, beyond = true;
    frame.Run([&] {
        IChannelAdministration& channels = core->GetChannelAdministration();
        std::shared_ptr<IChannel> channel = channels.CreateChannelObject(0, core.get(), 0, 0, 0);
        ASSERT_TRUE(channel);
        channels.AddChannel(L"ch-1", channel);
        IChannelDictionary* dictionary = channels.GetChannelDictionary();
        ASSERT_TRUE(dictionary);
        count = dictionary->GetCount();
        item = dictionary->GetItem(1) != nullptr;
        beyond = dictionary->GetItem(2) != nullptr;
        channels.RemoveAllChannels();
        afterRemoval = dictionary->GetCount();
    });
    EXPECT_EQ(1, count);
    EXPECT_TRUE(item);
    EXPECT_FALSE(beyond);
    EXPECT_EQ(0, afterRemoval);
}
