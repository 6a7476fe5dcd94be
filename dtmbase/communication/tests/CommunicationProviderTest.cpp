#include "dtmbase/communication/CommunicationProvider.h"

#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/communication/CommunicationErrorDocument.h"
#include "dtmbase/communication/tests/ProviderTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dtmbase/communication/tests/ApartmentThread.h"

namespace {

using Move = CRecordingDTMStatus::Move;
using Accept = CScriptedParent::Accept;
using Answer = CScriptedParent::Answer;

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A caller that waits on another thread, as the command worker does; constructed once it waits.
// Its wait pumps messages (as the DTM core asks for), which is how it tells that it is waiting.
class CWaitingCaller {
public:
    CWaitingCaller(CCommunicationProvider& provider, std::wstring invokeId)
        : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_waiting(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        provider.GetResponseWaiter().SetPumpMessages(true);
        m_thread.Post([this, &provider, id = std::move(invokeId)] {
            result = provider.WaitForResponse(id, job, kLongWaitMs);
            SetEvent(m_done);
        });
        m_thread.Post([this] { SetEvent(m_waiting); });
        EXPECT_EQ(WaitForSingleObject(m_waiting, kLongWaitMs), WAIT_OBJECT_0) << "the caller did not wait";
    }
    ~CWaitingCaller() {
        Join();
        m_thread.Stop();
        CloseHandle(m_done);
        CloseHandle(m_waiting);
    }
    void Join() {
        EXPECT_EQ(WaitForSingleObject(m_done, kLongWaitMs), WAIT_OBJECT_0) << "the wait did not end";
    }

    CCommunicationJob job;
    std::atomic<int> result{-1};

private:
    HANDLE m_done;
    HANDLE m_waiting;
    CApartmentThread m_thread;
};

} // namespace

class Provider : public ProviderFixture {};

TEST_F(Provider, ConnectAnswerWithAReferenceGoesOnlineThroughEitherSink) {
    struct Case {
        Answer answer;
        std::wstring versionDocument;
        LONG major, minor, release, build;
    };
    const Case cases[] = {
        {Answer::Inside, L"", 0, 0, 0, 0},
        {Answer::Later, L"", 0, 0, 0, 0},
        {Answer::Later, VersionDocument(L"major='1' minor='2' release='1' build='7'"), 1, 2, 1, 7},
        {Answer::Inside, VersionDocument(L"major='1' minor='2' release='0' build='0'"), 1, 2, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        parent.SetVersionDocument(c.versionDocument);
        parent.SetScript(CScriptedParent::Connect,
                         {Accept::Yes, c.answer, ConnectAnswer(L"communicationReference='REF'")});
        status.ForgetMoves();
        CCommunicationJob job;
        const std::wstring id = L"c" + std::to_wstring(n++);
        ASSERT_EQ(Connect(id, job), CResponseWaiter::WAIT_RESULT_ANSWERED);
        EXPECT_EQ(job.GetResponse(), ConnectAnswer(L"communicationReference='REF'"));
        EXPECT_FALSE(job.HasFailed());
        EXPECT_EQ(status.Moves(), (std::vector<Move>{{10, 8, L""}, {8, 7, L""}}));
        EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Connected);
        EXPECT_EQ(provider.GetCommunicationReference(), L"REF");
        EXPECT_TRUE(provider.IsConnected());
        const SchemaVersion version = provider.GetParentFdtVersion();
        EXPECT_EQ(version.Compare(c.major, c.minor, c.release, c.build), 0);
        const auto request = parent.Requests().back();
        EXPECT_EQ(request.invokeId, id);
        EXPECT_EQ(request.protocolId, kHartProtocol);
        EXPECT_EQ(request.document, L"<connect/>");
        EXPECT_TRUE(request.withSink);

        CCommunicationJob disconnected;
        provider.DisconnectRequest(id + L"-d", L"<disconnect/>");
        ASSERT_EQ(provider.WaitForResponse(id + L"-d", disconnected, kLongWaitMs),
                  CResponseWaiter::WAIT_RESULT_ANSWERED);
        EXPECT_EQ(status.GetState(), 10);
    }
}

