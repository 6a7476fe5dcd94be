// The client's side of a session against a scripted peer: how an opening fails, that a session
// always ends with Session Close while the peer is there, and that keep-alives come within the
// timer the server grants.
#include "frame/hartip/HartIpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

using namespace hartip;
using namespace std::chrono_literals;

namespace {

// A HART-IP server of one connection at a time that answers as told and notes what it got.
class ScriptedPeer {
public:
    struct Got {
        std::uint8_t messageId;
        Clock::time_point at;
        int connection;
    };
    std::uint8_t initiateStatus = kStatusSuccess;
    std::uint32_t grantedTimerMs = 30000;
    bool answerInitiate = true;
    int lostAnswers = 0; // token-passing requests left unanswered

    ~ScriptedPeer() {
        for (std::thread& t : m_threads)
            t.join();
    }
    CHartIpClient::Connector Connector() {
        return [this] {
            auto [client, server] = SocketPair();
            const int connection = ++m_connections;
            m_threads.emplace_back(
                [this, connection, s = std::move(server)]() mutable { Serve(std::move(s), connection); });
            return std::move(client);
        };
    }
    // Waits until done holds for what was got.
    bool WaitFor(const std::function<bool(const std::vector<Got>&)>& done) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return done(m_got); });
    }
    std::vector<Got> GotOn(int connection) {
        std::lock_guard lock(m_mutex);
        std::vector<Got> on;
        for (const Got& g : m_got)
            if (g.connection == connection)
                on.push_back(g);
        return on;
    }

private:
    void Serve(Socket socket, int connection) {
        for (;;) {
            Bytes message(kHeaderSize);
            if (ReadExact(socket, message.data(), kHeaderSize, Clock::now() + 10s) != IoResult::Ok)
                return;
            const Header header = *DecodeHeader(message);
            message.resize(header.byteCount);
            if (ReadExact(socket, message.data() + kHeaderSize, header.byteCount - kHeaderSize,
                          Clock::now() + 10s) != IoResult::Ok)
                return;
            {
                std::lock_guard lock(m_mutex);
                m_got.push_back({header.messageId, Clock::now(), connection});
            }
            m_changed.notify_all();
            const auto id = static_cast<MessageId>(header.messageId);
            Bytes body;
            std::uint8_t status = kStatusSuccess;
            if (id == MessageId::SessionInitiate) {
                if (!answerInitiate)
                    continue;
                status = initiateStatus;
                body = SessionInitiateBody(kPrimaryMaster, grantedTimerMs);
            } else if (id == MessageId::TokenPassingPdu) {
                if (lostAnswers > 0 && lostAnswers--)
                    continue;
                const auto request = DecodeFrame(std::span(message).subspan(kHeaderSize));
                body = EncodeFrame(AnswerTo(*request, 0, 0));
            }
            WriteAll(socket, BuildMessage(MessageType::Response, id, status, header.sequence, body));
            if (id == MessageId::SessionClose)
                return;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Got> m_got;
    std::vector<std::thread> m_threads;
    int m_connections = 0;
};

ClientSettings Quick() {
    ClientSettings s;
    s.answerTimeout = 300ms;
    s.closeTimeout = 300ms;
    return s;
}

const UniqueAddress kAddress{0x36, 0x0D, 1, 2, 3};

std::vector<std::uint8_t> Ids(const std::vector<ScriptedPeer::Got>& got) {
    std::vector<std::uint8_t> ids;
    for (const auto& g : got)
        ids.push_back(g.messageId);
    return ids;
}

} // namespace

