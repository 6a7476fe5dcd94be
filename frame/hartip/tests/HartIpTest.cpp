#include "frame/hartip/HartIpClient.h"
#include "frame/hartip/HartIpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace hartip;
using namespace std::chrono_literals;

namespace {

// Answers every request with its own data reversed, status 0x40; can go silent or slow.
class EchoDevice : public IFrameHandler {
public:
    Reply Handle(const HartFrame& request) override {
        ++requests;
        if (silent)
            return {};
        Bytes data(request.data.rbegin(), request.data.rend());
        Reply reply{AnswerTo(request, 0, 0x40, data), delay, std::nullopt};
        std::lock_guard lock(mutex);
        if (faultCount != 0 && (!faultCommand || *faultCommand == request.command)) {
            reply.linkFault = fault;
            --faultCount;
        }
        return reply;
    }
    // count < 0: every answer until cleared.
    void SetLinkFault(LinkFault f, int count = 1, std::optional<std::uint8_t> command = std::nullopt) {
        std::lock_guard lock(mutex);
        fault = f;
        faultCount = count;
        faultCommand = command;
    }
    std::mutex mutex;
    LinkFault fault{};
    int faultCount = 0;
    std::optional<std::uint8_t> faultCommand;
    std::atomic<int> requests{0};
    std::atomic<bool> silent{false};
    std::chrono::milliseconds delay{0};
};

ClientSettings FastSettings() {
    ClientSettings s;
    s.answerTimeout = 2000ms;
    s.keepAliveInterval = 60000ms;
    return s;
}

const UniqueAddress kAddress{0x36, 0x0D, 1, 2, 3};

// Client and server joined by an in-process stream; every new session gets a fresh pair.
struct InProcess {
    EchoDevice device;
    CHartIpServer server{device, {"127.0.0.1", 0}};
    CHartIpClient client{FastSettings(), [this] {
                             auto [a, b] = SocketPair();
                             server.Serve(std::move(b));
                             return std::move(a);
                         }};
};

} // namespace

TEST(HartIpClient, ExchangesOverOneSession) {
    InProcess p;
    for (int i = 0; i < 3; ++i) {
        const Exchange e = p.client.Transact(LongRequest(kAddress, 17, {1, 2, 3}));
        ASSERT_EQ(e.outcome, Outcome::Answered);
        EXPECT_EQ(e.responseCode, 0);
        EXPECT_EQ(e.deviceStatus, 0x40);
        EXPECT_EQ(e.data, (Bytes{3, 2, 1}));
    }
    EXPECT_EQ(p.client.SessionsOpened(), 1);
    const Exchange e = p.client.Transact(PollingRequest(3, 0));
    EXPECT_EQ(e.outcome, Outcome::Answered);
}

TEST(HartIpClient, EveryLinkFaultFailsOneExchangeAndTheNextWorks) {
    struct Case {
        LinkFault fault;
        Outcome outcome;
    };
    const Case cases[] = {
        {LinkFault::WrongCheckByte, Outcome::BrokenAnswer},
        {LinkFault::ShortByteCount, Outcome::BrokenAnswer},
        {LinkFault::OversizedByteCount, Outcome::BrokenAnswer},
        {LinkFault::WrongSequence, Outcome::BrokenAnswer},
        {LinkFault::DropConnection, Outcome::Timeout},
        {LinkFault::Nak, Outcome::Refused},
    };
    for (const Case& c : cases) {
        InProcess p;
        ASSERT_EQ(p.client.Transact(LongRequest(kAddress, 1)).outcome, Outcome::Answered);
        p.device.SetLinkFault(c.fault);
        const Exchange failed = p.client.Transact(LongRequest(kAddress, 1, {9}));
        EXPECT_EQ(failed.outcome, c.outcome) << static_cast<int>(c.fault);
        EXPECT_TRUE(failed.data.empty());
        const Exchange next = p.client.Transact(LongRequest(kAddress, 1, {9}));
        EXPECT_EQ(next.outcome, Outcome::Answered) << static_cast<int>(c.fault);
        EXPECT_EQ(next.data, Bytes{9});
        EXPECT_EQ(p.client.SessionsOpened(), 2) << static_cast<int>(c.fault);
    }
}

TEST(HartIpClient, LinkFaultCanWaitForItsCommandAndLastUntilCleared) {
    InProcess p;
    p.device.SetLinkFault(LinkFault::Nak, -1, 48);
    EXPECT_EQ(p.client.Transact(LongRequest(kAddress, 3)).outcome, Outcome::Answered);
    EXPECT_EQ(p.client.Transact(LongRequest(kAddress, 48)).outcome, Outcome::Refused);
    EXPECT_EQ(p.client.Transact(LongRequest(kAddress, 48)).outcome, Outcome::Refused);
    p.device.SetLinkFault(LinkFault::Nak, 0);
    EXPECT_EQ(p.client.Transact(LongRequest(kAddress, 48)).outcome, Outcome::Answered);
}

