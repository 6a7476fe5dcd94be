#include "dtmbase/HART/HartAccessSynchron.h"

#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "dtmbase/HART/tests/RequestDocument.h"
#include "dtmbase/communication/tests/ApartmentThread.h"
#include "dtmbase/communication/tests/ProviderTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using Accept = CScriptedParent::Accept;
using Answer = CScriptedParent::Answer;

SchemaVersion Version(LONG major, LONG minor, LONG release, LONG build) {
    SchemaVersion version;
    version.Set(major, minor, release, build);
    return version;
}

std::wstring ExchangeAnswer(const std::wstring& data, const std::wstring& deviceStatus = L"64") {
    return L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DataExchangeResponse communicationReference='REF'>" +
           data + L"<Status deviceStatus='" + deviceStatus + L"'><CommandResponse value='0'/></Status>" +
           L"</DataExchangeResponse></FDT>";
}

// The frame's HART communication schemas, with or without the default schema version "1.21".
void UseSchemas(const wchar_t* folder) {
    GetXMLLoader().ClearSchemaCache();
    GetXMLLoader().AddSchemasFromFolder(std::wstring(DTM_HART_SCHEMAS L"/") + folder, false);
}

USHORT CodeOf(const std::function<void()>& call, std::wstring* message = nullptr) {
    CBaseException e = Thrown(call);
    if (message)
        *message = e.GetMessage();
    return e.GetErrorCode();
}

// A blocking call on a thread of its own, constructed once the call waits for its answer in the
// response waiter, or, with a parent that holds its requests, once the request is inside the
// parent's call.
class CBlockedCall {
public:
    CBlockedCall(CThreadRecordingProvider& provider, std::function<void()> call,
                 CScriptedParent* holdingParent = nullptr)
        : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_waiting(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        provider.GetResponseWaiter().SetPumpMessages(true);
        ResetEvent(provider.RequestReturned());
        m_thread.Post([this, call = std::move(call)] {
            try {
                call();
            } catch (const CBaseException& e) {
                code = e.GetErrorCode();
                message = e.GetMessage();
            }
            SetEvent(m_done);
        });
        if (holdingParent) {
            EXPECT_TRUE(holdingParent->WaitUntilHeld()) << "the request did not reach the parent";
            return;
        }
        // The calling thread pumps inside the request's apartment crossing too; once the request
        // has returned, the next pump that can run the signal is the wait's.
        const HANDLE ended[2] = {provider.RequestReturned(), m_done};
        EXPECT_EQ(WaitForMultipleObjects(2, ended, FALSE, kLongWaitMs), WAIT_OBJECT_0)
            << "the request did not return";
        m_thread.Post([this] { SetEvent(m_waiting); });
        EXPECT_EQ(WaitForSingleObject(m_waiting, kLongWaitMs), WAIT_OBJECT_0) << "the call did not wait";
    }
    ~CBlockedCall() {
        Join();
        m_thread.Stop();
        CloseHandle(m_done);
        CloseHandle(m_waiting);
    }
    void Join() {
        EXPECT_EQ(WaitForSingleObject(m_done, kLongWaitMs), WAIT_OBJECT_0) << "the call did not end";
    }

    std::atomic<USHORT> code{0};
    std::wstring message;

private:
    HANDLE m_done;
    HANDLE m_waiting;
    CApartmentThread m_thread;
};

class HartAccess : public ProviderFixture {
protected:
    HartAccess() {
        UseSchemas(L"default121");
        hart.SetCommunicationProvider(&provider);
        hart.SetTimeouts(kLongWaitMs, kLongWaitMs, kLongWaitMs);
        parent.SetScript(
            CScriptedParent::Transaction,
            {Accept::Yes, Answer::Later, ExchangeAnswer(L"<fdt:CommunicationData byteArray='0A0B'/>")});
    }
    ~HartAccess() override { GetXMLLoader().ClearSchemaCache(); }

    CScriptedParent::Request LastRequest(CScriptedParent::Kind kind) {
        CScriptedParent::Request last{};
        for (const auto& r : parent.Requests())
            if (r.kind == kind)
                last = r;
        return last;
    }