TEST(HartIpClientSession, AnOpeningThatFailsSaysWhy) {
    struct Case {
        const char* name;
        std::uint8_t status;
        bool answered;
        SessionStart start;
    };
    const Case cases[] = {
        {"busy", kStatusAllSessionsInUse, true, SessionStart::Busy},
        {"other version", kStatusVersionNotSupported, true, SessionStart::Rejected},
        {"silent", 0, false, SessionStart::NoAnswer},
        {"nearest timer", kStatusSetToNearest, true, SessionStart::Opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        peer.initiateStatus = c.status;
        peer.answerInitiate = c.answered;
        CHartIpClient client(Quick(), peer.Connector());
        const SessionOpening opening = client.Open();
        EXPECT_EQ(opening.start, c.start);
        EXPECT_EQ(client.HasSession(), c.start == SessionStart::Opened);
        EXPECT_EQ(client.LastOpening().start, c.start);
        if (c.answered) {
            EXPECT_EQ(opening.status, c.status);
        }
        // Nothing is sent after a refused initiate: there is no session to close.
        EXPECT_EQ(client.Transact(LongRequest(kAddress, 1)).outcome,
                  c.start == SessionStart::Opened ? Outcome::Answered : Outcome::NoConnection);
    }

    std::uint16_t port = 0;
    { ListenTcp("127.0.0.1", 0, port); } // nobody listens there any more
    ClientSettings s = Quick();
    s.server = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(CHartIpClient(s).Open().start, SessionStart::Refused);
    EXPECT_EQ(CHartIpClient(Quick(), [] { return Socket(); }).Open().start, SessionStart::Unreachable);
}

TEST(HartIpClientSession, ALostAnswerEndsTheSessionWithSessionClose) {
    ScriptedPeer peer;
    peer.lostAnswers = 1;
    CHartIpClient client(Quick(), peer.Connector());
    EXPECT_EQ(client.Transact(LongRequest(kAddress, 1)).outcome, Outcome::Timeout);
    EXPECT_FALSE(client.HasSession());
    const auto initiate = static_cast<std::uint8_t>(MessageId::SessionInitiate);
    const auto pdu = static_cast<std::uint8_t>(MessageId::TokenPassingPdu);
    const auto close = static_cast<std::uint8_t>(MessageId::SessionClose);
    EXPECT_EQ(Ids(peer.GotOn(1)), (std::vector<std::uint8_t>{initiate, pdu, close}));
    // The next exchange opens a new session; Close ends it politely too.
    EXPECT_EQ(client.Transact(LongRequest(kAddress, 1)).outcome, Outcome::Answered);
    client.Close();
    EXPECT_EQ(Ids(peer.GotOn(2)), (std::vector<std::uint8_t>{initiate, pdu, close}));
}

TEST(HartIpClientSession, KeepAlivesComeWithinTheGrantedTimer) {
    ScriptedPeer peer;
    peer.initiateStatus = kStatusSetToNearest;
    peer.grantedTimerMs = 400; // asked for 30 s, the keep-alive interval of 10 s would let it run out
    ClientSettings s = Quick();
    s.keepAliveInterval = 10s;
    CHartIpClient client(s, peer.Connector());
    ASSERT_EQ(client.Open().grantedTimer, 400ms);
    const auto keepAlive = static_cast<std::uint8_t>(MessageId::KeepAlive);
    ASSERT_TRUE(peer.WaitFor([&](const auto& got) {
        return std::count_if(got.begin(), got.end(),
                             [&](const auto& g) { return g.messageId == keepAlive; }) >= 3;
    }));
    const auto got = peer.GotOn(1);
    for (std::size_t i = 1; i < got.size(); ++i)
        EXPECT_LT(got[i].at - got[i - 1].at, 400ms) << i;
    EXPECT_EQ(client.SessionsOpened(), 1);
}

std::size_t Threads() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// One keep-alive thread serves every client, each at its own interval; a client that goes leaves
// the others' keep-alives going.
TEST(HartIpClientSession, ClientsShareOneKeepAliveThreadEachAtItsOwnTimer) {
    const std::uint32_t timers[] = {300, 600, 900};
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    std::vector<std::unique_ptr<CHartIpClient>> clients;
    std::size_t threads = 0;
    for (const std::uint32_t timer : timers) {
        peers.push_back(std::make_unique<ScriptedPeer>());
        peers.back()->initiateStatus = kStatusSetToNearest;
        peers.back()->grantedTimerMs = timer;
        clients.push_back(std::make_unique<CHartIpClient>(Quick(), peers.back()->Connector()));
        if (threads == 0)
            threads = Threads();
    }
    EXPECT_EQ(Threads(), threads) << "a client started a thread of its own";
    for (auto& client : clients)
        ASSERT_EQ(client->Open().start, SessionStart::Opened);
    const auto keepAlive = static_cast<std::uint8_t>(MessageId::KeepAlive);
    const auto keepAlives = [&](ScriptedPeer& peer, long count) {
        return peer.WaitFor([&](const auto& got) {
            return std::count_if(got.begin(), got.end(),
                                 [&](const auto& g) { return g.messageId == keepAlive; }) >= count;
        });
    };
    for (std::size_t i = 0; i < clients.size(); ++i) {
        ASSERT_TRUE(keepAlives(*peers[i], 3)) << timers[i];
        const auto got = peers[i]->GotOn(1);
        for (std::size_t k = 1; k < got.size(); ++k)
            EXPECT_LT(got[k].at - got[k - 1].at, std::chrono::milliseconds(timers[i])) << timers[i];
    }
    clients.front().reset();
    const auto seen = peers[1]->GotOn(1).size();
    EXPECT_TRUE(keepAlives(*peers[1], static_cast<long>(seen) + 2));
    for (std::size_t i = 1; i < clients.size(); ++i)
        EXPECT_EQ(clients[i]->SessionsOpened(), 1) << timers[i];
    clients.clear();
}

TEST(HartIpClientSession, NoKeepAliveWhileRequestsFlow) {
    ScriptedPeer peer;
    ClientSettings s = Quick();
    s.keepAliveInterval = 250ms;
    CHartIpClient client(s, peer.Connector());
    // Requests back to back for three intervals: the session is never idle for one.
    const auto until = Clock::now() + 3 * s.keepAliveInterval;
    while (Clock::now() < until)
        ASSERT_EQ(client.Transact(LongRequest(kAddress, 1)).outcome, Outcome::Answered);
    // Idle from now on, the keep-alive comes an interval after the last answer.
    const auto keepAlive = static_cast<std::uint8_t>(MessageId::KeepAlive);
    ASSERT_TRUE(
        peer.WaitFor([&](const auto& got) { return !got.empty() && got.back().messageId == keepAlive; }));
    const auto got = peer.GotOn(1);
    const auto first =
        std::find_if(got.begin(), got.end(), [&](const auto& g) { return g.messageId == keepAlive; });
    ASSERT_GT(first - got.begin(), 2);
    EXPECT_TRUE(std::all_of(first, got.end(), [&](const auto& g) { return g.messageId == keepAlive; }));
    EXPECT_GE(first->at - std::prev(first)->at, s.keepAliveInterval);
    EXPECT_EQ(client.SessionsOpened(), 1);
}
