// The base service object against a frame container double on a frame thread of its own.
#include "dtmbase/DTMBaseImpl.h"

#include "common/BaseException.h"
#include "common/MessageDecoupler.h"
#include "common/tests/TestServices.h"
#include "platform/com/ComUtil.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/documents/tests/FunctionDoubles.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "platform/fdt/tests/FrameContainerDouble.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class CTaggedHooks : public CCoreHooksDouble {
public:
    std::wstring Callback_GetTag() override { return L"TAG7"; }
};

// A base service object made, initialised and ended on the frame thread, as the DTM object does.
class DTMBaseImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.Run([this] {
            base = std::make_unique<CDTMBaseImpl>();
            base->Initialize(&hooks, nullptr, nullptr);
            base->SetSystemTag(L"SYS");
        });
        ASSERT_TRUE(base);
    }
    void TearDown() override {
        frame.Run([this] {
            base->GetUIManager().Shutdown();
            base->Terminate();
            base.reset();
        });
    }
    // The container is handed over on its own frame thread; its schema-path call is not kept.
    void Connect(CFrameContainerThread& to) {
        to.Run([&] { base->SetContainer(to.Container()); });
        to.Double().Clear();
    }
    void Connect() { Connect(frame); }
    void Disconnect(CFrameContainerThread& from) {
        from.Run([&] { base->SetContainer(nullptr); });
    }
    // Runs on a worker of the DTM, in an apartment of its own.
    void OnWorker(const std::function<void()>& work) {
        CApartmentThread worker;
        ASSERT_TRUE(worker.Run(work));
    }
    std::vector<std::wstring> Messages(int level) {
        std::vector<std::wstring> messages;
        for (const LogEntry& entry : logger.Entries())
            if (entry.level == level)
                messages.push_back(entry.message + L"|" + entry.details);
        return messages;
    }

    CRecordingLogger logger;
    CTaggedHooks hooks;
    CFrameContainerThread frame;
    std::unique_ptr<CDTMBaseImpl> base;
};

USHORT CodeOf(const std::function<void()>& call, std::wstring* message = nullptr,
              std::wstring* location = nullptr) {
    try {
        call();
    } catch (const CBaseException& e) {
        if (message)
            *message = e.GetMessage();
        if (location)
            *location = e.GetLocation();
        return e.GetErrorCode();
    }
    return 0;
}

} // namespace

TEST_F(DTMBaseImplTest, ContainerRegistrationAndTheInterfaceGetters) {
    frame.Double().Script(L"GetXMLSchemaPath", {.text = L"/schemas"});
    frame.Double().Miss(IID_IDtmEvents2);
    frame.Double().FailQuery(IID_IDtmScanEvents, E_UNEXPECTED);
    EXPECT_EQ(base->GetFdtContainer(), nullptr) << "no container yet";
    Connect();
    EXPECT_EQ(base->GetSchemaPath(), L"/schemas");
    OnWorker([this] {
        EXPECT_NE(base->GetFdtContainer(), nullptr);
        EXPECT_NE(base->GetDtmEvents(), nullptr);
        EXPECT_NE(base->GetDtmAuditTrailEvents(), nullptr);
        EXPECT_EQ(base->GetDtmEvents2(), nullptr) << "E_NOINTERFACE reads as none";
        EXPECT_THROW(base->GetScanEvents(), _com_error) << "another failure is a COM error";
    });
    frame.Run([this] { base->SetContainer(nullptr); });
    EXPECT_EQ(base->GetFdtContainer(), nullptr);
    EXPECT_EQ(base->GetDtmEvents(), nullptr);
    EXPECT_EQ(base->GetSchemaPath(), L"/schemas") << "the path outlives the container";
}