    CHartAccessSynchron hart;
};

} // namespace

TEST_F(HartAccess, ConnectDiscardsWhatWasLeftAndSendsTheHartRequest) {
    auto stale =
        std::make_unique<CCommunicationJob>(CCommunicationJob::KIND_TRANSACTION, L"stale", L"", false);
    stale->SetResponse(L"<old/>");
    provider.GetResponseWaiter().OnResponse(std::move(stale));

    hart.Connect(L"PT-101", 15, L"", SchemaVersion());
    EXPECT_TRUE(hart.IsConnected());
    CCommunicationJob probe;
    probe.SetInvokeId(L"stale");
    EXPECT_FALSE(provider.GetResponseWaiter().TakeQueued(probe));

    const auto connect = LastRequest(CScriptedParent::Connect);
    EXPECT_EQ(connect.protocolId, L"036D1498-387B-11D4-86E1-00E0987270B9");
    EXPECT_EQ(connect.invokeId.size(), 36u);
    CRequest document(connect.document);
    EXPECT_EQ(document.Value(L"/h:FDT/h:ConnectRequest/@t:tag"), L"PT-101");
    EXPECT_EQ(document.Value(L"/h:FDT/h:ConnectRequest/h:ShortAddress/@shortAddress"), L"15");

    HartResponseStatus record;
    EXPECT_EQ(hart.DataExchange(3, record, L"0102"), L"0A0B");
    EXPECT_EQ(record, HartResponseStatus(64, STATUS_RESPONSE_CODE, 0));
    EXPECT_EQ(hart.DataExchange(0, L"", record), L"0A0B");
    const auto requests = parent.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[1].invokeId, requests[0].invokeId);
    EXPECT_NE(requests[2].invokeId, requests[1].invokeId);
    CRequest first(requests[1].document), second(requests[2].document);
    EXPECT_EQ(first.Value(L"//h:DataExchangeRequest/@commandNumber"), L"3");
    EXPECT_EQ(first.Value(L"//h:DataExchangeRequest/@communicationReference"), L"REF");
    EXPECT_EQ(first.Value(L"//h:DataExchangeRequest/t:CommunicationData/@byteArray"), L"0102");
    EXPECT_EQ(second.Value(L"//h:DataExchangeRequest/@commandNumber"), L"0");
    EXPECT_FALSE(second.Has(L"//t:CommunicationData"));

    hart.Disconnect();
    EXPECT_FALSE(hart.IsConnected());
    EXPECT_EQ(status.GetState(), 10);
}

TEST_F(HartAccess, TheLowestOfTheGivenTheSchemasAndTheParentsVersionWins) {
    EXPECT_EQ(hart.GetProtocolSchemaVersion().Compare(1, 2, 1, 0), 0);
    parent.SetVersionDocument(VersionDocument(L"major='1' minor='2' release='0' build='0'"));
    hart.Connect(L"PT-101", 1, L"SYS", Version(1, 2, 1, 0));
    EXPECT_EQ(
        CRequest(LastRequest(CScriptedParent::Connect).document).Value(L"//h:ConnectRequest/@t:systemTag"),
        L"SYS");
    EXPECT_EQ(hart.GetSchemaVersion().Compare(1, 2, 0, 0), 0);

    hart.Disconnect();
    hart.Reconnect();
    CRequest again(LastRequest(CScriptedParent::Connect).document);
    EXPECT_FALSE(again.Has(L"//h:ConnectRequest/@t:systemTag"));
    EXPECT_EQ(again.Value(L"//h:ConnectRequest/@t:tag"), L"PT-101");
}

TEST_F(HartAccess, WithoutASchemaDefaultTheVersionIsZeroAndConnectGoesOn) {
    UseSchemas(L"nodefault");
    EXPECT_EQ(hart.GetProtocolSchemaVersion().Compare(0, 0, 0, 0), 0);
    hart.Connect(L"PT-101", 1, L"SYS", Version(1, 2, 1, 0));
    EXPECT_TRUE(hart.IsConnected());
    EXPECT_FALSE(CRequest(LastRequest(CScriptedParent::Connect).document).Has(L"//@t:systemTag"));
    GetXMLLoader().ClearSchemaCache();
    EXPECT_EQ(hart.GetProtocolSchemaVersion().Compare(0, 0, 0, 0), 0);
}

