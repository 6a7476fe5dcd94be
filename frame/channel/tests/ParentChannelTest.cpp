#include "frame/channel/ParentChannel.h"

#include "frame/channel/HartCommunicationXml.h"
#include "frame/transmitter/SimulatedTransmitter.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace channel;
using namespace std::chrono_literals;
using frameschemas::Flavour;

namespace {

constexpr auto kWait = 20s;

std::wstring Text(BSTR b) {
    return b ? std::wstring(b) : std::wstring();
}
std::string Narrow(const std::wstring& w) {
    return std::string(w.begin(), w.end());
}

struct Answer {
    std::wstring method, invokeId, version, response;
    DWORD thread = 0;
};

// What a DTM's sink sees, with the thread each call ran on.
class CAnswers {
public:
    void Add(Answer a) {
        std::lock_guard lock(m_mutex);
        a.thread = GetCurrentThreadId();
        m_answers.push_back(std::move(a));
        m_changed.notify_all();
    }
    // The first answer under this invoke id, waiting for it.
    std::optional<Answer> For(const std::wstring& invokeId, std::chrono::milliseconds wait = kWait) {
        std::unique_lock lock(m_mutex);
        std::optional<Answer> found;
        m_changed.wait_for(lock, wait, [&] {
            for (const Answer& a : m_answers)
                if (a.invokeId == invokeId)
                    return found = a, true;
            return false;
        });
        return found;
    }
    std::size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_answers.size();
    }
    bool WaitForCount(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWait, [&] { return m_answers.size() >= n; });
    }
    std::vector<Answer> All() {
        std::lock_guard lock(m_mutex);
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Answer> m_answers;
};

class CSink : public CComObjectBase<CSink, IFdtCommunicationEvents, IFdtCommunicationEvents2> {
public:
    explicit CSink(CAnswers& answers) : m_answers(answers) {}
    HRESULT OnAbort(BSTR reference) override { return Add(L"OnAbort", reference, L"", nullptr); }
    HRESULT OnConnectResponse(BSTR id, BSTR r) override { return Add(L"OnConnectResponse", id, L"", r); }
    HRESULT OnDisconnectResponse(BSTR id, BSTR r) override {
        return Add(L"OnDisconnectResponse", id, L"", r);
    }
    HRESULT OnTransactionResponse(BSTR id, BSTR r) override {
        return Add(L"OnTransactionResponse", id, L"", r);
    }
    HRESULT OnConnectResponse2(BSTR id, BSTR v, BSTR r) override {
        return Add(L"OnConnectResponse2", id, Text(v), r);
    }

protected:
    HRESULT Add(const wchar_t* m, BSTR id, std::wstring v, BSTR r) {
        m_answers.Add({m, Text(id), std::move(v), Text(r)});
        return S_OK;
    }
    CAnswers& m_answers;
};

// A sink of an older DTM: no IFdtCommunicationEvents2.
class CSinkWithoutVersion : public CComObjectBase<CSinkWithoutVersion, IFdtCommunicationEvents> {
public:
    explicit CSinkWithoutVersion(CAnswers& answers) : m_answers(answers) {}
    HRESULT OnAbort(BSTR reference) override { return Add(L"OnAbort", reference, nullptr); }
    HRESULT OnConnectResponse(BSTR id, BSTR r) override { return Add(L"OnConnectResponse", id, r); }
    HRESULT OnDisconnectResponse(BSTR id, BSTR r) override { return Add(L"OnDisconnectResponse", id, r); }
    HRESULT OnTransactionResponse(BSTR id, BSTR r) override { return Add(L"OnTransactionResponse", id, r); }

private:
    HRESULT Add(const wchar_t* m, BSTR id, BSTR r) {
        m_answers.Add({m, Text(id), L"", Text(r)});
        return S_OK;
    }
    CAnswers& m_answers;
};

