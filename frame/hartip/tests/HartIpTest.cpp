#include "frame/hartip/HartIpClient.h"
#include "frame/hartip/HartIpServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>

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

// What a fast client of this server over TCP is given.
ClientSettings ClientOf(const CHartIpServer& server) {
    ClientSettings s = FastSettings();
    s.server = "127.0.0.1:" + std::to_string(server.Port());
    return s;
}

// Speaks HART-IP messages itself, to see the server's own answers and when it closes.
struct RawClient {
    Socket socket;
    explicit RawClient(std::uint16_t port) : socket(ConnectTcp("127.0.0.1", port, 5000ms)) {}
    std::optional<Header> Ask(MessageId id, const Bytes& body) const {
        Bytes answer(kMaxMessageSize);
        if (!WriteAll(socket, BuildMessage(MessageType::Request, id, 0, 1, body)) ||
            ReadExact(socket, answer.data(), kHeaderSize, Clock::now() + 10s) != IoResult::Ok)
            return std::nullopt;
        const Header h = *DecodeHeader(answer);
        if (ReadExact(socket, answer.data() + kHeaderSize, h.byteCount - kHeaderSize, Clock::now() + 10s) !=
            IoResult::Ok)
            return std::nullopt;
        return h;
    }
    std::optional<std::uint8_t> Initiate(std::uint32_t timerMs = 10000) const {
        const auto h = Ask(MessageId::SessionInitiate, SessionInitiateBody(kPrimaryMaster, timerMs));
        return h ? std::optional(h->status) : std::nullopt;
    }
    // Waits, generously, for the server to end the connection.
    bool ClosedByServer() const {
        std::uint8_t byte = 0;
        return ReadExact(socket, &byte, 1, Clock::now() + 20s) == IoResult::Closed;
    }
};