TEST_F(Provider, ConnectAnswerWithoutAValidReferenceStillReachesTheCaller) {
    struct Case {
        std::wstring response;
        std::wstring reference; // empty: stays in CommunicationSet
    };
    const Case cases[] = {
        {ConnectAnswer(L"communicationReference='00000000-0000-0000-0000-000000000000'"), L""},
        {ConnectAnswer(L"communicationReference=''"), L""},
        {ConnectAnswer(L""), L""},
        {L"<FDT><unclosed></FDT>", L""},
        {ConnectAnswer(L"fftypes:communicationReference='FF-1'"), L"FF-1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Later, c.response});
        status.ForgetMoves();
        CCommunicationJob job;
        ASSERT_EQ(Connect(L"c" + std::to_wstring(n++), job), CResponseWaiter::WAIT_RESULT_ANSWERED);
        EXPECT_EQ(job.GetResponse(), c.response);
        EXPECT_EQ(provider.GetCommunicationReference(), c.reference);
        if (c.reference.empty()) {
            EXPECT_EQ(status.Moves(), (std::vector<Move>{{10, 8, L""}, {8, 10, L""}}));
            EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Disconnected);
        } else {
            EXPECT_EQ(status.GetState(), 7);
        }
    }
}

TEST_F(Provider, RefusedOrFailedConnectLeavesNoJobAndUndoesItsStateMove) {
    struct Case {
        Accept accept;
        USHORT code;
        std::wstring message;
    };
    const Case cases[] = {{Accept::No, ERR_REQUEST_DENIED, L""},
                          {Accept::Fail, ERR_COM_EXCEPTION, L"-2147467259"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        parent.SetScript(CScriptedParent::Connect, {c.accept, Answer::Never, L""});
        status.ForgetMoves();
        const std::wstring id = L"c" + std::to_wstring(n++);
        CBaseException e = Thrown([&] { provider.ConnectRequest(id, kHartProtocol, L"<connect/>"); });
        EXPECT_EQ(e.GetErrorCode(), c.code);
        EXPECT_EQ(e.GetMessage(), c.message);
        EXPECT_TRUE(StartsWith(e.GetLocation(), L"CCommunicationProvider::ConnectRequest"))
            << e.GetLocation();
        EXPECT_EQ(status.Moves(), (std::vector<Move>{{10, 8, L""}, {8, 10, L""}}));
        EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Disconnected);
        // No job is left to take a late answer.
        parent.SendAnswer(CScriptedParent::Connect, id, ConnectAnswer(L"communicationReference='LATE'"));
        CCommunicationJob job;
        EXPECT_EQ(provider.WaitForResponse(id, job, 0), CResponseWaiter::WAIT_RESULT_TIMEOUT);
        EXPECT_EQ(provider.GetCommunicationReference(), L"");
        EXPECT_EQ(status.GetState(), 10);
    }
}

TEST_F(Provider, ConnectWhileConnectedFails2402AndLeavesEverythingAsItWas) {
    GoOnline();
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Never, L""});
    provider.TransactionRequest(L"t1", L"<t/>", false);

    CBaseException e = Thrown([&] { provider.ConnectRequest(L"c2", kHartProtocol, L"<connect/>"); });
    EXPECT_EQ(e.GetErrorCode(), 2402);
    EXPECT_EQ(status.Moves(), std::vector<Move>{});
    EXPECT_EQ(provider.GetCommunicationReference(), L"REF");
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Connected);
    // The pending transaction is still there to take its answer.
    parent.SendAnswer(CScriptedParent::Transaction, L"t1", L"<late/>");
    CCommunicationJob job;
    EXPECT_EQ(provider.WaitForResponse(L"t1", job, kLongWaitMs), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_EQ(job.GetResponse(), L"<late/>");
}

TEST_F(Provider, VersionDocumentThatDoesNotReadLeavesTheConnectToTheCallersTimeOut) {
    parent.SetVersionDocument(VersionDocument(L"major='1' minor='2' release='1'"));
    CCommunicationJob job;
    EXPECT_EQ(Connect(L"c1", job, 100), CResponseWaiter::WAIT_RESULT_TIMEOUT);
    EXPECT_EQ(status.Moves(), (std::vector<Move>{{10, 8, L""}, {8, 10, L""}}));
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Disconnected);
    const auto entries = logger.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().level, LOG_LEVEL_ERROR);
    EXPECT_EQ(entries.back().category, L"PT-101");
    // The version document is read on the events thread: wait for that before the next check.
    EXPECT_EQ(provider.GetParentFdtVersion().Compare(0, 0, 0, 0), 0);
}