// The DTM's side: a sink on an apartment thread of its own, registered in the interface table.
class CSinkApartment {
public:
    explicit CSinkApartment(bool withVersion) : m_withVersion(withVersion) {
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this] { Main(); });
        WaitForSingleObject(m_ready, INFINITE);
    }
    ~CSinkApartment() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_ready);
    }
    // A proxy for use outside the sink's apartment: its calls run on the sink's thread.
    CComPtr<IFdtCommunicationEvents> Proxy() {
        CComPtr<IFdtCommunicationEvents> p;
        com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(m_cookie, IID_IFdtCommunicationEvents,
                                                               reinterpret_cast<void**>(&p));
        return p;
    }
    DWORD ThreadId() const { return m_threadId; }
    CAnswers answers;

private:
    void Main() {
        m_threadId = GetCurrentThreadId();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            CComPtr<IFdtCommunicationEvents> sink;
            if (m_withVersion)
                sink = static_cast<IFdtCommunicationEvents*>(MakeComObject<CSink>(answers).p);
            else
                sink = static_cast<IFdtCommunicationEvents*>(MakeComObject<CSinkWithoutVersion>(answers).p);
            com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(sink, IID_IFdtCommunicationEvents,
                                                                      &m_cookie);
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            SetEvent(m_ready);
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(m_cookie);
        }
        CoUninitialize();
    }
    bool m_withVersion;
    HANDLE m_ready = nullptr;
    std::thread m_thread;
    DWORD m_threadId = 0;
    DWORD m_cookie = 0;
};

const std::wstring kRoot =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

std::wstring ConnectXml(int shortAddress, const std::wstring& extra = L"") {
    return L"<?xml version='1.0'?>\t\t" + kRoot + L"\t\t<ConnectRequest fdt:tag='PT-101'" + extra +
           L" >\t\t<ShortAddress shortAddress='" + std::to_wstring(shortAddress) +
           L"' />\t\t</ConnectRequest>\t\t</FDT>";
}
std::wstring ExchangeXml(const std::wstring& reference, int command, const std::wstring& hex = L"") {
    std::wstring text = L"<?xml version='1.0'?>\t\t" + kRoot + L"\t\t<DataExchangeRequest commandNumber='" +
                        std::to_wstring(command) + L"' communicationReference='" + reference + L"' >";
    if (!hex.empty())
        text += L"<fdt:CommunicationData byteArray='" + hex + L"'/>";
    return text + L"</DataExchangeRequest>\t\t</FDT>";
}
std::wstring DisconnectXml(const std::wstring& reference) {
    return L"<?xml version='1.0'?>\t\t" + kRoot + L"\t\t<DisconnectRequest communicationReference='" +
           reference + L"' />\t\t</FDT>";
}

// The value of the first attribute of this local name (after a space or a prefix).
std::wstring Attr(const std::wstring& text, const std::wstring& name) {
    const std::wstring key = name + L"='";
    for (auto at = text.find(key); at != std::wstring::npos; at = text.find(key, at + 1)) {
        if (at == 0 || (text[at - 1] != L' ' && text[at - 1] != L':'))
            continue;
        const auto start = at + key.size();
        return text.substr(start, text.find(L'\'', start) - start);
    }
    return L"";
}

int g_invoke = 0;
std::wstring NextInvokeId() {
    return L"invoke-" + std::to_wstring(++g_invoke);
}

class ParentChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override {
        m_host.reset();
        m_sink.reset();
        m_server.Stop();
        CoUninitialize();
    }
    void Start(Flavour flavour = Flavour::Fdt121, bool sinkWithVersion = true,
               std::function<void(ParentSettings&)> tune = {}) {
        ParentSettings s;
        s.flavour = flavour;
        s.hartIp.server = "127.0.0.1:" + std::to_string(m_server.Port());
        s.hartIp.answerTimeout = 1000ms;
        if (tune)
            tune(s);
        m_host = std::make_unique<CParentChannelHost>(s);
        m_parent = m_host->GetCommunication();
        m_sink = std::make_unique<CSinkApartment>(sinkWithVersion);
        m_events = m_sink->Proxy();
    }
    // The request's acceptance, and with it the invoke id it went under.
    VARIANT_BOOL Connect(const std::wstring& xml, std::wstring* invokeId = nullptr,
                         const wchar_t* protocol = kHartProtocolId, IFdtCommunicationEvents* sink = nullptr) {
        const std::wstring id = NextInvokeId();
        if (invokeId)
            *invokeId = id;
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_EQ(m_parent->ConnectRequest(sink ? sink : m_events.p, CComBSTR(id), CComBSTR(protocol),
                                           CComBSTR(xml), &accepted),
                  S_OK);
        return accepted;
    }
    // Connects to the transmitter at address 0 and answers the reference.
    std::wstring Connected() {
        std::wstring id;
        EXPECT_EQ(Connect(ConnectXml(0), &id), VARIANT_TRUE);
        const auto answer = m_sink->answers.For(id);
        EXPECT_TRUE(answer);
        return answer ? Attr(answer->response, L"communicationReference") : L"";
    }
    std::optional<Answer> Exchange(const std::wstring& xml) {
        const std::wstring id = NextInvokeId();
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_EQ(m_parent->TransactionRequest(CComBSTR(id), CComBSTR(xml), &accepted), S_OK);
        if (accepted != VARIANT_TRUE)
            return std::nullopt;
        return m_sink->answers.For(id);
    }
    std::optional<Answer> Disconnect(const std::wstring& reference) {
        const std::wstring id = NextInvokeId();
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_EQ(m_parent->DisconnectRequest(CComBSTR(id), CComBSTR(DisconnectXml(reference)), &accepted),
                  S_OK);
        return accepted == VARIANT_TRUE ? m_sink->answers.For(id) : std::nullopt;
    }

    transmitter::CSimulatedTransmitter m_transmitter;
    hartip::CHartIpServer m_server{m_transmitter, {"127.0.0.1", 0}};
    std::unique_ptr<CParentChannelHost> m_host;
    std::unique_ptr<CSinkApartment> m_sink;
    CComPtr<IFdtCommunication> m_parent;
    CComPtr<IFdtCommunicationEvents> m_events;
};

} // namespace

TEST_F(ParentChannelTest, ConnectIsAnsweredOnTheSinksThreadThroughTheFlavoursInterface) {
    struct Case {
        Flavour flavour;
        bool sinkWithVersion;
        const wchar_t* method;
    };
    const Case cases[] = {{Flavour::Fdt121, true, L"OnConnectResponse2"},
                          {Flavour::Fdt121, false, L"OnConnectResponse"},
                          {Flavour::Fdt12, true, L"OnConnectResponse"}};
    for (const Case& c : cases) {
        Start(c.flavour, c.sinkWithVersion);
        std::wstring id;
        ASSERT_EQ(Connect(ConnectXml(0), &id), VARIANT_TRUE);
        const auto answer = m_sink->answers.For(id);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->method, c.method);
        EXPECT_EQ(answer->thread, m_sink->ThreadId());
        EXPECT_EQ(Attr(answer->response, L"communicationReference").size(), 36u);
        EXPECT_EQ(m_host->HeldReference(), Attr(answer->response, L"communicationReference"));
        if (answer->method == std::wstring(L"OnConnectResponse2")) {
            EXPECT_EQ(Attr(answer->version, L"major") + Attr(answer->version, L"minor") +
                          Attr(answer->version, L"release") + Attr(answer->version, L"build"),
                      L"1210");
        }
        // Requests and answers are recorded on the parent's thread.
        const auto records = m_host->Records();
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records.front().method, L"ConnectRequest");
        EXPECT_EQ(records.front().thread, m_host->ThreadId());
        EXPECT_TRUE(records.back().answer);
        EXPECT_EQ(records.back().invokeId, id);
        EXPECT_EQ(records.back().thread, m_host->ThreadId());
        m_host.reset();
        m_sink.reset();
    }
}

TEST_F(ParentChannelTest, NoTransmitterAtTheAddressIsNoConnection) {
    Start();
    std::wstring id;
    ASSERT_EQ(Connect(ConnectXml(5), &id), VARIANT_TRUE);
    const auto answer = m_sink->answers.For(id);
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->response.find(L"fdt:CommunicationError"), std::wstring::npos);
    EXPECT_EQ(Attr(answer->response, L"communicationError"), L"noConnection");
    EXPECT_TRUE(m_host->HeldReference().empty());
    // What the frame tells the user: nobody answered the identification.
    ASSERT_TRUE(m_host->LastIdentification());
    EXPECT_EQ(m_host->LastIdentification()->outcome, hartip::Outcome::Timeout);
}