TEST_F(DTMBaseImplTest, StatusChecksAndVersions) {
    EXPECT_EQ(base->GetFdtVersion(), 0);
    base->SetState(DTM_STATE_UP, false, L"") /* the current state: nothing to test */;
    EXPECT_EQ(CodeOf([&] { base->SetState(DTM_STATE_ONLINE, false, L""); }), 518);

    base->SetState(DTM_STATE_RUNNING, true, L"");
    EXPECT_EQ(CodeOf([&] { base->VerifyCondition(5); }), 0);
    EXPECT_EQ(CodeOf([&] { base->VerifyOutgoingCondition(24); }), 0) << "FDT 1.2 allows every call";

    base->SetFdtVersion(1);
    EXPECT_EQ(base->GetFdtVersion(), 1);
    std::wstring message, location;
    EXPECT_EQ(CodeOf([&] { base->VerifyOutgoingCondition(24); }, &message, &location), 525);
    EXPECT_EQ(message, L"IFdtTopology [State:Running]");
    EXPECT_NE(location.find(L"CDTMBaseImpl::VerifyCondition (outgoing)"), std::wstring::npos);
    EXPECT_EQ(CodeOf([&] { base->VerifyOutgoingCondition(1); }), 0);

    base->SetState(DTM_STATE_CONFIGURED, true, L"");
    EXPECT_EQ(CodeOf([&] { base->VerifyCondition(5); }, &message), 525);
    EXPECT_EQ(message, L"IDtm::Config [State:Configured]");

    CDTMBaseImpl fresh;
    EXPECT_EQ(CodeOf([&] { fresh.GetVersionInfo(); }), 528);
    EXPECT_EQ(fresh.GetFdtVersion(), 0);
}