TEST(HartIpClient, SilentOrLateDeviceTimesOutAndTheNextExchangeWorks) {
    InProcess p;
    p.device.silent = true;
    EXPECT_EQ(p.client.Transact(LongRequest(kAddress, 1)).outcome, Outcome::Timeout);
    p.device.silent = false;
    EXPECT_EQ(p.client.Transact(LongRequest(kAddress, 1)).outcome, Outcome::Answered);
}

TEST(HartIpClient, ChecksTheAnswerAgainstItsRequest) {
    const HartFrame request = LongRequest(kAddress, 13);
    const auto message = [](const HartFrame& answer, std::uint16_t sequence = 7,
                            MessageType type = MessageType::Response, std::uint8_t status = 0) {
        return BuildMessage(type, MessageId::TokenPassingPdu, status, sequence, EncodeFrame(answer));
    };
    HartFrame otherAddress = AnswerTo(request, 0, 0);
    otherAddress.address[4] ^= 1;
    HartFrame otherCommand = AnswerTo(request, 0, 0);
    otherCommand.command = 12;
    HartFrame shortForm = AnswerTo(PollingRequest(0, 13), 0, 0);
    HartFrame noStatus = AnswerTo(request, 0, 0);
    noStatus.data.resize(1);
    HartFrame requestEcho = request;
    HartFrame burst = AnswerTo(request, 0, 0, {5});
    burst.address[0] |= kBurstBit;
    struct Case {
        const char* name;
        Bytes message;
        Outcome outcome;
    };
    Bytes truncated = message(AnswerTo(request, 0, 0));
    truncated.pop_back();
    Bytes version = message(AnswerTo(request, 0, 0));
    version[0] = 2;
    const Case cases[] = {
        {"good", message(AnswerTo(request, 0, 0x10, {1})), Outcome::Answered},
        {"burst bit", message(burst), Outcome::Answered},
        {"sequence", message(AnswerTo(request, 0, 0), 8), Outcome::BrokenAnswer},
        {"address", message(otherAddress), Outcome::BrokenAnswer},
        {"command", message(otherCommand), Outcome::BrokenAnswer},
        {"short frame", message(shortForm), Outcome::BrokenAnswer},
        {"no device status", message(noStatus), Outcome::BrokenAnswer},
        {"request echoed", message(requestEcho), Outcome::BrokenAnswer},
        {"truncated", truncated, Outcome::BrokenAnswer},
        {"version", version, Outcome::BrokenAnswer},
        {"header only", BuildMessage(MessageType::Response, MessageId::TokenPassingPdu, 0, 7, {}),
         Outcome::BrokenAnswer},
        {"publish", message(AnswerTo(request, 0, 0), 7, MessageType::Publish), Outcome::BrokenAnswer},
        {"error", message(AnswerTo(request, 0, 0), 7, MessageType::Error, 5), Outcome::Refused},
        {"status", message(AnswerTo(request, 0, 0), 7, MessageType::Response, 32), Outcome::Refused},
    };
    for (const Case& c : cases) {
        Exchange e;
        EXPECT_EQ(CheckAnswer(request, 7, c.message, e), c.outcome) << c.name;
    }
}

TEST(HartIpServer, SessionRulesAndBrokenInput) {
    EchoDevice device;
    CServerSession session(device);
    const auto send = [&](MessageId id, Bytes body) {
        return session.OnMessage(BuildMessage(MessageType::Request, id, 0, 1, body));
    };
    const Bytes pdu = EncodeFrame(LongRequest(kAddress, 1));
    auto step = send(MessageId::TokenPassingPdu, pdu);
    EXPECT_EQ(DecodeHeader(step.answer)->messageType, static_cast<std::uint8_t>(MessageType::Error));
    EXPECT_EQ(device.requests, 0);
    EXPECT_EQ(DecodeHeader(send(MessageId::SessionInitiate, {1, 0}).answer)->status, kStatusTooFewDataBytes);
    step = send(MessageId::SessionInitiate, SessionInitiateBody(1, 1234));
    EXPECT_EQ(step.answer, BuildMessage(MessageType::Response, MessageId::SessionInitiate, 0, 1,
                                        SessionInitiateBody(1, 1234)));
    EXPECT_EQ(session.InactivityMs(), 1234u);
    Bytes badFrame = pdu;
    badFrame.back() ^= 1;
    EXPECT_EQ(DecodeHeader(send(MessageId::TokenPassingPdu, badFrame).answer)->messageType,
              static_cast<std::uint8_t>(MessageType::Error));
    EXPECT_EQ(DecodeHeader(send(static_cast<MessageId>(9), {}).answer)->messageType,
              static_cast<std::uint8_t>(MessageType::Error));
    step = send(MessageId::TokenPassingPdu, pdu);
    EXPECT_EQ(DecodeHeader(step.answer)->messageType, static_cast<std::uint8_t>(MessageType::Response));
    EXPECT_EQ(device.requests, 1);
    EXPECT_TRUE(send(MessageId::SessionClose, {}).close);

    EXPECT_FALSE(CServerSession::RejectHeader({1, 0, 3, 0, 1, 20}));
    EXPECT_TRUE(CServerSession::RejectHeader({2, 0, 3, 0, 1, 20}));
    EXPECT_TRUE(CServerSession::RejectHeader({1, 0, 3, 0, 1, 7}));
    EXPECT_TRUE(CServerSession::RejectHeader({1, 0, 3, 0, 1, kMaxMessageSize + 1}));
    EXPECT_TRUE(CServerSession::RejectHeader({1, 1, 3, 0, 1, 20}));
}