TEST_F(HartAccess, AnswersThatEstablishNoConnection) {
    const std::wstring refused =
        L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><ConnectResponse "
        L"communicationReference='REF'><fdt:CommunicationError communicationError='busy'/>"
        L"</ConnectResponse></FDT>";
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Later, refused});
    std::wstring message;
    EXPECT_EQ(CodeOf([&] { hart.Connect(L"PT-101", 4, L"", SchemaVersion()); }, &message),
              ERR_FDT_COMMUNICATION);
    EXPECT_EQ(message, refused);

    // The stored parameters stay for the next attempt.
    provider.Terminate();
    provider.Initialize(&status);
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Later, ConnectAnswer(L"")});
    EXPECT_EQ(CodeOf([&] { hart.Reconnect(); }), ERR_NO_CONNECTION);
    CRequest again(LastRequest(CScriptedParent::Connect).document);
    EXPECT_EQ(again.Value(L"//h:ShortAddress/@shortAddress"), L"4");
}

// The provider and the HART access judge a disconnect answer by the same rule: either the access
// fails and the connection stays, or the access returns and the connection is gone.
TEST_F(HartAccess, ADisconnectAnswerIsRefusedOrDoneAlikeInBothLayers) {
    struct Case {
        const wchar_t* answer;
        USHORT code; // 0: done
    };
    const Case cases[] = {
        {L"<FDT><DisconnectResponse communicationError='busy'/></FDT>", ERR_FDT_COMMUNICATION},
        {L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:CommunicationError "
         L"communicationError='busy'/>"
         L"</FDT>",
         ERR_FDT_COMMUNICATION},
        {L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:CommunicationError "
         L"communicationError=''/></FDT>",
         ERR_FDT_COMMUNICATION},
        {L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DisconnectResponse communicationReference='REF' "
         L"fdt:communicationError='noConnection'/></FDT>",
         ERR_FDT_COMMUNICATION},
        {L"not xml", ERR_INVALID_XML_FORMAT},
        {L"<FDT><DisconnectResponse communicationError=''/></FDT>", 0},
        {L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DisconnectResponse "
         L"communicationReference='REF'/>"
         L"</FDT>",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.answer).c_str());
        hart.Connect(L"PT-101", 1, L"", SchemaVersion());
        ASSERT_TRUE(hart.IsConnected());
        parent.SetScript(CScriptedParent::Disconnect, {Accept::Yes, Answer::Later, c.answer});
        USHORT code = 0;
        try {
            hart.Disconnect();
        } catch (const CBaseException& e) {
            code = e.GetErrorCode();
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(hart.IsConnected(), c.code != 0);
        EXPECT_EQ(provider.GetCommunicationReference().empty(), c.code == 0);
        if (c.code != 0)
            hart.Abort();
    }
}

TEST_F(HartAccess, ALostAnswerEndsEveryWaitAndTheNextCallRuns) {
    hart.SetTimeouts(50, 50, 50);
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Never, L""});
    std::wstring message;
    EXPECT_EQ(CodeOf([&] { hart.Connect(L"PT-101", 1, L"", SchemaVersion()); }, &message), ERR_NO_RESPONSE);
    EXPECT_EQ(message, L"0");
    EXPECT_EQ(status.GetState(), 10);

    parent.SetScript(CScriptedParent::Connect,
                     {Accept::Yes, Answer::Later, ConnectAnswer(L"communicationReference='REF'")});
    hart.Reconnect();
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Never, L""});
    HartResponseStatus record(1, STATUS_COMMUNICATION, 2);
    EXPECT_EQ(CodeOf([&] { hart.DataExchange(3, record, L""); }, &message), ERR_NO_RESPONSE);
    EXPECT_EQ(message, L"0");
    EXPECT_EQ(record, HartResponseStatus(1, STATUS_COMMUNICATION, 2));

    // An answer that does not read leaves the caller's record as it was.
    hart.SetTimeouts(kLongWaitMs, kLongWaitMs, kLongWaitMs);
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Later, ExchangeAnswer(L"", L"300")});
    EXPECT_EQ(CodeOf([&] { hart.DataExchange(3, record, L""); }), ERR_COM_EXCEPTION);
    EXPECT_EQ(record, HartResponseStatus(1, STATUS_COMMUNICATION, 2));
}