TEST_F(ParentChannelTest, TheIdentificationAndTheLastFailedTransactionAreKeptForTheFrame) {
    Start();
    EXPECT_FALSE(m_host->LastIdentification());
    EXPECT_EQ(m_host->OpenSession().start, hartip::SessionStart::Opened);
    transmitter::Fault foreign;
    foreign.kind = transmitter::Fault::Kind::IdentityByte;
    foreign.count = -1;
    foreign.index = 1;
    foreign.value = 0xFF;
    m_transmitter.AddFault(foreign);
    const std::wstring reference = Connected();
    const auto identification = m_host->LastIdentification();
    ASSERT_TRUE(identification);
    EXPECT_EQ(identification->outcome, hartip::Outcome::Answered);
    ASSERT_GE(identification->identity.size(), 3u);
    EXPECT_EQ(identification->identity[1], 0xFF);
    EXPECT_EQ(identification->identity[2], 0x0D);

    EXPECT_FALSE(m_host->TakeFailedTransaction());
    m_transmitter.AddFault({transmitter::Fault::Kind::Lost, 1, 1});
    EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 1))->response, L"communicationError"), L"timeout");
    const auto failed = m_host->TakeFailedTransaction();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->command, 1);
    EXPECT_EQ(failed->outcome, hartip::Outcome::Timeout);
    EXPECT_FALSE(m_host->TakeFailedTransaction());
}