TEST_F(DTMBaseImplTest, EventsReachTheFrameThreadOrAreLogged) {
    struct Case {
        const char* what;
        std::function<void(CFrameContainerDouble&)> setUp;
        std::function<void(CDTMBaseImpl&)> call;
        std::vector<std::wstring> frameCalls;
        std::vector<std::wstring> errors;
    };
    const Case cases[] = {
        {"no IDtmEvents",
         [](CFrameContainerDouble& d) { d.Miss(IID_IDtmEvents); },
         [](CDTMBaseImpl& b) { b.SignalFunctionChanged(); },
         {},
         {}},
        {"failing frame call",
         [](CFrameContainerDouble& d) { d.Script(L"OnApplicationClosed", {.hr = E_FAIL}); },
         [](CDTMBaseImpl& b) { b.SingalApplicationClosed(L"id1"); },
         {L"OnApplicationClosed id1"},
         {L"OnApplicationClosed failed!|" + std::to_wstring(static_cast<LONG>(E_FAIL))}},
        {"save refused",
         [](CFrameContainerDouble& d) { d.Script(L"SaveRequest", {.flag = VARIANT_FALSE}); },
         [](CDTMBaseImpl& b) { EXPECT_FALSE(b.SignalSaveRequest()); },
         {L"SaveRequest SYS"},
         {L"SaveRequest was not accepted!|"}},
        {"transaction refused",
         [](CFrameContainerDouble& d) { d.Script(L"OnStartTransaction", {.flag = VARIANT_FALSE}); },
         [](CDTMBaseImpl& b) { EXPECT_FALSE(b.SignalAuditTrailTransaction(true)); },
         {L"OnStartTransaction SYS"},
         {L"OnStartTransaction failed!|0"}},
        {"progress",
         [](CFrameContainerDouble&) {},
         [](CDTMBaseImpl& b) { b.SignalProgress(L"T", 40, true); },
         {L"OnProgress SYS T 40 VARIANT_TRUE"},
         {}},
        {"scan text to the scan events",
         [](CFrameContainerDouble&) {},
         [](CDTMBaseImpl& b) { b.SignalScanResponse(L"id2", L"not xml"); },
         {L"OnScanResult id2 not xml"},
         {}},
        {"explorer",
         [](CFrameContainerDouble&) {},
         [](CDTMBaseImpl& b) { b.SignalExplorerMethod4(L"a", L"b"); },
         {L"ExplorerMethod4 a b"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFrameContainerThread other;
        c.setUp(other.Double());
        Connect(other);
        const size_t before = Messages(LOG_LEVEL_ERROR).size();
        OnWorker([&] { c.call(*base); });
        EXPECT_EQ(other.Double().Lines(), c.frameCalls);
        for (const auto& call : other.Double().Calls())
            EXPECT_EQ(call.thread, other.ThreadId());
        std::vector<std::wstring> errors = Messages(LOG_LEVEL_ERROR);
        EXPECT_EQ(std::vector<std::wstring>(errors.begin() + static_cast<long>(before), errors.end()),
                  c.errors);
        Disconnect(other);
    }
}

TEST_F(DTMBaseImplTest, ScanResponsesUnderBothVersions) {
    frame.Double().Miss(IID_IDtmScanEvents);
    Connect();
    const std::wstring scan = L"<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml'/>";
    base->SignalScanResponse(L"i", scan);
    base->SignalScanResponse(L"j", L"no xml");
    base->SetFdtVersion(1);
    base->SignalScanResponse(L"k", L"no xml");
    const std::wstring tabs(8, L'\t');
    EXPECT_EQ(frame.Double().Lines(),
              (std::vector<std::wstring>{L"OnScanResponse i " + scan,
                                         L"OnScanResponse j <?xml version='1.0'?>" + tabs +
                                             L"<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
                                             L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
                                             L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >" +
                                             tabs + L"</TopologyScan>"}));
}

TEST_F(DTMBaseImplTest, DataSetLocksAndTheirConditions) {
    EXPECT_FALSE(base->LockDataSet()) << "no container";
    Connect();
    EXPECT_TRUE(base->LockDataSet());
    frame.Double().Script(L"LockDataSet", {.flag = VARIANT_FALSE});
    EXPECT_FALSE(base->LockDataSet());
    base->SetFdtVersion(1);
    base->SetState(DTM_STATE_NEW_ENABLED, true, L"");
    frame.Double().Clear();
    EXPECT_FALSE(base->LockDataSet());
    EXPECT_TRUE(frame.Double().Lines().empty()) << "a refused condition calls nothing";
    EXPECT_EQ(Messages(LOG_LEVEL_WARNING),
              (std::vector<std::wstring>{L"Cannot lock DTM dataset|", L"Cannot lock DTM dataset|",
                                         L"Cannot lock DTM dataset|"}));
    std::vector<std::wstring> locked;
    for (const LogEntry& entry : logger.Entries())
        if (entry.message == L"DataSet was successfully locked")
            locked.push_back(entry.details);
    EXPECT_EQ(locked, std::vector<std::wstring>{L"SYS"});
}

TEST_F(DTMBaseImplTest, TopologyOperations) {
    Connect();
    frame.Double().Miss(IID_IFdtTopology);
    std::vector<std::wstring> tags{L"kept"};
    base->GetLinkedDTMs(L"SYS", L"P", tags);
    EXPECT_EQ(tags, std::vector<std::wstring>{L"kept"});
    std::wstring message, location;
    EXPECT_EQ(CodeOf([&] { base->GetChildren(L"ch", tags); }, &message), 540);
    EXPECT_EQ(message, L"IFdtTopology");

    CFrameContainerThread other;
    other.Double().Script(
        L"GetChildNodes",
        {.text = L"<r><DtmSystemTag systemTag='A'/><x><DtmSystemTag systemTag='B'/></x></r>"});
    Connect(other);
    base->GetLinkedDTMs(L"SYS", L"P", tags);
    EXPECT_EQ(tags, (std::vector<std::wstring>{L"kept", L"A", L"B"}));
    EXPECT_EQ(CodeOf([&] { base->CreateChild(L"unknown", L"child"); }, &message, &location), 582);
    EXPECT_NE(location.find(L"CDTMBaseImpl::CreateChild"), std::wstring::npos);

    const ULONG before = CDTMBaseImpl::TopologyReferencesForTest();
    EXPECT_EQ(base->GetDTMForSystemTag(L"nobody"), nullptr);
    EXPECT_FALSE(base->IsProtocolRequired(L"nobody", L"HART"));
    EXPECT_EQ(CDTMBaseImpl::TopologyReferencesForTest(), before + 1)
        << "a lookup that found nothing is balanced";
    EXPECT_TRUE(base->ReleaseDTMForSystemTag(L"nobody"));
    EXPECT_EQ(CDTMBaseImpl::TopologyReferencesForTest(), before);
    Disconnect(other);
}

namespace {

// A child DTM that answers its parameter document and notes the thread of each call.
class CChildDtm : public CComObjectBase<CChildDtm, IDtmParameter> {
public:
    explicit CChildDtm(std::wstring document) : m_document(std::move(document)) {}
    HRESULT GetParameters(BSTR path, BSTR* xml) override {
        std::lock_guard guard(m_lock);
        calls.emplace_back(std::wstring(com::BstrView(path)), GetCurrentThreadId());
        *xml = SysAllocString(m_document.c_str());
        return S_OK;
    }
    HRESULT SetParameters(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

    std::mutex m_lock;
    std::vector<std::pair<std::wstring, DWORD>> calls;

private:
    std::wstring m_document;
};

std::wstring ChildParameters(const std::wstring& categories) {
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<fdt:DtmDeviceType><fdt:BusCategories>" +
           categories + L"</fdt:BusCategories></fdt:DtmDeviceType></FDT>";
}

} // namespace

TEST_F(DTMBaseImplTest, ProtocolRequiredByARealChild) {
    doctest::CFrameSchemas schemas(frameschemas::Flavour::Fdt12);
    const std::wstring hart = L"036D1498-387B-11D4-86E1-00E0987270B9";
    const std::wstring required = L"<fdt:CommunicationTypeEntry communicationType='required'/>";
    const std::wstring supported = L"<fdt:CommunicationTypeEntry communicationType='supported'/>";
    auto category = [](const std::wstring& id, const std::wstring& entries) {
        return L"<fdt:BusCategory busCategory='" + id + L"' busCategoryName='N'>" + entries +
               L"</fdt:BusCategory>";
    };
    struct Case {
        const char* name;
        std::wstring categories;
        std::wstring asked;
        bool expected;
    } cases[] = {
        {"required, asked in other letter case", category(hart, required),
         L"036d1498-387b-11d4-86e1-00e0987270b9", true},
        {"a category without entries counts as required", category(L"A", L"") + category(hart, L""), hart,
         true},
        {"only supported", category(hart, supported) + category(L"A", required), hart, false},
        {"another category", category(L"A", required), hart, false},
        {"braces make another id", category(hart, required), L"{" + hart + L"}", false},
    };
    DWORD frameThread = 0;
    frame.Run([&] { frameThread = GetCurrentThreadId(); });
    for (const Case& c : cases) {
        CComPtr<CChildDtm> child = MakeComObject<CChildDtm>(ChildParameters(c.categories));
        frame.Double().AddDtm(L"CHILD", static_cast<IDtmParameter*>(child.p));
        Connect();
        const ULONG before = CDTMBaseImpl::TopologyReferencesForTest();
        bool answer = !c.expected;
        OnWorker([&] { answer = base->IsProtocolRequired(L"CHILD", c.asked); });
        EXPECT_EQ(answer, c.expected) << c.name;
        EXPECT_EQ(CDTMBaseImpl::TopologyReferencesForTest(), before) << c.name;
        std::lock_guard guard(child->m_lock);
        ASSERT_EQ(child->calls.size(), 1u) << c.name;
        EXPECT_EQ(child->calls[0].first, L"FDT") << c.name;
        EXPECT_EQ(child->calls[0].second, frameThread)
            << c.name << ": the child is called on the frame thread";
        Disconnect(frame);
    }
}

TEST_F(DTMBaseImplTest, TheLinkedDTMListAsksTheFrameThroughThisObject) {
    const std::wstring hart = L"036D1498-387B-11D4-86E1-00E0987270B9";
    CDTMBaseImpl fresh;
    EXPECT_EQ(CodeOf([&] { fresh.GetLinkedDTMList().Refresh(L"SYS", L"P", hart); }), 528)
        << "no container services before Initialize";

    frame.Double().Script(L"GetChildNodes", {.text = L"<r><DtmSystemTag systemTag='A'/></r>"});
    Connect();
    frame.Run([&] { base->GetLinkedDTMList().Refresh(L"SYS", L"P", hart); });
    const std::vector<std::wstring> lines = frame.Double().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), L"GetChildNodes SYS P");
    EXPECT_EQ(base->GetLinkedDTMList().GetCount(), 0u) << "a DTM the frame cannot hand out is left out";
}

TEST_F(DTMBaseImplTest, ChangedStatusValuesReachTheOpenControls) {
    Connect();
    CComPtr<CControlDouble> control;
    frame.Run([&] {
        control = MakeComObject<CControlDouble>();
        base->GetUIManager().RegisterControl(L"view", L"v1", static_cast<IDtmActiveXControl*>(control.p));
    });
    frame.Double().Clear();
    control->waitFor = 5;
    base->SetIsCommunicating(true);
    base->SetIsCommunicating(false);
    base->SetDataSetState(3);
    base->SetDataSetState(3);
    base->SetDataSetState(9);
    EXPECT_EQ(base->GetDataSetState(), 9);
    base->CanOpenPrivateDialog(true);
    base->CanOpenPrivateDialog(true);
    ASSERT_TRUE(control->arrived.Wait());
    EXPECT_EQ(control->Texts(), (std::vector<std::wstring>{L"1:<DTMInfo isCommunicating='1' />",
                                                           L"1:<DTMInfo isCommunicating='0' />",
                                                           L"1:<DTMInfo dataSetState='allDataLoaded' />",
                                                           L"1:<DTMInfo dataSetState='default' />",
                                                           L"1:<DTMInfo isPrivateDialogEnabled='1' />"}));
    EXPECT_EQ(frame.Double().Lines(), std::vector<std::wstring>{L"OnFunctionChanged SYS"})
        << "only the first change of the private-dialog flag";

    // A successful upload sets its status also without IDtmEvents.
    CFrameContainerThread silent;
    silent.Double().Miss(IID_IDtmEvents);
    Connect(silent);
    base->SetModifiedInDevice(true);
    base->SetDataSetState(1);
    base->SignalUploadFinished(L"u", true);
    EXPECT_FALSE(base->IsModifiedInDevice());
    EXPECT_EQ(base->GetDataSetState(), 3);
    EXPECT_TRUE(silent.Double().Lines().empty());
    Disconnect(silent);
    frame.Run([&] { base->GetUIManager().UnregisterControl(L"v1"); });
}

TEST_F(DTMBaseImplTest, VersionChangesAreLoggedOnlyWhenTheVersionChanges) {
    const size_t before = logger.Entries().size();
    base->SetFdtVersion(0);
    EXPECT_EQ(logger.Entries().size(), before) << "the current version";
    base->SetFdtVersion(7);
    std::vector<std::wstring> entries;
    for (size_t i = before; i < logger.Entries().size(); ++i)
        entries.push_back(std::to_wstring(logger.Entries()[i].level) + L" " + logger.Entries()[i].message);
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"2 Unknown Fdt Version, fall back to 1.2",
                                                  L"5 Running in Fdt 1.2"}));
    EXPECT_EQ(base->GetFdtVersion(), 0);
}