TEST_F(HartAccess, WaitsEndedByAnotherWaitAnAbortNoticeOrTerminate) {
    hart.Connect(L"PT-101", 1, L"", SchemaVersion());
    parent.SetScript(CScriptedParent::Transaction, {Accept::Yes, Answer::Never, L""});
    std::wstring message;
    {
        HartResponseStatus record;
        CBlockedCall first(provider, [&] { hart.DataExchange(3, record, L""); });
        CHartAccessSynchron second;
        second.SetCommunicationProvider(&provider);
        HartResponseStatus other;
        EXPECT_EQ(CodeOf([&] { second.DataExchange(3, other, L""); }, &message), ERR_NO_RESPONSE);
        EXPECT_EQ(message, L"2");
        parent.SendAbort(L"REF");
        first.Join();
        EXPECT_EQ(first.code, ERR_NO_RESPONSE);
        EXPECT_EQ(first.message, L"3");
    }
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Never, L""});
    {
        CBlockedCall connecting(provider, [&] { hart.Reconnect(); });
        provider.Terminate();
        connecting.Join();
        EXPECT_EQ(connecting.code, ERR_NO_RESPONSE);
        EXPECT_EQ(connecting.message, L"1");
    }
    // With a held reference the job fails wherever its caller is: still inside the parent's call
    // (the job already pending) or waiting.
    parent.SetScript(CScriptedParent::Connect,
                     {Accept::Yes, Answer::Later, ConnectAnswer(L"communicationReference='REF'")});
    for (const bool insideTheCall : {true, false}) {
        SCOPED_TRACE(insideTheCall);
        provider.Initialize(&status);
        hart.Reconnect();
        if (insideTheCall)
            parent.HoldRequests();
        HartResponseStatus record;
        CBlockedCall exchanging(
            provider, [&] { hart.DataExchange(3, record, L""); }, insideTheCall ? &parent : nullptr);
        provider.Terminate();
        parent.ReleaseRequests();
        exchanging.Join();
        EXPECT_EQ(exchanging.code, ERR_NO_RESPONSE);
        EXPECT_EQ(exchanging.message, L"3");
    }
}

TEST_F(HartAccess, AbortSendsTheReferenceAndDoesNotWait) {
    hart.Connect(L"PT-101", 1, L"", SchemaVersion());
    hart.Abort();
    ASSERT_EQ(parent.Aborts().size(), 1u);
    EXPECT_EQ(CRequest(parent.Aborts()[0]).Value(L"/h:FDT/h:Abort/@communicationReference"), L"REF");
    EXPECT_FALSE(hart.IsConnected());
}