TEST_F(Provider, DisconnectAnswersAndRefusals) {
    struct Case {
        Accept accept;
        std::wstring response;
        LONG state;
        std::wstring reference;
        USHORT code; // 0: no failure
    };
    const Case cases[] = {
        {Accept::Yes, L"<FDT><DisconnectResponse communicationError='busy'/></FDT>", 7, L"REF", 0},
        {Accept::Yes, L"not xml", 7, L"REF", 0},
        {Accept::No, L"", 7, L"REF", ERR_REQUEST_DENIED},
        {Accept::Fail, L"", 7, L"REF", ERR_COM_EXCEPTION},
        {Accept::Yes, L"<FDT><DisconnectResponse communicationError=''/></FDT>", 10, L"", 0},
    };
    GoOnline();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        parent.SetScript(CScriptedParent::Disconnect, {c.accept, Answer::Later, c.response});
        status.ForgetMoves();
        const std::wstring id = L"d" + std::to_wstring(n++);
        if (c.code) {
            EXPECT_EQ(Thrown([&] { provider.DisconnectRequest(id, L"<d/>"); }).GetErrorCode(), c.code);
        } else {
            provider.DisconnectRequest(id, L"<d/>");
            CCommunicationJob job;
            EXPECT_EQ(provider.WaitForResponse(id, job, kLongWaitMs), CResponseWaiter::WAIT_RESULT_ANSWERED);
        }
        EXPECT_EQ(status.Moves(), (std::vector<Move>{{7, 6, L""}, {6, c.state, L""}}));
        EXPECT_EQ(provider.GetCommunicationReference(), c.reference);
        EXPECT_EQ(provider.GetConnectionState(),
                  c.state == 7 ? CCommunicationProvider::Connected : CCommunicationProvider::Disconnected);
    }
}

TEST_F(Provider, TransactionAnswersMatchTheirJobOnly) {
    GoOnline();
    // Answered: the caller gets it, the state stays.
    provider.TransactionRequest(L"t1", L"<t1/>", false);
    CCommunicationJob job;
    EXPECT_EQ(provider.WaitForResponse(L"t1", job, kLongWaitMs), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_EQ(job.GetResponse(), L"<FDT><Answer/></FDT>");
    EXPECT_EQ(parent.Requests().back().document, L"<t1/>");

    // Under another invoke id, or for no job at all: ignored.
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::OtherId, L"<other/>"});
    provider.TransactionRequest(L"t2", L"<t2/>", false);
    parent.SendAnswer(CScriptedParent::Transaction, L"unknown", L"<unknown/>");
    EXPECT_EQ(provider.WaitForResponse(L"t2", job, 100), CResponseWaiter::WAIT_RESULT_TIMEOUT);
    // Once timed out, a late answer changes nothing and reaches no later wait.
    parent.SendAnswer(CScriptedParent::Transaction, L"t2", L"<late/>");
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Twice, L"<twice/>"});
    provider.TransactionRequest(L"t3", L"<t3/>", false);
    EXPECT_EQ(provider.WaitForResponse(L"t3", job, kLongWaitMs), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_EQ(job.GetResponse(), L"<twice/>");
    parent.SendAnswer(CScriptedParent::Transaction, L"probe", L"<probe/>"); // all earlier calls are done
    CCommunicationJob any;
    for (const wchar_t* id : {L"t2", L"t3", L"unknown", L"t2-other"})
        EXPECT_EQ(provider.WaitForResponse(id, any, 0), CResponseWaiter::WAIT_RESULT_TIMEOUT) << id;
    EXPECT_EQ(status.Moves(), std::vector<Move>{});
}

TEST_F(Provider, FlaggedTransactionStaysPendingAcrossAnswersAndTimeOuts) {
    GoOnline();
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Never, L""});
    provider.TransactionRequest(L"f", L"<f/>", true);
    CCommunicationJob job;
    EXPECT_EQ(provider.WaitForResponse(L"f", job, 0), CResponseWaiter::WAIT_RESULT_TIMEOUT);
    for (const wchar_t* answer : {L"<one/>", L"<two/>"}) {
        parent.SendAnswer(CScriptedParent::Transaction, L"f", answer);
        EXPECT_EQ(provider.WaitForResponse(L"f", job, kLongWaitMs), CResponseWaiter::WAIT_RESULT_ANSWERED);
        EXPECT_EQ(job.GetResponse(), answer);
        EXPECT_TRUE(job.GetUserFlag());
    }
}