TEST_F(DTMBaseImplTest, ChannelsByName) {
    class CBareChannel : public CComObjectBase<CBareChannel, IFdtChannel> {
    public:
        HRESULT GetChannelPath(BSTR* path) override {
            *path = SysAllocString(L"path");
            return S_OK;
        }
        HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
        HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    };
    CComPtr<CBareChannel> channel = MakeComObject<CBareChannel>();
    frame.Run([&] { base->AddChannel(L"ch1", static_cast<IFdtChannel*>(channel.p)); });
    EXPECT_EQ(base->FindChannelByName(L"ch1"), static_cast<IFdtChannel*>(channel.p))
        << "added without a channel configuration";
    std::wstring location;
    EXPECT_EQ(CodeOf([&] { base->FindChannelByName(L"ch2"); }, nullptr, &location), 582);
    EXPECT_EQ(location, L" CDTMBaseImpl::FindChannelByName");
    base->RemoveAllChannels();
    EXPECT_EQ(CodeOf([&] { base->FindChannelByName(L"ch1"); }), 582);
}

TEST(DTMBaseImplLifeCycle, TwoInstancesAndTheImbalances) {
    CRecordingLogger logger;
    CFakeLanguageTexts texts;
    texts.AddText(L"KEY", L"text");
    doctest::CFrameSchemas schemas(frameschemas::Flavour::Fdt12);
    ASSERT_NE(GetXMLLoader().GetSchemaCache(), nullptr);
    CTaggedHooks hooks;
    CFrameContainerThread frame;
    std::unique_ptr<CDTMBaseImpl> first, second;
    const ULONG instances = CDTMBaseImpl::InitializedInstancesForTest();
    frame.Run([&] {
        first = std::make_unique<CDTMBaseImpl>();
        second = std::make_unique<CDTMBaseImpl>();
        first->Initialize(&hooks, nullptr, nullptr);
        second->Initialize(&hooks, nullptr, nullptr);
    });
    EXPECT_EQ(CDTMBaseImpl::InitializedInstancesForTest(), instances + 2);
    EXPECT_NE(first->GetChannelDictionary(), nullptr);
    EXPECT_EQ(first->GetDTMForSystemTag(L"no container"), nullptr);
    auto warnings = [&] {
        std::vector<std::wstring> messages;
        for (const LogEntry& entry : logger.Entries())
            if (entry.level == LOG_LEVEL_WARNING)
                messages.push_back(entry.message);
        return messages;
    };
    frame.Run([&] {
        first->GetUIManager().Shutdown();
        first->Terminate();
    });
    EXPECT_EQ(warnings(), std::vector<std::wstring>{L"Imbalance between GetDTMForSystemTag and "
                                                    L"ReleaseDTMForSystemTag detected!"});
    EXPECT_TRUE(first->ReleaseDTMForSystemTag(L"no container") == false);
    EXPECT_TRUE(texts.HasText(L"KEY")) << "another instance still runs";
    EXPECT_NE(GetXMLLoader().GetSchemaCache(), nullptr) << "another instance still runs";
    frame.Run([&] {
        second->GetUIManager().Shutdown();
        second->Terminate();
    });
    EXPECT_EQ(CDTMBaseImpl::InitializedInstancesForTest(), instances);
    if (instances == 0) {
        EXPECT_FALSE(texts.HasText(L"KEY")) << "the last instance clears the language texts";
        EXPECT_EQ(GetXMLLoader().GetSchemaCache(), nullptr) << "and the schema cache";
        frame.Run([&] { first->Terminate(); });
        EXPECT_EQ(CDTMBaseImpl::InitializedInstancesForTest(), 0u);
        EXPECT_EQ(warnings().back(), L"Imbalance between Initialize and Terminate detected!");
        EXPECT_EQ(first->GetChannelDictionary(), nullptr);
    }
    frame.Run([&] {
        first.reset();
        second.reset();
    });
}

