#include "dtmbase/OnlineStateObserver.h"

#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/tests/TestServices.h"
#include "dtmbase/DTMStateMachine.h"
#include "dtmbase/UIManager.h"
#include "dtmbase/communication/CommunicationErrorDocument.h"
#include "dtmbase/tests/FrameDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The frame's container with its event interfaces; IDtmEvents2 can be withheld. Each event is
// recorded with its thread.
class CFrameEventsDouble : public CComObjectBase<CFrameEventsDouble, IFdtContainer, IDtmEvents, IDtmEvents2> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!offersEvents2 && riid == IID_IDtmEvents2) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return CComObjectBase::QueryInterface(riid, ppv);
    }
    HRESULT GetXMLSchemaPath(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SaveRequest(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT LockDataSet(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UnlockDataSet(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT OnParameterChanged(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT OnErrorMessage(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT OnProgress(BSTR, BSTR, SHORT, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT OnUploadFinished(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT OnDownloadFinished(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT OnApplicationClosed(BSTR) override { return E_NOTIMPL; }
    HRESULT OnFunctionChanged(BSTR) override { return E_NOTIMPL; }
    HRESULT OnPrint(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT OnOnlineStateChanged(BSTR tag, VARIANT_BOOL online) override {
        return Note(std::wstring(tag) + (online == VARIANT_TRUE ? L" online" : L" offline"));
    }
    HRESULT OnPreparedToRelease(BSTR) override { return E_NOTIMPL; }
    HRESULT OnPreparedToReleaseCommunication(BSTR) override { return E_NOTIMPL; }
    HRESULT OnInvokedFunctionFinished(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT OnScanResponse(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT OnStateChanged(BSTR tag, BSTR transition) override {
        return Note(std::wstring(tag) + L" " + std::wstring(transition));
    }

    std::vector<std::wstring> events;
    std::vector<DWORD> threads;
    bool offersEvents2 = true;

private:
    HRESULT Note(std::wstring event) {
        events.push_back(std::move(event));
        threads.push_back(GetCurrentThreadId());
        return S_OK;
    }
};

class CObserverStatus : public CNullDTMStatus {
public:
    std::wstring GetTag() override { return L"PT-101"; }
    std::wstring GetSystemTag() override { return L"SYS"; }
    LONG GetFdtVersion() override { return version; }
    std::atomic<LONG> version{0};
};

// The frame thread holds the frame's container, the UI manager and one control; the state
// changes come from another apartment, as the provider's events thread makes them.
class OnlineStateObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.Run([&] {
            frameObject = MakeComObject<CFrameEventsDouble>();
            container.containerCookie =
                GetGIT().RegisterInterface(static_cast<IFdtContainer*>(frameObject.p));
            ui = std::make_unique<CUIManager>();
            ui->Initialize(&container, &sink);
            control = MakeComObject<CControlDouble>();
            ui->RegisterControl(L"ctrl", L"c", static_cast<IDtmActiveXControl*>(control.p));
        });
    }
    void TearDown() override {
        observer.Terminate();
        frame.Run([&] {
            ui->Shutdown();
            ui.reset();
            GetGIT().RevokeInterface(container.containerCookie);
            frameObject.Release();
        });
    }
    // From the state start, the changes along path on the events thread; returns what the
    // controls were told.
    std::vector<std::wstring> Drive(LONG start, std::vector<LONG> path, const std::wstring& text = L"") {
        machine.SetState(start, true, L"");
        observer.Initialize(&machine.GetStateTracker(), &container, &status, ui.get());
        control->waitFor = path.size();
        events.Run([&] {
            for (LONG state : path)
                machine.SetState(state, false, text);
        });
        EXPECT_TRUE(control->arrived.Wait());
        std::vector<std::wstring> texts;
        for (const Heard& heard : control->All())
            texts.push_back(heard.text);
        return texts;
    }
    std::vector<std::wstring> FrameEvents() {
        std::vector<std::wstring> result;
        frame.Run([&] {
            result = frameObject->events;
            for (DWORD thread : frameObject->threads)
                EXPECT_EQ(thread, frame.ThreadId());
        });
        return result;
    }

    CFrameThread frame;
    CApartmentThread events;
    CComPtr<CFrameEventsDouble> frameObject;
    CComPtr<CControlDouble> control;
    CContainerDouble container;
    CNotificationDouble sink;
    CObserverStatus status;
    std::unique_ptr<CUIManager> ui;
    CDTMStateMachine machine;
    COnlineStateObserver observer;
};

CComPtr<IXMLDOMDocument2> Load(const std::wstring& xml) {
    return GetXMLLoader().LoadFromString(xml, false, GetFdtCommonNamespaceManager());
}

std::wstring Value(IXMLDOMNode* document, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document, query);
    return node ? xmlcom::NodeValueText(node) : L"<none>";
}

struct Fdt12Case {
    const char* name;
    LONG start;
    std::vector<LONG> path;
    std::vector<std::wstring> frameEvents;
    std::vector<std::wstring> controls;
};

class OnlineStateObserverFdt12 : public OnlineStateObserverTest,
                                 public ::testing::WithParamInterface<Fdt12Case> {};

} // namespace

TEST_P(OnlineStateObserverFdt12, OneOnlineEventPerConnectionMadeOrLost) {
    const Fdt12Case& c = GetParam();
    EXPECT_EQ(Drive(c.start, c.path), c.controls);
    EXPECT_EQ(FrameEvents(), c.frameEvents);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OnlineStateObserverFdt12,
    ::testing::Values(
        Fdt12Case{"GoingOnlineToOnline",
                  10,
                  {8, 7},
                  {L"SYS online"},
                  {L"<DTMInfo state='GoingOnline' />", L"<DTMInfo state='Online' />"}},
        Fdt12Case{"OnlineToGoingOfflineToCommunicationSet",
                  7,
                  {6, 10},
                  {L"SYS offline"},
                  {L"<DTMInfo state='GoingOffline' />", L"<DTMInfo state='CommunicationSet' />"}},
        Fdt12Case{
            "OnlineToCommunicationSet", 7, {10}, {L"SYS offline"}, {L"<DTMInfo state='CommunicationSet' />"}},
        Fdt12Case{"ConfiguredToCommunicationSet", 5, {10}, {}, {L"<DTMInfo state='CommunicationSet' />"}},
        Fdt12Case{"FailedConnection", 8, {10}, {}, {L"<DTMInfo state='CommunicationSet' />"}},
        Fdt12Case{"RunningToConfigured", 4, {5}, {}, {L"<DTMInfo state='Configured' />"}}),
    [](const ::testing::TestParamInfo<Fdt12Case>& info) { return std::string(info.param.name); });

TEST_F(OnlineStateObserverTest, Fdt121FrameGetsTheTransitionDocument) {
    status.version = 1;
    EXPECT_EQ(Drive(10, {8}), (std::vector<std::wstring>{L"<DTMInfo state='GoingOnline' />"}));
    const auto frameEvents = FrameEvents();
    ASSERT_EQ(frameEvents.size(), 1u);
    ASSERT_EQ(frameEvents[0].rfind(L"SYS ", 0), 0u);
    CComPtr<IXMLDOMDocument2> document = Load(frameEvents[0].substr(4));
    EXPECT_EQ(Value(document, L"//PreviousState/@fdt:dtmStateMachine"), L"communicationSet");
    EXPECT_EQ(Value(document, L"//CurrentState/@fdt:dtmStateMachine"), L"goingOnline");
    EXPECT_FALSE(xmlcom::SelectSingleNode(document, L"//fdt:CommunicationError"));
}

TEST_F(OnlineStateObserverTest, Fdt121AbortCarriesACopyOfTheCommunicationError) {
    status.version = 1;
    const std::wstring error = BuildCommunicationErrorDocument(3, L"PT-101", L"17", L"lost",
                                                               L"x-schema:FDTHARTCommunicationSchema.xml");
    EXPECT_EQ(Drive(8, {10}, error), (std::vector<std::wstring>{L"<DTMInfo state='Aborted' />"}));
    const auto frameEvents = FrameEvents();
    ASSERT_EQ(frameEvents.size(), 1u);
    CComPtr<IXMLDOMDocument2> document = Load(frameEvents[0].substr(4));
    EXPECT_EQ(Value(document, L"//PreviousState/@fdt:dtmStateMachine"), L"goingOnline");
    EXPECT_EQ(Value(document, L"//CurrentState/@fdt:dtmStateMachine"), L"communicationSet");
    CComPtr<IXMLDOMNode> transition = xmlcom::SelectSingleNode(document, L"//DtmStateTransition");
    ASSERT_TRUE(transition) << frameEvents[0];
    CComPtr<IXMLDOMNode> last;
    ASSERT_EQ(transition->get_lastChild(&last), S_OK);
    EXPECT_EQ(xmlcom::BaseName(last), L"CommunicationError");
    EXPECT_EQ(Value(last, L"@descriptor"), L"lost");
    EXPECT_EQ(Value(last, L"@errorCode"), L"17");
}

TEST_F(OnlineStateObserverTest, TextThatIsNotXmlIsLoggedAndStillAnAbort) {
    status.version = 1;
    CRecordingLogger log;
    EXPECT_EQ(Drive(8, {10}, L"not <xml"), (std::vector<std::wstring>{L"<DTMInfo state='Aborted' />"}));
    const auto frameEvents = FrameEvents();
    ASSERT_EQ(frameEvents.size(), 1u);
    EXPECT_EQ(frameEvents[0].find(L"CommunicationError"), std::wstring::npos);
    int errors = 0;
    for (const LogEntry& entry : log.Entries())
        errors += entry.level == LOG_LEVEL_ERROR;
    EXPECT_EQ(errors, 1);
}

TEST_F(OnlineStateObserverTest, FrameWithoutEvents2IsLoggedAndTheControlsAreStillTold) {
    status.version = 1;
    frame.Run([&] { frameObject->offersEvents2 = false; });
    CRecordingLogger log;
    EXPECT_EQ(Drive(10, {8}), (std::vector<std::wstring>{L"<DTMInfo state='GoingOnline' />"}));
    EXPECT_TRUE(FrameEvents().empty());
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LOG_LEVEL_ERROR);
    EXPECT_EQ(entries[0].category, L"PT-101");
    EXPECT_EQ(entries[0].message, L"Failed!");
    EXPECT_EQ(entries[0].details, L"-2147467259");
    EXPECT_NE(entries[0].location.find(L"COnlineStateObserver::UseIDtmEvents2"), std::wstring::npos);
}

TEST_F(OnlineStateObserverTest, TerminateEndsTheReports) {
    machine.SetState(DTM_STATE_CONFIGURED, true, L"");
    observer.Initialize(&machine.GetStateTracker(), &container, &status, ui.get());
    observer.Terminate();
    events.Run([&] { machine.SetState(DTM_STATE_COMMUNICATION_SET, false, L""); });
    // A marker through the same queue: everything before it has been delivered.
    ui->NotifyAll(2, L"marker");
    ASSERT_TRUE(control->arrived.Wait());
    EXPECT_EQ(control->All().size(), 1u);
    EXPECT_TRUE(FrameEvents().empty());
}
