#include "frame/hartip/HartIpClient.h"

#include "frame/hartip/SharedInstance.h"

#include <algorithm>
#include <condition_variable>
#include <set>

#include <poll.h>
#include <sys/socket.h>

namespace hartip {

// The keep-alive thread: sleeps until the earliest client is due, then sends that client's
// keep-alive without its own lock held. A client takes its lock before the timer's, never the
// other way round; the thread ends with the last client.
class CKeepAliveTimer {
public:
    CKeepAliveTimer() : m_thread([this] { Loop(); }) {}
    ~CKeepAliveTimer() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void Add(CHartIpClient* client) {
        std::lock_guard lock(m_mutex);
        m_clients.insert(client);
    }
    // Once it returns, the thread no longer calls the client.
    void Remove(CHartIpClient* client) {
        std::unique_lock lock(m_mutex);
        m_clients.erase(client);
        m_idle.wait(lock, [&] { return m_sending != client; });
    }
    // A client's due time came nearer.
    void Wake() {
        std::lock_guard lock(m_mutex);
        m_wake.notify_all();
    }

private:
    void Loop() {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            const Clock::rep now = Clock::now().time_since_epoch().count();
            CHartIpClient* due = nullptr;
            Clock::rep next = 0;
            for (CHartIpClient* client : m_clients) {
                const Clock::rep at = client->KeepAliveDue();
                if (at == 0)
                    continue;
                if (at <= now) {
                    due = client;
                    break;
                }
                next = next == 0 ? at : std::min(next, at);
            }
            if (!due) {
                if (next == 0)
                    m_wake.wait(lock);
                else
                    m_wake.wait_until(lock, Clock::time_point(Clock::duration(next)));
                continue;
            }
            m_sending = due;
            lock.unlock();
            due->KeepAlive();
            lock.lock();
            m_sending = nullptr;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::set<CHartIpClient*> m_clients;
    CHartIpClient* m_sending = nullptr;
    bool m_stopping = false;
    std::thread m_thread;
};

Outcome CheckAnswer(const HartFrame& request, std::uint16_t sequence, std::span<const std::uint8_t> message,
                    Exchange& result) {
    const auto header = DecodeHeader(message);
    if (!header || header->version != kVersion || header->byteCount != message.size() ||
        header->messageId != static_cast<std::uint8_t>(MessageId::TokenPassingPdu) ||
        header->sequence != sequence)
        return Outcome::BrokenAnswer;
    if (header->messageType == static_cast<std::uint8_t>(MessageType::Error) ||
        header->messageType == static_cast<std::uint8_t>(MessageType::Nak))
        return Outcome::Refused;
    if (header->messageType != static_cast<std::uint8_t>(MessageType::Response))
        return Outcome::BrokenAnswer;
    if (header->status != kStatusSuccess)
        return Outcome::Refused;
    const auto frame = DecodeFrame(message.subspan(kHeaderSize));
    if (!frame || !frame->IsResponse() || frame->IsLong() != request.IsLong() ||
        frame->command != request.command || frame->data.size() < 2 ||
        frame->address.size() != request.address.size())
        return Outcome::BrokenAnswer;
    // A device in burst mode may set its burst bit in the answer; everything else must echo.
    if ((frame->address[0] & ~kBurstBit) != (request.address[0] & ~kBurstBit) ||
        !std::equal(frame->address.begin() + 1, frame->address.end(), request.address.begin() + 1))
        return Outcome::BrokenAnswer;
    result.responseCode = frame->data[0];
    result.deviceStatus = frame->data[1];
    result.data.assign(frame->data.begin() + 2, frame->data.end());
    return Outcome::Answered;
}

CHartIpClient::CHartIpClient(ClientSettings settings, Connector connector)
    : m_settings(std::move(settings)), m_connector(std::move(connector)),
      m_keepAliveInterval(m_settings.keepAliveInterval) {
    if (!m_connector) {
        m_connector = [this]() -> Socket {
            std::string host;
            std::uint16_t port = 0;
            if (!SplitHostPort(m_settings.server, host, port)) {
                m_connectError = ConnectError::Unresolved;
                return Socket();
            }
            return ConnectTcp(host, port, m_settings.connectTimeout, m_connectError);
        };
    }
    m_timer = AcquireShared<CKeepAliveTimer>();
    m_timer->Add(this);
}

CHartIpClient::~CHartIpClient() {
    Close();
    m_timer->Remove(this);
}

void CHartIpClient::PublishDue() {
    const Clock::rep due =
        m_socket.IsOpen() ? (m_lastActivity + m_keepAliveInterval).time_since_epoch().count() : 0;
    const Clock::rep before = m_keepAliveDue.exchange(due);
    if (due != 0 && (before == 0 || due < before))
        m_timer->Wake();
}

bool CHartIpClient::HasSession() const {
    std::lock_guard lock(m_mutex);
    return m_socket.IsOpen();
}

int CHartIpClient::SessionsOpened() const {
    std::lock_guard lock(m_mutex);
    return m_sessionsOpened;
}

SessionOpening CHartIpClient::LastOpening() const {
    std::lock_guard lock(m_mutex);
    return m_lastOpening;
}

SessionOpening CHartIpClient::Open() {
    std::lock_guard lock(m_mutex);
    if (!m_socket.IsOpen())
        OpenSession();
    PublishDue();
    return m_lastOpening;
}

void CHartIpClient::DropSession(bool peerGone) {
    if (!m_socket.IsOpen())
        return;
    if (!peerGone) {
        Header header;
        RoundTrip(MessageId::SessionClose, {}, header, nullptr, m_settings.closeTimeout);
    }
    m_socket.Close();
}

CHartIpClient::Received CHartIpClient::Receive(Clock::time_point deadline, Bytes& answer) {
    auto lost = [](IoResult r) { return r == IoResult::Timeout ? Received::Lost : Received::Closed; };
    answer.resize(kHeaderSize);
    if (const IoResult r = ReadExact(m_socket, answer.data(), kHeaderSize, deadline); r != IoResult::Ok)
        return lost(r);
    const Header header = *DecodeHeader(answer);
    if (header.version != kVersion || header.byteCount < kHeaderSize || header.byteCount > kMaxMessageSize)
        return Received::Broken;
    answer.resize(header.byteCount);
    if (const IoResult r =
            ReadExact(m_socket, answer.data() + kHeaderSize, header.byteCount - kHeaderSize, deadline);
        r != IoResult::Ok)
        return lost(r);
    m_lastActivity = Clock::now();
    return Received::Whole;
}

bool CHartIpClient::RoundTrip(MessageId id, std::span<const std::uint8_t> body, Header& header, Bytes* answer,
                              std::optional<std::chrono::milliseconds> timeout) {
    const std::uint16_t sequence = ++m_sequence;
    const Bytes message = BuildMessage(MessageType::Request, id, 0, sequence, body);
    m_lastActivity = Clock::now();
    if (!WriteAll(m_socket, message))
        return false;
    const auto deadline = Clock::now() + timeout.value_or(m_settings.answerTimeout);
    for (;;) {
        Bytes received;
        if (Receive(deadline, received) != Received::Whole)
            return false;
        header = *DecodeHeader(received);
        if (header.messageId != static_cast<std::uint8_t>(id) || header.sequence != sequence)
            continue; // a late answer to an earlier request
        if (answer)
            answer->assign(received.begin() + kHeaderSize, received.end());
        return true;
    }
}

bool CHartIpClient::OpenSession() {
    m_lastOpening = {};
    m_connectError = ConnectError::None;
    m_socket = m_connector();
    if (!m_socket.IsOpen()) {
        m_lastOpening.start =
            m_connectError == ConnectError::Refused ? SessionStart::Refused : SessionStart::Unreachable;
        return false;
    }
    const Bytes body = SessionInitiateBody(kPrimaryMaster, m_settings.inactivityTimerMs);
    Header header;
    Bytes answer;
    if (!RoundTrip(MessageId::SessionInitiate, body, header, &answer)) {
        m_lastOpening.start = SessionStart::NoAnswer;
        m_socket.Close();
        return false;
    }
    m_lastOpening.status = header.status;
    // Refused: there is no session to close.
    if (header.messageType != static_cast<std::uint8_t>(MessageType::Response) ||
        (header.status != kStatusSuccess && header.status != kStatusSetToNearest)) {
        m_lastOpening.start =
            header.status == kStatusAllSessionsInUse ? SessionStart::Busy : SessionStart::Rejected;
        m_socket.Close();
        return false;
    }
    // The answer's body: the master type, then the inactivity timer the server grants.
    const std::uint32_t granted =
        answer.size() >= 5 ? ReadU32(std::span(answer).subspan(1, 4)) : m_settings.inactivityTimerMs;
    m_lastOpening.grantedTimer = std::chrono::milliseconds(granted);
    m_keepAliveInterval = m_settings.keepAliveInterval;
    if (granted != 0)
        m_keepAliveInterval = std::max(std::chrono::milliseconds(1),
                                       std::min(m_keepAliveInterval, m_lastOpening.grantedTimer / 2));
    ++m_sessionsOpened;
    return true;
}

namespace {

enum class Idle { Fine, PeerGone, Stale };

// What became of a connection that we have not used since its last answer.
Idle IdleState(const Socket& socket) {
    pollfd p{socket.Fd(), POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return Idle::Fine;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return Idle::PeerGone;
    std::uint8_t byte = 0;
    // Anything waiting before a request was sent is a stale answer: the stream is out of step.
    return ::recv(socket.Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 ? Idle::Stale : Idle::Fine;
}

} // namespace

Exchange CHartIpClient::Transact(const HartFrame& request) {
    std::lock_guard lock(m_mutex);
    // However the exchange ends, the keep-alive learns of it before the lock is left.
    struct CPublish {
        CHartIpClient& client;
        ~CPublish() { client.PublishDue(); }
    } publish{*this};
    Exchange result;
    if (m_socket.IsOpen())
        if (const Idle idle = IdleState(m_socket); idle != Idle::Fine)
            DropSession(idle == Idle::PeerGone);
    if (!m_socket.IsOpen() && !OpenSession()) {
        result.outcome = Outcome::NoConnection;
        return result;
    }
    const std::uint16_t sequence = ++m_sequence;
    const Bytes message =
        BuildMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, sequence, EncodeFrame(request));
    m_lastActivity = Clock::now();
    result.outcome = Outcome::Timeout;
    if (!WriteAll(m_socket, message)) {
        DropSession(true);
        return result;
    }
    Bytes answer;
    switch (Receive(Clock::now() + m_settings.answerTimeout, answer)) {
    case Received::Lost:
        DropSession();
        return result;
    case Received::Closed:
        DropSession(true);
        return result;
    case Received::Broken:
        DropSession();
        result.outcome = Outcome::BrokenAnswer;
        return result;
    case Received::Whole:
        break;
    }
    result.outcome = CheckAnswer(request, sequence, answer, result);
    if (result.outcome != Outcome::Answered) {
        result.data.clear();
        DropSession();
    }
    return result;
}

void CHartIpClient::Close() {
    std::lock_guard lock(m_mutex);
    DropSession();
    PublishDue();
}

void CHartIpClient::KeepAlive() {
    std::lock_guard lock(m_mutex);
    // Due a keep-alive interval after the last message either way, well inside the granted timer.
    if (m_socket.IsOpen() && Clock::now() >= m_lastActivity + m_keepAliveInterval) {
        Header header;
        if (!RoundTrip(MessageId::KeepAlive, {}, header) ||
            header.messageType != static_cast<std::uint8_t>(MessageType::Response))
            DropSession();
    }
    PublishDue();
}

} // namespace hartip