TEST_F(ParentChannelTest, BrokenRequestsAreRefused) {
    Start(Flavour::Fdt12);
    const std::wstring reference = Connected();
    struct Case {
        const char* name;
        int method; // 0 connect, 1 transaction, 2 disconnect
        std::wstring xml;
        const wchar_t* protocol = kHartProtocolId;
    };
    const Case cases[] = {
        {"not XML", 0, L"<FDT"},
        {"empty", 1, L""},
        {"another protocol", 0, ConnectXml(0), L"036D1499-387B-11D4-86E1-00E0987270B9"},
        {"protocol in braces", 0, ConnectXml(0), L"{036D1498-387B-11D4-86E1-00E0987270B9}"},
        {"system tag under 1.2", 0, ConnectXml(0, L" fdt:systemTag='s'")},
        {"no short address", 0, kRoot + L"<ConnectRequest fdt:tag='t'/></FDT>"},
        {"address out of range", 0, ConnectXml(300)},
        {"command out of range", 1, ExchangeXml(reference, 256)},
        {"bytes not hex", 1, ExchangeXml(reference, 17, L"0G")},
        {"odd byte count", 1, ExchangeXml(reference, 17, L"012")},
        {"no reference", 1, kRoot + L"<DataExchangeRequest commandNumber='1'/></FDT>"},
        {"disconnect as transaction", 1, DisconnectXml(reference)},
        {"transaction as disconnect", 2, ExchangeXml(reference, 1)},
        {"connect as transaction", 1, ConnectXml(0)},
        {"other namespace", 1,
         L"<FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
         L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories/></FDT>"},
        {"two requests", 1,
         kRoot + L"<DisconnectRequest communicationReference='" + reference +
             L"'/><DisconnectRequest communicationReference='" + reference + L"'/></FDT>"},
        {"unknown element", 1, kRoot + L"<Reset/></FDT>"},
        {"entity", 1, L"<!DOCTYPE FDT [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>" + kRoot + L"&x;</FDT>"},
    };
    for (const Case& c : cases) {
        const CComBSTR id(NextInvokeId()), xml(c.xml);
        VARIANT_BOOL accepted = VARIANT_TRUE;
        HRESULT hr = E_UNEXPECTED;
        if (c.method == 0)
            hr = m_parent->ConnectRequest(m_events, id, CComBSTR(c.protocol), xml, &accepted);
        else if (c.method == 1)
            hr = m_parent->TransactionRequest(id, xml, &accepted);
        else
            hr = m_parent->DisconnectRequest(id, xml, &accepted);
        EXPECT_EQ(hr, S_OK) << c.name;
        EXPECT_EQ(accepted, VARIANT_FALSE) << c.name;
    }
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(m_parent->ConnectRequest(nullptr, CComBSTR(L"x"), CComBSTR(kHartProtocolId),
                                       CComBSTR(ConnectXml(0)), &accepted),
              S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    // The protocol id is compared without regard to case; the sequence operations are refused.
    EXPECT_EQ(Connect(ConnectXml(0), nullptr, L"036d1498-387b-11d4-86e1-00e0987270b9"), VARIANT_TRUE);
    EXPECT_EQ(m_parent->SequenceBegin(CComBSTR(L"s"), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(m_parent->SequenceStart(CComBSTR(L"s"), &accepted), S_OK);
    EXPECT_EQ(m_parent->SequenceEnd(CComBSTR(L"s"), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
}

TEST_F(ParentChannelTest, ExchangesReachTheTransmitterOverHartIp) {
    Start();
    const std::wstring reference = Connected();
    auto a = Exchange(ExchangeXml(reference, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->method, L"OnTransactionResponse");
    EXPECT_EQ(Attr(a->response, L"byteArray"), L"FE360D050501032B00123456");
    EXPECT_EQ(Attr(a->response, L"deviceStatus"), L"0");
    EXPECT_NE(a->response.find(L"<CommandResponse value='0'/>"), std::wstring::npos);
    EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 3))->response, L"byteArray").size(), 28u);
    EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 48))->response, L"byteArray"), L"00000000");
    const std::wstring written = L"3855E05011E03855E01054C348941424F3A0010107";
    a = Exchange(ExchangeXml(reference, 18, L"3855e05011e03855e01054c348941424f3a0010107"));
    EXPECT_EQ(Attr(a->response, L"byteArray"), written);
    EXPECT_EQ(Attr(a->response, L"deviceStatus"), L"64");
    EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 13))->response, L"byteArray"), written);
    // An answer without data carries no byteArray.
    a = Exchange(ExchangeXml(reference, 38));
    EXPECT_EQ(a->response.find(L"byteArray"), std::wstring::npos);
    EXPECT_EQ(Attr(a->response, L"communicationError"), L"");

    EXPECT_EQ(Attr(Exchange(ExchangeXml(L"wrong", 1))->response, L"communicationError"),
              L"invalidCommunicationReference");
    EXPECT_EQ(Disconnect(reference)->method, L"OnDisconnectResponse");
    EXPECT_EQ(Attr(Disconnect(reference)->response, L"communicationError"), L"invalidCommunicationReference");
    EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 1))->response, L"communicationError"),
              L"invalidCommunicationReference");
}

TEST_F(ParentChannelTest, ALaterConnectionsRequestsAreTakenUnderItsOwnReference) {
    Start();
    std::wstring previous;
    for (int connection = 0; connection < 2; ++connection) {
        const std::wstring reference = Connected();
        EXPECT_NE(reference, previous);
        const auto identity = Exchange(ExchangeXml(reference, 0));
        ASSERT_TRUE(identity) << connection;
        EXPECT_EQ(Attr(identity->response, L"communicationReference"), reference);
        EXPECT_EQ(Attr(identity->response, L"byteArray"), L"FE360D050501032B00123456");
        EXPECT_FALSE(Exchange(ExchangeXml(reference, 17, L"0G"))) << "bytes not hex";
        EXPECT_FALSE(Exchange(kRoot + L"<DisconnectRequest communicationReference='" + reference +
                              L"'/><DisconnectRequest communicationReference='" + reference + L"'/></FDT>"))
            << "two requests";
        EXPECT_EQ(Disconnect(reference)->method, L"OnDisconnectResponse");
        previous = reference;
    }
}

// A text is judged by each flavour's own schemas, whichever flavour's channel had it first.
TEST_F(ParentChannelTest, EachFlavourJudgesATextByItsOwnSchemas) {
    const std::wstring tagged = ConnectXml(0, L" fdt:systemTag='s'");
    Start(Flavour::Fdt121);
    std::wstring id;
    ASSERT_EQ(Connect(tagged, &id), VARIANT_TRUE);
    ASSERT_TRUE(m_sink->answers.For(id));
    Start(Flavour::Fdt12);
    EXPECT_EQ(Connect(tagged), VARIANT_FALSE);
    EXPECT_EQ(Connect(ConnectXml(0)), VARIANT_TRUE);
}