TEST_F(Provider, AbortNoticeForTheHeldReferenceFailsEveryPendingJob) {
    GoOnline();
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Never, L""});
    provider.TransactionRequest(L"t1", L"<t/>", false);
    provider.TransactionRequest(L"t2", L"<t/>", false);
    CWaitingCaller caller(provider, L"t1");

    parent.SendAbort(L"OTHER");
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Connected);
    parent.SendAbort(L"REF");
    caller.Join();
    EXPECT_EQ(caller.result, CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_TRUE(caller.job.HasFailed());
    CCommunicationJob second;
    EXPECT_EQ(provider.WaitForResponse(L"t2", second, 0), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_TRUE(second.HasFailed());

    EXPECT_EQ(status.Moves(),
              (std::vector<Move>{{7, 10, BuildCommunicationErrorDocument(1, L"PT-101", L"", L"", L"")}}));
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Aborted);
    EXPECT_EQ(provider.GetCommunicationReference(), L"");
}

TEST_F(Provider, AbortPassesTheDocumentAlsoWithoutAConnection) {
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Never, L""});
    provider.ConnectRequest(L"c1", kHartProtocol, L"<connect/>");
    provider.Abort(L"<FDT><Abort/></FDT>");
    EXPECT_EQ(parent.Aborts(), std::vector<std::wstring>{L"<FDT><Abort/></FDT>"});
    CCommunicationJob job;
    EXPECT_EQ(provider.WaitForResponse(L"c1", job, 0), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_TRUE(job.HasFailed());
    EXPECT_EQ(status.GetState(), 10);
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Disconnected);
}