class Gate {
public:
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    struct OpenOnExit {
        Gate& gate;
        ~OpenOnExit() { gate.Open(); }
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

std::system_error NoThread() {
    return std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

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

TEST(HartIpServer, AnswersEveryRequestInItsOwnVersionWithAResponse) {
    const auto request = [](MessageId id, const Bytes& body, std::uint8_t version = kVersion) {
        Bytes m = BuildMessage(MessageType::Request, id, 0, 7, body);
        m[0] = version;
        return m;
    };
    const HartFrame frame = LongRequest(kAddress, 1, {4, 5});
    const Bytes pdu = EncodeFrame(frame);
    Bytes badCheck = pdu;
    badCheck[badCheck.size() - 1] ^= 1;
    const Bytes cut(pdu.begin(), pdu.end() - 1);
    const auto initiate = [&](std::uint8_t master, std::uint32_t ms) {
        return request(MessageId::SessionInitiate, SessionInitiateBody(master, ms));
    };
    constexpr std::uint32_t kCap = CServerSession::kMaxInactivityMs;
    struct Case {
        const char* name;
        bool inSession; // a session with a 1234 ms timer is open first
        Bytes request;
        std::uint8_t status;
        Bytes body; // of the answer
        bool open;  // afterwards
        std::uint32_t timer = 1234;
        bool close = false;
        int deviceRequests = 0;
    };
    const Case cases[] = {
        {"initiate", false, initiate(1, 1234), kStatusSuccess, SessionInitiateBody(1, 1234), true},
        {"initiate, secondary master", false, initiate(0, 1234), kStatusSuccess, SessionInitiateBody(0, 1234),
         true},
        {"initiate, no inactivity timer", false, initiate(1, 0), kStatusSuccess, SessionInitiateBody(1, 0),
         true, 0},
        {"initiate, timer past the cap", false, initiate(1, 0xFFFFFFFF), kStatusSetToNearest,
         SessionInitiateBody(1, kCap), true, kCap},
        {"initiate of another version",
         false,
         request(MessageId::SessionInitiate, SessionInitiateBody(1, 9), 2),
         kStatusVersionNotSupported,
         {},
         false,
         CServerSession::kDefaultInactivityMs},
        {"initiate, body cut",
         false,
         request(MessageId::SessionInitiate, {1, 0}),
         kStatusTooFewDataBytes,
         {},
         false,
         CServerSession::kDefaultInactivityMs},
        {"initiate, timer one byte short",
         false,
         request(MessageId::SessionInitiate, {1, 0, 0, 4}),
         kStatusTooFewDataBytes,
         {},
         false,
         CServerSession::kDefaultInactivityMs},
        {"initiate, unknown master",
         false,
         initiate(2, 1234),
         kStatusInvalidSelection,
         {},
         false,
         CServerSession::kDefaultInactivityMs},
        {"second initiate", true, initiate(1, 99), kStatusSessionAlreadyOpen, {}, true},
        {"keep-alive", true, request(MessageId::KeepAlive, {}), kStatusSuccess, {}, true},
        {"keep-alive, no session",
         false,
         request(MessageId::KeepAlive, {}),
         kStatusSessionRequired,
         {},
         false,
         CServerSession::kDefaultInactivityMs},
        {"pdu", true, request(MessageId::TokenPassingPdu, pdu), kStatusSuccess,
         EncodeFrame(AnswerTo(frame, 0, 0x40, {5, 4})), true, 1234, false, 1},
        {"pdu, no session",
         false,
         request(MessageId::TokenPassingPdu, pdu),
         kStatusSessionRequired,
         {},
         false,
         CServerSession::kDefaultInactivityMs},
        {"pdu, wrong check byte", true, request(MessageId::TokenPassingPdu, badCheck), kStatusSuccess,
         EncodeFrame(AnswerTo(frame, kCommunicationError | kLongitudinalParityError, 0)), true},
        {"pdu, frame cut", true, request(MessageId::TokenPassingPdu, cut), kStatusTooFewDataBytes, {}, true},
        {"pdu of another version",
         true,
         request(MessageId::TokenPassingPdu, pdu, 2),
         kStatusVersionNotSupported,
         {},
         true},
        {"unknown message", true, request(static_cast<MessageId>(9), {}), kStatusInvalidSelection, {}, true},
        {"close", true, request(MessageId::SessionClose, {}), kStatusSuccess, {}, false, 1234, true},
    };
    for (const Case& c : cases) {
        EchoDevice device;
        CServerSession session(device);
        if (c.inSession) {
            ASSERT_EQ(DecodeHeader(session.OnMessage(initiate(1, 1234)).answer)->status, kStatusSuccess);
        }
        const auto step = session.OnMessage(c.request);
        EXPECT_EQ(step.answer, BuildMessage(MessageType::Response, static_cast<MessageId>(c.request[2]),
                                            c.status, 7, c.body))
            << c.name;
        EXPECT_EQ(step.close, c.close) << c.name;
        EXPECT_EQ(session.IsOpen(), c.open) << c.name;
        EXPECT_EQ(session.InactivityMs(), c.timer) << c.name;
        EXPECT_EQ(device.requests, c.deviceRequests) << c.name;
    }
}

TEST(HartIpServer, HeadersThatCannotBeFramedAreRefusedWithANak) {
    struct Case {
        Header header;
        bool rejected;
    };
    const Case cases[] = {
        {{1, 0, 3, 0, 1, 20}, false},
        {{2, 0, 0, 0, 1, 13}, false}, // another version is answered, not refused
        {{1, 0, 3, 0, 1, 7}, true},
        {{1, 0, 3, 0, 1, kMaxMessageSize + 1}, true},
        {{1, 1, 3, 0, 1, 20}, true},
    };
    for (const Case& c : cases) {
        const auto reject = CServerSession::RejectHeader(c.header);
        ASSERT_EQ(reject.has_value(), c.rejected) << c.header.byteCount;
        if (reject) {
            EXPECT_TRUE(reject->close);
            EXPECT_EQ(DecodeHeader(reject->answer)->messageType, static_cast<std::uint8_t>(MessageType::Nak));
        }
    }
}

TEST(HartIpServer, SessionsPastTheLimitAreToldAllAreInUse) {
    EchoDevice device;
    CSessionLimit limit(2);
    const Bytes initiate =
        BuildMessage(MessageType::Request, MessageId::SessionInitiate, 0, 1, SessionInitiateBody(1, 1000));
    auto first = std::make_unique<CServerSession>(device, &limit);
    CServerSession second(device, &limit);
    CServerSession third(device, &limit);
    EXPECT_EQ(DecodeHeader(first->OnMessage(initiate).answer)->status, kStatusSuccess);
    EXPECT_EQ(DecodeHeader(second.OnMessage(initiate).answer)->status, kStatusSuccess);
    const auto busy = third.OnMessage(initiate);
    EXPECT_EQ(DecodeHeader(busy.answer)->status, kStatusAllSessionsInUse);
    EXPECT_TRUE(busy.close);
    EXPECT_FALSE(third.IsOpen());
    // A session gives its place back when closed and when its connection goes.
    second.OnMessage(BuildMessage(MessageType::Request, MessageId::SessionClose, 0, 2, {}));
    first.reset();
    EXPECT_EQ(limit.InUse(), 0);
    EXPECT_EQ(DecodeHeader(third.OnMessage(initiate).answer)->status, kStatusSuccess);
    EXPECT_EQ(limit.InUse(), 1);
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

TEST(HartIpOverTcp, NoInactivityTimerKeepsTheSession) {
    EchoDevice device;
    CHartIpServer server(device, {"127.0.0.1", 0});
    ASSERT_TRUE(server.Start());
    ClientSettings s = ClientOf(server);
    s.inactivityTimerMs = 0;
    CHartIpClient client(s);
    EXPECT_EQ(client.Transact(PollingRequest(0, 0)).outcome, Outcome::Answered);
    EXPECT_EQ(client.Transact(PollingRequest(0, 0)).outcome, Outcome::Answered);
    EXPECT_EQ(client.SessionsOpened(), 1);
    EXPECT_EQ(server.GetStats().inactivityDrops, 0);
}

TEST(HartIpOverTcp, APartMessageEndsTheConnectionLongBeforeTheSessionTimer) {
    EchoDevice device;
    CHartIpServer server(device, {"127.0.0.1", 0});
    ASSERT_TRUE(server.Start());
    for (const bool inSession : {false, true}) {
        RawClient raw(server.Port());
        if (inSession) {
            ASSERT_EQ(raw.Initiate(CServerSession::kMaxInactivityMs), kStatusSuccess);
        }
        const Bytes message = BuildMessage(MessageType::Request, MessageId::KeepAlive, 0, 2, {});
        ASSERT_TRUE(WriteAll(raw.socket, std::span(message).first(3)));
        EXPECT_TRUE(raw.ClosedByServer()) << inSession;
    }
}

TEST(HartIpOverTcp, ABurstOfConnectsFitsAndThosePastTheSessionLimitAreToldAllAreInUse) {
    EchoDevice device;
    // The accept thread is held at its first connection while the others pile up in the backlog.
    Gate gate;
    int starts = 0;
    CHartIpServer server(device, {"127.0.0.1", 0}, [&](std::function<void()> work) {
        if (++starts == 2)
            gate.Wait();
        return std::thread(std::move(work));
    });
    const Gate::OpenOnExit open{gate}; // before the server stops
    ASSERT_TRUE(server.Start());
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < CHartIpServer::kMaxConnections; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.Port()));
        ASSERT_TRUE(clients.back()->socket.IsOpen()) << i;
    }
    gate.Open();
    ASSERT_TRUE(server.WaitForStats(
        [](const auto& st) { return st.connections == CHartIpServer::kMaxConnections; }, 10s));
    // One more than the server serves at once closes unserved.
    RawClient extra(server.Port());
    EXPECT_TRUE(extra.ClosedByServer());
    EXPECT_EQ(server.GetStats().refused, 1);
    for (int i = 0; i < CHartIpServer::kMaxConnections; ++i) {
        const bool inLimit = i < CHartIpServer::kMaxSessions;
        EXPECT_EQ(clients[i]->Initiate(), inLimit ? kStatusSuccess : kStatusAllSessionsInUse) << i;
        if (!inLimit) {
            EXPECT_TRUE(clients[i]->ClosedByServer()) << i;
        }
    }
    ASSERT_EQ(clients[0]->Ask(MessageId::SessionClose, {})->status, kStatusSuccess);
    EXPECT_EQ(RawClient(server.Port()).Initiate(), kStatusSuccess);
}

TEST(HartIpOverTcp, AConnectionWithoutAThreadClosesAndTheServerGoesOn) {
    EchoDevice device;
    std::atomic<int> starts{0};
    // The accept thread starts; the first connection's thread does not.
    CHartIpServer server(device, {"127.0.0.1", 0}, [&](std::function<void()> work) {
        if (++starts == 2)
            throw NoThread();
        return std::thread(std::move(work));
    });
    ASSERT_TRUE(server.Start());
    RawClient first(server.Port());
    EXPECT_TRUE(first.ClosedByServer());
    EXPECT_EQ(server.GetStats().refused, 1);
    CHartIpClient client(ClientOf(server));
    EXPECT_EQ(client.Transact(PollingRequest(0, 0)).outcome, Outcome::Answered);

    // The in-process transport and the accept thread itself.
    CHartIpServer threadless(device, {"127.0.0.1", 0},
                             [](std::function<void()>) -> std::thread { throw NoThread(); });
    auto [a, b] = SocketPair();
    threadless.Serve(std::move(b));
    std::uint8_t byte = 0;
    EXPECT_EQ(ReadExact(a, &byte, 1, Clock::now() + 10s), IoResult::Closed);
    EXPECT_FALSE(threadless.Start());
}

TEST(HartIpOverTcp, AcceptWaitsForADescriptorAndServesTheConnectionThen) {
    EchoDevice device;
    CHartIpServer server(device, {"127.0.0.1", 0});
    ASSERT_TRUE(server.Start());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Every descriptor but one in use; the client takes that one and leaves none for the accept.
    std::vector<Socket> taken;
    for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;)
        taken.emplace_back(fd);
    taken.pop_back();
    Socket client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(client.Fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    const bool putOff = server.WaitForStats([](const auto& st) { return st.refused >= 1; }, 10s);
    taken.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(connected);
    EXPECT_TRUE(putOff);
    const Bytes initiate = BuildMessage(MessageType::Request, MessageId::SessionInitiate, 0, 1,
                                        SessionInitiateBody(kPrimaryMaster, 1000));
    ASSERT_TRUE(WriteAll(client, initiate));
    Bytes answer(initiate.size());
    ASSERT_EQ(ReadExact(client, answer.data(), answer.size(), Clock::now() + 10s), IoResult::Ok);
    EXPECT_EQ(DecodeHeader(answer)->status, kStatusSuccess);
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