TEST_F(ParentChannelTest, AbortClosesTheNamedConnectionWithoutAnswer) {
    Start();
    for (const wchar_t* ns : {L" xmlns='x-schema:FDTHARTCommunicationSchema.xml'", L""}) {
        const std::wstring reference = Connected();
        const std::size_t before = m_sink->answers.Count();
        EXPECT_EQ(
            m_parent->Abort(CComBSTR(L"<?xml version='1.0' ?><FDT" + std::wstring(ns) +
                                     L">\t<Abort communicationReference='" + reference + L"' /></FDT>")),
            S_OK);
        EXPECT_EQ(m_sink->answers.Count(), before);
        EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 1))->response, L"communicationError"),
                  L"invalidCommunicationReference");
    }
    EXPECT_EQ(m_parent->Abort(CComBSTR(L"not xml")), S_OK);
    EXPECT_EQ(m_parent->Abort(nullptr), S_OK);
}

TEST_F(ParentChannelTest, TransmitterFaultsShowInTheAnswers) {
    Start();
    const std::wstring reference = Connected();
    using transmitter::Fault;
    m_transmitter.AddFault({Fault::Kind::CommunicationStatus, 1, 1, 0x02});
    auto a = Exchange(ExchangeXml(reference, 1));
    EXPECT_NE(a->response.find(L"<CommunicationStatus value='130'/>"), std::wstring::npos);
    m_transmitter.AddFault({Fault::Kind::Busy, 1, 2});
    for (const wchar_t* code : {L"32", L"32", L"0"})
        EXPECT_NE(Exchange(ExchangeXml(reference, 1))
                      ->response.find(L"<CommandResponse value='" + std::wstring(code)),
                  std::wstring::npos);
    m_transmitter.AddFault({Fault::Kind::Lost, 1, 1});
    EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 1))->response, L"communicationError"), L"timeout");
    EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 1))->response, L"byteArray"), L"0C42CAA666");
    m_transmitter.SetWriteProtected(true);
    EXPECT_NE(Exchange(ExchangeXml(reference, 44, L"07"))->response.find(L"<CommandResponse value='7'/>"),
              std::wstring::npos);
}

// Every fault of the link fails its one exchange; the next one opens a new session and works.
TEST_F(ParentChannelTest, EveryHartIpFaultIsOneFailedTransaction) {
    Start();
    const std::wstring reference = Connected();
    using hartip::LinkFault;
    for (LinkFault f : {LinkFault::WrongCheckByte, LinkFault::ShortByteCount, LinkFault::OversizedByteCount,
                        LinkFault::WrongSequence, LinkFault::DropConnection, LinkFault::Nak}) {
        transmitter::Fault fault{transmitter::Fault::Kind::Link, 13, 1};
        fault.link = f;
        m_transmitter.AddFault(fault);
        EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 13))->response, L"communicationError"), L"timeout")
            << static_cast<int>(f);
        EXPECT_EQ(Attr(Exchange(ExchangeXml(reference, 13))->response, L"byteArray").size(), 42u)
            << static_cast<int>(f);
    }
}

TEST_F(ParentChannelTest, AnswersLeaveInRequestOrderAfterTheDelayOrBeforeTheReturn) {
    Start(Flavour::Fdt121, true, [](ParentSettings& s) { s.answerDelay = 30ms; });
    const std::wstring reference = Connected();
    std::vector<std::wstring> ids;
    for (int command : {1, 2, 3, 13, 48}) {
        ids.push_back(NextInvokeId());
        VARIANT_BOOL accepted = VARIANT_FALSE;
        m_parent->TransactionRequest(CComBSTR(ids.back()), CComBSTR(ExchangeXml(reference, command)),
                                     &accepted);
        EXPECT_EQ(accepted, VARIANT_TRUE);
    }
    ASSERT_TRUE(m_sink->answers.For(ids.back()));
    std::vector<std::wstring> order;
    for (const Answer& a : m_sink->answers.All())
        if (a.method == L"OnTransactionResponse")
            order.push_back(a.invokeId);
    EXPECT_EQ(order, ids);

    m_host.reset();
    m_sink.reset();
    Start(Flavour::Fdt121, true, [](ParentSettings& s) { s.answerBeforeReturn = true; });
    const std::wstring again = Connected();
    const std::wstring id = NextInvokeId();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    m_parent->TransactionRequest(CComBSTR(id), CComBSTR(ExchangeXml(again, 1)), &accepted);
    EXPECT_TRUE(m_sink->answers.For(id, 0ms)); // already there when the call returned
}