TEST_F(Provider, RequestsRefusedBeforeReachingTheParent) {
    struct Case {
        const wchar_t* name;
        std::function<void(CCommunicationProvider&)> call;
        USHORT code;
        const wchar_t* location;
    };
    const std::vector<Case> withoutConnection = {
        {L"disconnect", [](auto& p) { p.DisconnectRequest(L"d", L"<d/>"); },
         ERR_INVALID_COMMUNICATION_REFERENCE, L"CCommunicationProvider::DisconnectRequest"},
        {L"transaction", [](auto& p) { p.TransactionRequest(L"t", L"<t/>", false); },
         ERR_INVALID_COMMUNICATION_REFERENCE, L"CCommunicationProvider::TransactionRequest"},
        {L"begin", [](auto& p) { p.SequenceBegin(); }, ERR_NOT_SUPPORTED,
         L"pCCommunicationProvider::SequenceBegin"},
        {L"start", [](auto& p) { p.SequenceStart(); }, ERR_NOT_SUPPORTED,
         L"CCommunicationProvider::SequenceStart"},
        {L"end", [](auto& p) { p.SequenceEnd(); }, ERR_NOT_SUPPORTED, L"CCommunicationProvider::SequenceEnd"},
    };
    for (const Case& c : withoutConnection) {
        CBaseException e = Thrown([&] { c.call(provider); });
        EXPECT_EQ(e.GetErrorCode(), c.code) << c.name;
        EXPECT_TRUE(StartsWith(e.GetLocation(), c.location)) << e.GetLocation();
    }
    EXPECT_EQ(provider.GetSupportedProtocols(), L"<protocols/>");

    // No parent interface for this thread, or no table to supply one.
    status.parentCookie = 0;
    EXPECT_EQ(Thrown([&] { provider.ConnectRequest(L"c", kHartProtocol, L"<c/>"); }).GetErrorCode(),
              ERR_INVALID_COMMUNICATION_POINTER);
    CGIT noTable([](IGlobalInterfaceTable**) { return E_FAIL; });
    status.table = &noTable;
    status.parentCookie = parent.Cookie();
    EXPECT_EQ(Thrown([&] { provider.Abort(L"<a/>"); }).GetErrorCode(), ERR_INVALID_COMMUNICATION_POINTER);
    EXPECT_EQ(Thrown([&] { provider.GetSupportedProtocols(); }).GetErrorCode(),
              ERR_INVALID_COMMUNICATION_POINTER);
    status.table = nullptr;
    EXPECT_EQ(status.Moves(), std::vector<Move>{});
    EXPECT_TRUE(parent.Requests().empty());
    EXPECT_TRUE(parent.Aborts().empty());

    // The state machine's refusal passes through unchanged, for every operation.
    for (LONG op = 34; op <= 41; ++op)
        status.refusedOperations.insert(op);
    const std::vector<std::function<void()>> calls = {
        [&] { provider.Abort(L"<a/>"); },
        [&] { provider.ConnectRequest(L"c", kHartProtocol, L"<c/>"); },
        [&] { provider.DisconnectRequest(L"d", L"<d/>"); },
        [&] { provider.TransactionRequest(L"t", L"<t/>", false); },
        [&] { provider.GetSupportedProtocols(); },
        [&] { provider.SequenceBegin(); },
        [&] { provider.SequenceStart(); },
        [&] { provider.SequenceEnd(); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        CBaseException e = Thrown(calls[i]);
        EXPECT_EQ(e.GetErrorCode(), ERR_REJECTED_BY_STATE_MACHINE) << i;
        EXPECT_EQ(e.GetMessage(), L"operation " + std::to_wstring(34 + i));
    }
}

TEST(ProviderSetUp, EveryRequestNeedsInitializeAndAStatusWithFrameAccess) {
    CRecordingLogger logger;
    CCommunicationProvider provider;
    const std::vector<std::function<void()>> calls = {
        [&] { provider.Abort(L"<a/>"); },
        [&] { provider.ConnectRequest(L"c", kHartProtocol, L"<c/>"); },
        [&] { provider.DisconnectRequest(L"d", L"<d/>"); },
        [&] { provider.TransactionRequest(L"t", L"<t/>", false); },
        [&] { provider.GetSupportedProtocols(); },
        [&] { provider.SequenceBegin(); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(Thrown(calls[i]).GetErrorCode(), ERR_CLASS_NOT_INITIALIZED) << i;

    CBaseException e = Thrown([&] { provider.Initialize(nullptr); });
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(e.GetMessage(), L"poDTMStatus == NULL");
    EXPECT_TRUE(StartsWith(e.GetLocation(), L"CCommunicationProvider::Initialize")) << e.GetLocation();
    CNullDTMStatus withoutAccess;
    e = Thrown([&] { provider.Initialize(&withoutAccess); });
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(e.GetMessage(), L"");
    EXPECT_FALSE(provider.IsInitialized());

    // A separate access object serves a status without one.
    CScriptedParent parent;
    CRecordingDTMStatus access;
    access.parentCookie = parent.Cookie();
    provider.Initialize(&withoutAccess, &access);
    EXPECT_TRUE(provider.IsInitialized());
    EXPECT_EQ(provider.GetSupportedProtocols(), L"<protocols/>");
    provider.Terminate();
    for (size_t i = 0; i < calls.size() - 1; ++i)
        EXPECT_EQ(Thrown(calls[i]).GetErrorCode(), ERR_CLASS_NOT_INITIALIZED) << i;
}

TEST_F(Provider, TerminateWithAHeldReferenceAbortsAndFailsTheWaitingCallerFirst) {
    GoOnline();
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Never, L""});
    provider.TransactionRequest(L"t1", L"<t/>", false);
    CComPtr<IUnknown> sink = provider.GetEventsSink();
    {
        CWaitingCaller caller(provider, L"t1");
        provider.Terminate();
        caller.Join();
        EXPECT_EQ(caller.result, CResponseWaiter::WAIT_RESULT_ANSWERED);
        EXPECT_TRUE(caller.job.HasFailed());
    }
    EXPECT_EQ(parent.Aborts(),
              std::vector<std::wstring>{
                  L"<?xml version='1.0' ?><FDT>\t<Abort communicationReference='REF' /></FDT>"});
    EXPECT_EQ(status.Moves(), (std::vector<Move>{{7, 10, L""}}));
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Disconnected);
    CCommunicationJob job;
    EXPECT_EQ(provider.WaitForResponse(L"t1", job, kLongWaitMs), CResponseWaiter::WAIT_RESULT_CANCELLED);

    provider.Terminate();
    EXPECT_EQ(parent.Aborts().size(), 1u);
    // A later Initialize reuses the running events thread and its sink.
    provider.Initialize(&status);
    EXPECT_TRUE(CComPtr<IUnknown>(provider.GetEventsSink()).IsEqualObject(sink));
}