namespace {

// The DTM object's side of the decoupler: takes over the invoke id's copy and closes undecoupled.
class CDecouplerOwner : public IDecoupledMessages {
public:
    explicit CDecouplerOwner(CDTMBaseImpl& base) : m_base(base) {}
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM) override {
        std::unique_ptr<std::wstring> invokeId(reinterpret_cast<std::wstring*>(wParam));
        if (message == WM_DECOUPLER_MESSAGE)
            answered.push_back(m_base.CloseActiveXRequest(*invokeId, false));
        handled.Set();
    }
    void OnDecouplerDestroyed() override {}
    std::vector<bool> answered;
    CTestEvent handled;

private:
    CDTMBaseImpl& m_base;
};

} // namespace

TEST(DTMBaseImplDecoupled, CloseRequestsRunOnTheFrameThread) {
    CRecordingLogger logger;
    CTaggedHooks hooks;
    CFrameContainerThread frame;
    std::unique_ptr<CDTMBaseImpl> base;
    std::unique_ptr<CDecouplerOwner> owner;
    CMessageDecoupler* decoupler = nullptr;
    frame.Run([&] {
        base = std::make_unique<CDTMBaseImpl>();
        owner = std::make_unique<CDecouplerOwner>(*base);
        decoupler = new CMessageDecoupler;
        ASSERT_NE(decoupler->Create(owner.get()), nullptr);
        base->Initialize(&hooks, nullptr, decoupler);
        base->SetContainer(frame.Container());
    });
    frame.Double().Clear();
    frame.Double().Script(L"CloseActiveXControlRequest", {.flag = VARIANT_FALSE});

    CApartmentThread worker;
    bool posted = false;
    worker.Run([&] { posted = base->CloseActiveXRequest(L"ui1", true); });
    EXPECT_TRUE(posted);
    ASSERT_TRUE(owner->handled.Wait());
    EXPECT_EQ(frame.Double().Lines(), std::vector<std::wstring>{L"CloseActiveXControlRequest ui1"});
    EXPECT_EQ(frame.Double().Calls()[0].thread, frame.ThreadId());
    EXPECT_EQ(owner->answered, std::vector<bool>{false});

    std::vector<std::wstring> warnings;
    for (const LogEntry& entry : logger.Entries())
        if (entry.level == LOG_LEVEL_WARNING)
            warnings.push_back(entry.message + L"|" + entry.details);
    EXPECT_EQ(warnings, std::vector<std::wstring>{L"IFdtActiveX::CloseActiveXControlRequest failed!|0"});

    frame.Run([&] {
        base->GetUIManager().Shutdown();
        base->Terminate();
        DestroyWindow(decoupler->m_hWnd);
        base.reset();
    });
}