TEST_F(ParentChannelTest, ParentFaults) {
    using K = ParentFault::Kind;
    Start();
    const std::wstring reference = Connected();
    // Refused or failed requests.
    m_host->AddFault({K::Refuse, RequestKind::Transaction});
    EXPECT_FALSE(Exchange(ExchangeXml(reference, 1)));
    m_host->AddFault({K::Fail, RequestKind::Transaction, 1, E_OUTOFMEMORY});
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(m_parent->TransactionRequest(CComBSTR(L"f"), CComBSTR(ExchangeXml(reference, 1)), &accepted),
              E_OUTOFMEMORY);
    EXPECT_TRUE(Exchange(ExchangeXml(reference, 1)));

    // No answer: the next request's answer comes, the first one's never does.
    m_host->AddFault({K::NoAnswer, RequestKind::Transaction});
    const std::wstring unanswered = NextInvokeId();
    m_parent->TransactionRequest(CComBSTR(unanswered), CComBSTR(ExchangeXml(reference, 1)), &accepted);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_TRUE(Exchange(ExchangeXml(reference, 2)));
    EXPECT_FALSE(m_sink->answers.For(unanswered, 0ms));

    // Answers twice, under another invoke id, not XML.
    m_host->AddFault({K::DoubleAnswer, RequestKind::Transaction});
    std::size_t before = m_sink->answers.Count();
    EXPECT_TRUE(Exchange(ExchangeXml(reference, 1)));
    EXPECT_TRUE(m_sink->answers.WaitForCount(before + 2));
    m_host->AddFault({K::OtherInvokeId, RequestKind::Transaction});
    before = m_sink->answers.Count();
    const std::wstring id = NextInvokeId();
    m_parent->TransactionRequest(CComBSTR(id), CComBSTR(ExchangeXml(reference, 1)), &accepted);
    ASSERT_TRUE(m_sink->answers.WaitForCount(before + 1));
    EXPECT_NE(m_sink->answers.All().back().invokeId, id);
    m_host->AddFault({K::NotXml, RequestKind::Transaction});
    auto a = Exchange(ExchangeXml(reference, 1));
    CComPtr<IXMLDOMDocument2> doc;
    xml::CreateDocument(&doc);
    VARIANT_BOOL loaded = VARIANT_TRUE;
    doc->loadXML(CComBSTR(a->response), &loaded);
    EXPECT_EQ(loaded, VARIANT_FALSE);

    // Connect answers with the zero, no or only a prefixed reference; a version without build.
    struct ConnectCase {
        K kind;
        std::function<bool(const Answer&)> check;
    };
    const ConnectCase connects[] = {
        {K::ZeroReference,
         [](const Answer& a) {
             return Attr(a.response, L"communicationReference") == L"00000000-0000-0000-0000-000000000000";
         }},
        {K::NoReference, [](const Answer& a) { return a.response.find(L"Reference") == std::wstring::npos; }},
        {K::PrefixedReference,
         [](const Answer& a) {
             return a.response.find(L"fftypes:communicationReference='") != std::wstring::npos &&
                    a.response.find(L" communicationReference") == std::wstring::npos;
         }},
        {K::VersionWithoutBuild,
         [](const Answer& a) {
             return a.version.find(L"build") == std::wstring::npos &&
                    a.version.find(L"release") != std::wstring::npos;
         }},
    };
    for (const ConnectCase& c : connects) {
        m_host->AddFault({c.kind, RequestKind::Connect});
        std::wstring cid;
        ASSERT_EQ(Connect(ConnectXml(0), &cid), VARIANT_TRUE);
        const auto answer = m_sink->answers.For(cid);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(c.check(*answer)) << Narrow(answer->response);
    }

    // A refused disconnect keeps the connection.
    const std::wstring held = Connected();
    m_host->AddFault({K::DisconnectError, RequestKind::Disconnect});
    EXPECT_FALSE(Attr(Disconnect(held)->response, L"communicationError").empty());
    EXPECT_TRUE(Attr(Exchange(ExchangeXml(held, 1))->response, L"communicationError").empty());

    // Abort notices for another and for the held reference.
    before = m_sink->answers.Count();
    m_host->NotifyAbort(false);
    ASSERT_TRUE(m_sink->answers.WaitForCount(before + 1));
    EXPECT_EQ(m_sink->answers.All().back().method, L"OnAbort");
    EXPECT_NE(m_sink->answers.All().back().invokeId, held);
    EXPECT_EQ(m_host->HeldReference(), held);
    m_host->NotifyAbort(true);
    ASSERT_TRUE(m_sink->answers.WaitForCount(before + 2));
    EXPECT_EQ(m_sink->answers.All().back().invokeId, held);
    EXPECT_TRUE(m_host->HeldReference().empty());
    EXPECT_EQ(Attr(Exchange(ExchangeXml(held, 1))->response, L"communicationError"),
              L"invalidCommunicationReference");
}