TEST_F(Provider, TerminateBeforeTheCallerWaitsLeavesItTheFailedJob) {
    GoOnline();
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Never, L""});
    auto unclaimed =
        std::make_unique<CCommunicationJob>(CCommunicationJob::KIND_TRANSACTION, L"old", L"", false);
    unclaimed->SetResponse(L"<old/>");
    provider.GetResponseWaiter().OnResponse(std::move(unclaimed));
    provider.TransactionRequest(L"t1", L"<t/>", false);

    provider.Terminate();
    CCommunicationJob job;
    EXPECT_EQ(provider.WaitForResponse(L"t1", job, kLongWaitMs), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_TRUE(job.HasFailed());
    CCommunicationJob old;
    old.SetInvokeId(L"old");
    EXPECT_FALSE(provider.GetResponseWaiter().TakeQueued(old)) << "unclaimed answers are dropped";
}

TEST_F(Provider, TerminateEscapesTheParentsReferenceInItsAbortDocument) {
    parent.SetScript(CScriptedParent::Connect,
                     {Accept::Yes, Answer::Later, ConnectAnswer(L"communicationReference=\"R'&amp;&lt;x\"")});
    CCommunicationJob job;
    ASSERT_EQ(Connect(L"c1", job), CResponseWaiter::WAIT_RESULT_ANSWERED);
    ASSERT_EQ(provider.GetCommunicationReference(), L"R'&<x");
    provider.Terminate();
    ASSERT_EQ(parent.Aborts().size(), 1u);
    const std::wstring abort = parent.Aborts()[0];
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(abort, false, CNullNamespaceManager());
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(document, L"//Abort", L"communicationReference", true),
              L"R'&<x");
}

TEST_F(Provider, TerminateWithoutAReferenceCancelsTheWaitingCaller) {
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Never, L""});
    provider.ConnectRequest(L"c1", kHartProtocol, L"<connect/>");
    CWaitingCaller caller(provider, L"c1");
    provider.Terminate();
    caller.Join();
    EXPECT_EQ(caller.result, CResponseWaiter::WAIT_RESULT_CANCELLED);
    EXPECT_TRUE(parent.Aborts().empty());
}

TEST_F(Provider, TheParentsCallsRunOnTheEventsThreadInArrivalOrder) {
    ASSERT_TRUE(provider.GetEventsSink()); // registered when Initialize returned
    GoOnline();
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Inside, L"<inside/>"});
    provider.TransactionRequest(L"inside", L"<t/>", false);
    for (int i = 0; i < 20; ++i)
        parent.SendAnswer(CScriptedParent::Transaction, L"n" + std::to_wstring(i), L"<n/>");

    const auto handled = provider.Handled();
    ASSERT_EQ(handled.size(), 21u);
    EXPECT_EQ(handled[0].first, L"inside");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(handled[i + 1].first, L"n" + std::to_wstring(i));
    for (const auto& entry : handled) {
        EXPECT_EQ(entry.second, handled[0].second);
        EXPECT_NE(entry.second, GetCurrentThreadId());
        EXPECT_NE(entry.second, parent.ThreadId());
    }
}

TEST_F(Provider, EventEntriesLogUnderTheTagUntilTerminateForgetsTheStatus) {
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Never, L""});
    provider.ConnectRequest(L"c1", kHartProtocol, L"<connect/>");
    parent.SetVersionDocument(L"not xml");
    parent.SendAnswer(CScriptedParent::Connect, L"c1", ConnectAnswer(L""));
    provider.Terminate();
    parent.SendAnswer(CScriptedParent::Connect, L"c1", ConnectAnswer(L""));
    EXPECT_EQ(parent.LastSinkResult(), S_OK);

    const auto entries = logger.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].category, L"PT-101");
    EXPECT_EQ(entries[1].category, L"");
    EXPECT_EQ(entries[1].level, LOG_LEVEL_ERROR);
    EXPECT_EQ(entries[1].message, L"Invalid XML format");
}