TEST(HartAccessWithoutProvider, EveryOperationFails528ButAbortOnlyLogs) {
    CRecordingLogger logger;
    CHartAccessSynchron hart;
    HartResponseStatus status;
    const std::vector<std::function<void()>> calls = {
        [&] { hart.Connect(L"t", 1, L"", SchemaVersion()); },
        [&] { hart.Reconnect(); },
        [&] { hart.Disconnect(); },
        [&] { hart.DataExchange(3, status, L""); },
        [&] { hart.ObtainOwnership(0); },
        [&] { hart.ReleaseOwnership(); },
        [&] { hart.IsConnected(); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(CodeOf(calls[i]), ERR_CLASS_NOT_INITIALIZED) << i;
    const size_t before = logger.Entries().size();
    EXPECT_NO_THROW(hart.Abort());
    const auto entries = logger.Entries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back().level, LOG_LEVEL_ERROR);
}

// The command layer's read of one parameter, down to the scripted parent and back into the store.
class HartCommandRoad : public HartFixture {
protected:
    HartCommandRoad() {
        UseSchemas(L"default121");
        status.parentCookie = parent.Cookie();
        parent.SetScript(CScriptedParent::Connect,
                         {Accept::Yes, Answer::Later, ConnectAnswer(L"communicationReference='REF'")});
        parent.SetScript(
            CScriptedParent::Transaction,
            {Accept::Yes, Answer::Later, ExchangeAnswer(L"<fdt:CommunicationData byteArray='12340A'/>")});
        provider.Initialize(&status);
        hart.SetCommunicationProvider(&provider);
        hart.SetConnectParameters(L"PT-101", 0);
        service.SetHartAccess(&hart);
    }
    ~HartCommandRoad() override {
        provider.Terminate();
        parent.DropSink();
        GetXMLLoader().ClearSchemaCache();
    }
    // The ownership is recursive: only another thread can tell whether the layer gave it back.
    bool OwnershipFreeForOtherThread() {
        bool free = false;
        std::thread([&] {
            free = hart.ObtainOwnership(0);
            if (free)
                hart.ReleaseOwnership();
        }).join();
        return free;
    }

    CScriptedParent parent;
    CRecordingDTMStatus status;
    CCommunicationProvider provider;
    CHartAccessSynchron hart;
};

TEST_F(HartCommandRoad, ReadOfOneParameterRunsThroughTheRealAccess) {
    Declare<CUInt16Parameter>(10);
    Declare<CUInt8Parameter>(11);
    CHARTCommand* command = AddCommand(3);
    command->AddRequestConstant(0xAB, 0);
    command->AddResponseParameter(10, 0);
    command->AddResponseParameter(11, 0);
    Selector().AddCommandIdentifier(10, 3, 0, 0);

    service.ReadParameter(10);

    EXPECT_EQ(Parameter(10)->GetValueWrapper()->GetUShort(), 0x1234);
    EXPECT_EQ(Parameter(11)->GetValueWrapper()->GetUChar(), 0x0A);
    EXPECT_EQ(Parameter(0)->GetValueWrapper()->GetUChar(), 64);
    const auto requests = parent.Requests();
    ASSERT_EQ(requests.size(), 2u); // the connect the layer made first, then the command
    EXPECT_EQ(requests[0].kind, CScriptedParent::Connect);
    CRequest exchange(requests[1].document);
    EXPECT_EQ(exchange.Value(L"//h:DataExchangeRequest/@commandNumber"), L"3");
    EXPECT_EQ(exchange.Value(L"//t:CommunicationData/@byteArray"), L"AB");
    EXPECT_TRUE(OwnershipFreeForOtherThread()) << "the layer kept the ownership";
}

TEST_F(HartCommandRoad, ALostConnectAnswerReleasesTheOwnershipAndTheNextReadReconnects) {
    Declare<CUInt16Parameter>(10);
    Declare<CUInt8Parameter>(11);
    CHARTCommand* command = AddCommand(3);
    command->AddResponseParameter(10, 0);
    command->AddResponseParameter(11, 0);
    Selector().AddCommandIdentifier(10, 3, 0, 0);
    hart.SetTimeouts(50, 50, 50);
    parent.SetScript(CScriptedParent::Connect, {Accept::Yes, Answer::Never, L""});

    CBaseException e = Thrown([&] { service.ReadParameter(10); });
    EXPECT_EQ(e.GetErrorCode(), ERR_NO_RESPONSE) << e.GetLocation();
    EXPECT_EQ(e.GetMessage(), L"0");
    EXPECT_EQ(status.GetState(), 10) << "the lost connect is undone";
    EXPECT_TRUE(OwnershipFreeForOtherThread()) << "the layer kept the ownership";

    parent.SetScript(CScriptedParent::Connect,
                     {Accept::Yes, Answer::Later, ConnectAnswer(L"communicationReference='REF'")});
    hart.SetTimeouts(kLongWaitMs, kLongWaitMs, kLongWaitMs);
    service.ReadParameter(10);
    EXPECT_EQ(Parameter(10)->GetValueWrapper()->GetUShort(), 0x1234);
    const auto requests = parent.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].kind, CScriptedParent::Connect);
    EXPECT_EQ(requests[2].kind, CScriptedParent::Transaction);
}