TEST_F(ParentChannelTest, SupportedProtocolsNameTheHartBusCategory) {
    Start();
    BSTR protocols = nullptr;
    ASSERT_EQ(m_parent->GetSupportedProtocols(&protocols), S_OK);
    const std::wstring text = Text(protocols);
    SysFreeString(protocols);
    EXPECT_EQ(Attr(text, L"busCategory"), kHartProtocolId);
    auto cache = frameschemas::LoadSchemaCache(Flavour::Fdt121);
    EXPECT_TRUE(frameschemas::LoadValidated(cache, text));
}

// Channels share one apartment thread, each with its own session to the device; a channel whose
// host is gone answers a late request as disconnected and calls its sink no more, while the
// others go on.
TEST_F(ParentChannelTest, ChannelsShareTheirThreadAndAGoneOneStaysDisconnected) {
    Start();
    const std::wstring reference = Connected();
    ParentSettings s;
    s.hartIp.server = "127.0.0.1:" + std::to_string(m_server.Port());
    auto other = std::make_unique<CParentChannelHost>(s);
    EXPECT_EQ(other->ThreadId(), m_host->ThreadId());
    CComPtr<IFdtCommunication> otherParent = other->GetCommunication();
    CSinkApartment otherSink(true);
    CComPtr<IFdtCommunicationEvents> otherEvents = otherSink.Proxy();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const std::wstring connect = NextInvokeId();
    ASSERT_EQ(otherParent->ConnectRequest(otherEvents, CComBSTR(connect), CComBSTR(kHartProtocolId),
                                          CComBSTR(ConnectXml(0)), &accepted),
              S_OK);
    ASSERT_EQ(accepted, VARIANT_TRUE);
    const auto otherAnswer = otherSink.answers.For(connect);
    ASSERT_TRUE(otherAnswer);
    const std::wstring otherReference = Attr(otherAnswer->response, L"communicationReference");
    EXPECT_EQ(other->Client().SessionsOpened(), 1);
    EXPECT_EQ(m_host->Client().SessionsOpened(), 1);

    other.reset();
    const std::size_t answered = otherSink.answers.Count();
    accepted = VARIANT_TRUE;
    EXPECT_EQ(otherParent->TransactionRequest(CComBSTR(NextInvokeId()),
                                              CComBSTR(ExchangeXml(otherReference, 1)), &accepted),
              RPC_E_DISCONNECTED);
    const auto exchanged = Exchange(ExchangeXml(reference, 1));
    ASSERT_TRUE(exchanged);
    EXPECT_NE(exchanged->response.find(L"DataExchangeResponse"), std::wstring::npos);
    EXPECT_EQ(otherSink.answers.Count(), answered);
}