// The provider's end joins its events thread at once, without waiting for the parent's release.
TEST(ProviderLifetime, ASinkTheParentStillHoldsIsDisconnectedOnceTheProviderIsGone) {
    CRecordingLogger logger;
    CScriptedParent parent;
    CRecordingDTMStatus status;
    status.parentCookie = parent.Cookie();
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Never, L""});
    {
        CCommunicationProvider provider;
        provider.Initialize(&status);
        provider.ConnectRequest(L"c1", kHartProtocol, L"<connect/>");
        ASSERT_TRUE(parent.HasSink());
    }
    parent.SendAnswer(CScriptedParent::Connect, L"c1", ConnectAnswer(L"communicationReference='REF'"));
    EXPECT_EQ(parent.LastSinkResult(), RPC_E_DISCONNECTED) << "the sink's apartment has ended";
    EXPECT_EQ(status.Moves(), (std::vector<Move>{{10, 8, L""}}));
    parent.DropSink();
}

TEST(ProviderOwnership, RecursiveAbandonedAndTimedOut) {
    CCommunicationProvider provider;
    ASSERT_TRUE(provider.ObtainOwnership(0));
    EXPECT_TRUE(provider.ObtainOwnership(0));
    bool other = true;
    std::thread([&] { other = provider.ObtainOwnership(50); }).join();
    EXPECT_FALSE(other);
    provider.ReleaseOwnership();
    provider.ReleaseOwnership();

    std::thread([&] { EXPECT_TRUE(provider.ObtainOwnership(0)); }).join(); // ends holding it
    EXPECT_TRUE(provider.ObtainOwnership(kLongWaitMs));
    provider.ReleaseOwnership();
}

TEST_F(Provider, AParentWhoseApartmentEndedCannotBeReached) {
    GoOnline();
    CComPtr<IFdtCommunication> fetchedBefore = status.GetFdtCommunication();
    parent.Stop();
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(fetchedBefore->TransactionRequest(CComBSTR(L"t"), CComBSTR(L"<t/>"), &accepted),
              RPC_E_DISCONNECTED);
    EXPECT_EQ(Thrown([&] { provider.TransactionRequest(L"t", L"<t/>", false); }).GetErrorCode(),
              ERR_INVALID_COMMUNICATION_POINTER);
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Connected);
    EXPECT_EQ(status.Moves(), std::vector<Move>{});
}

TEST_F(Provider, AttachFetchesTheParentAnewOnEveryCall) {
    const int before = status.communicationFetches;
    provider.Attach();
    provider.Attach();
    EXPECT_EQ(status.communicationFetches, before + 2);
    provider.Detach();
    provider.Detach();
    EXPECT_EQ(status.communicationFetches, before + 2);
}

// Run under the thread sanitizer: time-outs race answers and abort notices on the events thread.
TEST_F(Provider, TimeOutsRacingAnswersAndAbortNoticesKeepTheBookkeepingSound) {
    GoOnline();
    for (int i = 0; i < 200; ++i) {
        const std::wstring id = L"r" + std::to_wstring(i);
        provider.TransactionRequest(id, L"<t/>", false);
        if (i % 40 == 0)
            parent.PostAbort(L"OTHER");
        CCommunicationJob job;
        const int result = provider.WaitForResponse(id, job, static_cast<DWORD>(i % 3));
        EXPECT_TRUE(result == CResponseWaiter::WAIT_RESULT_TIMEOUT ||
                    result == CResponseWaiter::WAIT_RESULT_ANSWERED)
            << result;
    }
    parent.SendAnswer(CScriptedParent::Transaction, L"probe", L"<probe/>");
    CCommunicationJob fresh;
    EXPECT_EQ(provider.WaitForResponse(L"fresh", fresh, 0), CResponseWaiter::WAIT_RESULT_TIMEOUT);

    // An abort notice while a caller waits.
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Never, L""});
    provider.TransactionRequest(L"last", L"<t/>", false);
    CWaitingCaller caller(provider, L"last");
    parent.SendAbort(L"REF");
    caller.Join();
    EXPECT_EQ(caller.result, CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_EQ(provider.GetConnectionState(), CCommunicationProvider::Aborted);
}