TEST_F(DTMBaseImplTest, UserDialogFromAWorkerWaitsForTheAnswer) {
    CTestEvent answerGiven;
    frame.Double().Script(L"UserDialog", {.text = L"<answer/>", .hold = answerGiven.get()});
    Connect();
    CApartmentThread worker;
    CTestEvent returned;
    std::wstring answer;
    worker.Post([&] {
        answer = base->UserDialog(L"<message/>");
        returned.Set();
    });
    // The frame has the dialog open while the worker waits for its answer.
    const DWORD deadline = GetTickCount() + CApartmentThread::kTimeoutMs;
    while (frame.Double().Calls().empty() && GetTickCount() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(returned.IsSet());
    answerGiven.Set();
    ASSERT_TRUE(returned.Wait());
    EXPECT_EQ(answer, L"<answer/>");
    worker.Stop();

    frame.Double().Miss(IID_IFdtDialog);
    CFrameContainerThread without;
    without.Double().Miss(IID_IFdtDialog);
    Connect(without);
    EXPECT_EQ(base->UserDialog(L"<message/>"), L"");
    EXPECT_EQ(Messages(LOG_LEVEL_WARNING).back(), L"UserDialog failed!|");
    Disconnect(without);
}

TEST_F(DTMBaseImplTest, PrintRequestsAndAuditEventsAreCheckedBeforeTheyGoOut) {
    Connect();
    base->GetFunctionManager().AddFunction(20, L"", 2, false);
    const size_t before = Messages(LOG_LEVEL_ERROR).size();
    base->SignalPrint(20, true);
    base->SignalAuditTrailEvent(L"no audit-trail document");
    EXPECT_TRUE(frame.Double().Lines().empty()) << "nothing that fails its check is sent";
    EXPECT_EQ(Messages(LOG_LEVEL_ERROR).size(), before + 2);

    base->SignalPrint(20, false);
    const std::vector<CFrameContainerDouble::Call> calls = frame.Double().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, L"OnPrint");
    EXPECT_EQ(calls[0].args[0], L"SYS");
    EXPECT_NE(calls[0].args[1].find(L"notSupported"), std::wstring::npos) << calls[0].args[1];
}

TEST_F(DTMBaseImplTest, AWorkerKeepsTheContainerItGotUntilTheContainerGoes) {
    long alone = 0;
    frame.Run([&] { alone = frame.Double().RefCountForTest(); });
    Connect();
    OnWorker([this] {
        CComPtr<IFdtContainer> first = base->GetFdtContainer();
        ASSERT_TRUE(first);
        EXPECT_EQ(base->GetFdtContainer().p, first.p) << "a further fetch reuses the worker's proxy";
        base->SignalProgress(L"Upload", 50, true);
    });
    EXPECT_EQ(frame.Double().Calls().size(), 1u) << "the progress reached the frame";
    Disconnect(frame);
    long left = 0;
    // The kept proxy's release reaches the frame's apartment as it handles its messages.
    frame.Run([&] { left = frame.Double().RefCountForTest(); });
    EXPECT_EQ(left, alone) << "a kept proxy outlived the container";
}
