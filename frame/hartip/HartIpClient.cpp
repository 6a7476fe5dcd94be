#include "frame/hartip/HartIpClient.h"

#include <poll.h>
#include <sys/socket.h>

namespace hartip {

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
    : m_settings(std::move(settings)), m_connector(std::move(connector)) {
    if (!m_connector) {
        m_connector = [this]() -> Socket {
            std::string host;
            std::uint16_t port = 0;
            if (!SplitHostPort(m_settings.server, host, port))
                return Socket();
            return ConnectTcp(host, port, m_settings.connectTimeout);
        };
    }
    m_keepAlive = std::thread([this] { KeepAliveLoop(); });
}

CHartIpClient::~CHartIpClient() {
    Close();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_keepAlive.join();
}

bool CHartIpClient::HasSession() const {
    std::lock_guard lock(m_mutex);
    return m_socket.IsOpen();
}

int CHartIpClient::SessionsOpened() const {
    std::lock_guard lock(m_mutex);
    return m_sessionsOpened;
}

void CHartIpClient::DropSession() {
    m_socket.Close();
}

CHartIpClient::Received CHartIpClient::Receive(Clock::time_point deadline, Bytes& answer) {
    answer.resize(kHeaderSize);
    if (ReadExact(m_socket, answer.data(), kHeaderSize, deadline) != IoResult::Ok)
        return Received::Lost;
    const Header header = *DecodeHeader(answer);
    if (header.version != kVersion || header.byteCount < kHeaderSize || header.byteCount > kMaxMessageSize)
        return Received::Broken;
    answer.resize(header.byteCount);
    if (ReadExact(m_socket, answer.data() + kHeaderSize, header.byteCount - kHeaderSize, deadline) !=
        IoResult::Ok)
        return Received::Lost;
    m_lastActivity = Clock::now();
    return Received::Whole;
}

bool CHartIpClient::RoundTrip(MessageId id, std::span<const std::uint8_t> body, Header& header) {
    const std::uint16_t sequence = ++m_sequence;
    const Bytes message = BuildMessage(MessageType::Request, id, 0, sequence, body);
    m_lastActivity = Clock::now();
    Bytes answer;
    if (!WriteAll(m_socket, message) ||
        Receive(Clock::now() + m_settings.answerTimeout, answer) != Received::Whole)
        return false;
    header = *DecodeHeader(answer);
    return header.messageId == static_cast<std::uint8_t>(id) && header.sequence == sequence &&
           header.messageType == static_cast<std::uint8_t>(MessageType::Response);
}

bool CHartIpClient::OpenSession() {
    m_socket = m_connector();
    if (!m_socket.IsOpen())
        return false;
    const Bytes body = SessionInitiateBody(kPrimaryMaster, m_settings.inactivityTimerMs);
    Header header;
    if (!RoundTrip(MessageId::SessionInitiate, body, header) ||
        (header.status != kStatusSuccess && header.status != kStatusSetToNearest)) {
        DropSession();
        return false;
    }
    ++m_sessionsOpened;
    return true;
}

namespace {

// True when the peer has closed or reset a connection that we have not used since.
bool PeerGone(const Socket& socket) {
    pollfd p{socket.Fd(), POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return true;
    std::uint8_t byte = 0;
    // Anything waiting before a request was sent is a stale answer: the stream is out of step.
    return ::recv(socket.Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
}

} // namespace

Exchange CHartIpClient::Transact(const HartFrame& request) {
    std::lock_guard lock(m_mutex);
    Exchange result;
    if (m_socket.IsOpen() && PeerGone(m_socket))
        DropSession();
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
        DropSession();
        return result;
    }
    Bytes answer;
    switch (Receive(Clock::now() + m_settings.answerTimeout, answer)) {
    case Received::Lost:
        DropSession();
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
    if (!m_socket.IsOpen())
        return;
    Header header;
    RoundTrip(MessageId::SessionClose, {}, header);
    DropSession();
}

void CHartIpClient::KeepAliveLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, m_settings.keepAliveInterval);
        if (m_stopping || !m_socket.IsOpen() || Clock::now() - m_lastActivity < m_settings.keepAliveInterval)
            continue;
        Header header;
        if (!RoundTrip(MessageId::KeepAlive, {}, header))
            DropSession();
    }
}

} // namespace hartip