TEST(HartIpOverTcp, ConnectsExchangesAndCloses) {
    EchoDevice device;
    CHartIpServer server(device, {"127.0.0.1", 0});
    ASSERT_TRUE(server.Start());
    ASSERT_NE(server.Port(), 0);
    ClientSettings s = FastSettings();
    s.server = "127.0.0.1:" + std::to_string(server.Port());
    CHartIpClient client(s);
    const Exchange e = client.Transact(PollingRequest(0, 0));
    ASSERT_EQ(e.outcome, Outcome::Answered);
    EXPECT_EQ(client.Transact(LongRequest(kAddress, 18, {1, 2})).data, (Bytes{2, 1}));
    client.Close();
    EXPECT_FALSE(client.HasSession());
    EXPECT_EQ(client.Transact(LongRequest(kAddress, 1)).outcome, Outcome::Answered);
    EXPECT_EQ(client.SessionsOpened(), 2);
}

TEST(HartIpOverTcp, NoServerIsNoConnection) {
    std::uint16_t port = 0;
    { ListenTcp("127.0.0.1", 0, port); } // a port that nobody listens on any more
    ClientSettings s = FastSettings();
    s.server = "127.0.0.1:" + std::to_string(port);
    CHartIpClient client(s);
    EXPECT_EQ(client.Transact(PollingRequest(0, 0)).outcome, Outcome::NoConnection);
    s.server = "no port:";
    CHartIpClient unparsable(s);
    EXPECT_EQ(unparsable.Transact(PollingRequest(0, 0)).outcome, Outcome::NoConnection);
}

TEST(HartIpOverTcp, ServerDropsASilentSessionAndKeepAliveHoldsIt) {
    EchoDevice device;
    CHartIpServer server(device, {"127.0.0.1", 0});
    ASSERT_TRUE(server.Start());
    ClientSettings s = FastSettings();
    s.server = "127.0.0.1:" + std::to_string(server.Port());
    s.inactivityTimerMs = 150;
    // A session that says nothing after its initiate: the client keeps its own alive.
    Socket silent = ConnectTcp("127.0.0.1", server.Port(), 2s);
    ASSERT_TRUE(WriteAll(silent, BuildMessage(MessageType::Request, MessageId::SessionInitiate, 0, 1,
                                              SessionInitiateBody(kPrimaryMaster, 150))));
    Bytes answer(kHeaderSize + 5);
    ASSERT_EQ(ReadExact(silent, answer.data(), answer.size(), Clock::now() + 2s), IoResult::Ok);
    s.keepAliveInterval = 30ms;
    CHartIpClient alive(s);
    ASSERT_EQ(alive.Transact(PollingRequest(0, 0)).outcome, Outcome::Answered);
    // Ten keep-alives span twice the timer: only the silent session may have gone.
    ASSERT_TRUE(server.WaitForStats(
        [](const auto& st) { return st.keepAlives >= 10 && st.inactivityDrops >= 1; }, 10s));
    EXPECT_EQ(server.GetStats().inactivityDrops, 1);
    EXPECT_EQ(alive.Transact(PollingRequest(0, 0)).outcome, Outcome::Answered);
    EXPECT_EQ(alive.SessionsOpened(), 1);
    // The silent one was closed.
    EXPECT_EQ(ReadExact(silent, answer.data(), 1, Clock::now() + 2s), IoResult::Closed);
}

TEST(HartIpOverTcp, SplitsServerAddresses) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1:5095", true, "127.0.0.1", 5095},
        {"gateway", true, "gateway", 5094},
        {"[::1]:7000", true, "::1", 7000},
        {"[::1]", true, "::1", 5094},
        {"host:", false, "", 0},
        {":5094", false, "", 0},
        {"host:70000", false, "", 0},
        {"host:0", false, "", 0},
        {"host:12a", false, "", 0},
        {"[::1", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        std::uint16_t port = 0;
        EXPECT_EQ(SplitHostPort(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}
