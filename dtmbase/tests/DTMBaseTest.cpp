// The DTM object's entry points, driven on the frame thread through a test core.
#include "dtmbase/DTMBase.h"

#include "common/ErrorCode.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "platform/fdt/tests/FrameContainerDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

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

    bool acceptDeviceType = true;
    bool agreeCommunication = true;
    bool deferSignal = false;
    std::vector<std::wstring> languages;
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
    EXPECT_EQ(1u, FrameCalls(L"OnPreparedToRelease"));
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

TEST_F(DTMBaseTest, DeviceTypeTheCoreRefusesIsReportedAndKeepsTheState) {
    core->acceptDeviceType = false;
    Force(DTM_STATE_NEW_CREATED);
    ASSERT_TRUE(Environment());
    EXPECT_FALSE(InitNew());
    EXPECT_EQ(DTM_STATE_NEW_ENABLED, State());
    EXPECT_EQ(1u, FrameCalls(L"OnErrorMessage"));
    EXPECT_EQ(std::vector<std::wstring>{std::wstring(L"Device type was not accepted!|") + kTestDeviceType},
              Errors());
    // A second environment is refused.
    EXPECT_FALSE(Environment());
}

TEST_F(DTMBaseTest, CommunicationTheHookRefusesIsUndone) {
    Configure();
    core->agreeCommunication = false;
    EXPECT_FALSE(Call([this](VARIANT_BOOL* r) { return core->_SetCommunication(nullptr, r); }));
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

TEST_F(DTMBaseTest, DataSetEventsAreAcceptedInEveryState) {
    HRESULT hr[4] = {E_FAIL, E_FAIL, E_FAIL, S_OK};
    VARIANT_BOOL unlocked = VARIANT_TRUE;
    bool lockable = false;
    frame.Run([&] {
        hr[0] = core->_OnLockDataSet(nullptr, nullptr);
        hr[1] = core->_OnLockDataSet(nullptr, nullptr);
        hr[2] = core->_OnUnlockDataSet(nullptr, nullptr, &unlocked);
        hr[3] = core->_OnUnlockDataSet(nullptr, nullptr, nullptr);
        lockable = !core->GetPersistenceManager().IsDataSetLocked();
    });
    EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK, S_OK, E_POINTER}), std::vector<HRESULT>(hr, hr + 4));
    EXPECT_EQ(VARIANT_FALSE, unlocked);
    EXPECT_TRUE(lockable);
    EXPECT_TRUE(Errors().empty());
}

// Controls the frame never closed may call after the release: every form fails cleanly.
TEST_F(DTMBaseTest, EntryPointsAfterTheReleaseFailWith528) {
    Configure();
    ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
    frame.Run([] {});
    ASSERT_FALSE(core->HasBaseServices());
    const size_t before = Errors().size();

    EXPECT_FALSE(Config());
    EXPECT_FALSE(Call([this](VARIANT_BOOL* r) { return core->_OnUnlockDataSet(nullptr, nullptr, r); }));
    CComBSTR text;
    frame.Run([&] { EXPECT_EQ(S_OK, core->_GetFunctions(nullptr, &text)); });
    EXPECT_EQ(L"", text.str());
    const auto errors = Errors();
    ASSERT_EQ(before + 3, errors.size());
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
    const wchar_t* userLevel;
    const wchar_t* document;
    VARIANT_BOOL lockAnswer;
    std::vector<std::wstring> errorTexts; // what the frame is told
    size_t locks;                         // LockDataSet calls that reach the frame
};

class SetParameters : public DTMBaseTest, public ::testing::WithParamInterface<SetParametersCase> {};

TEST_P(SetParameters, RefusalsReachTheFrameAndGiveTheLockBack) {
    const SetParametersCase& c = GetParam();
    HRESULT hr = E_FAIL;
    frame.Run([&] { hr = core->_InitNew(); });
    ASSERT_TRUE(Environment());
    ASSERT_TRUE(InitNew());
    const std::wstring user =
        L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='" +
        std::wstring(c.userLevel) + L"'/></FDT>";
    ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return core->_Config(CComBSTR(user.c_str()), r); }));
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
        SetParametersCase{"ForeignNamespace",
                          L"maintenance",
                          L"<FDT xmlns='x-schema:Other.xml'/>",
                          VARIANT_TRUE,
                          {kInvalidXml, kNotAccepted},
                          1},
        SetParametersCase{"LockRefused", L"maintenance", L"<FDT/>", VARIANT_FALSE, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DTMBaseTest, ChannelsAndActiveXInformation) {
    Configure();
    CComPtr<IDispatch> channels;
    CComBSTR classId;
    HRESULT nullHr = S_OK;
    frame.Run([&] {
        EXPECT_EQ(S_OK, core->_GetChannels(&channels));
        EXPECT_EQ(S_OK, core->_GetActiveXGuid(CComBSTR(L"<FDT/>"), &classId));
        nullHr = core->_GetActiveXProgId(CComBSTR(L"<FDT/>"), nullptr);
    });
    EXPECT_TRUE(channels);
    EXPECT_EQ(L"", classId.str());
    EXPECT_EQ(E_POINTER, nullHr);
    EXPECT_EQ(1u, Errors().size());
    frame.Run([&] { channels.Release(); });
}

class CInformedCore : public CTestCore {
public:
    std::wstring Callback_GetInformationDocument() override { return L"<FDT>given</FDT>"; }
    void Callback_FillInformationDocument(CDTMInformationDocumentImpl&) override { ++fills; }
    int fills = 0;
};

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
