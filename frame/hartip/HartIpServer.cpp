#include "frame/hartip/HartIpServer.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace hartip {

namespace {

// Every answer is a response in our own version, the request's message id and sequence number.
Bytes Answer(const Header& request, std::uint8_t status, std::span<const std::uint8_t> body = {}) {
    return BuildMessage(MessageType::Response, static_cast<MessageId>(request.messageId), status,
                        request.sequence, body);
}

CServerSession::Step Send(Bytes answer, bool close = false) {
    CServerSession::Step step;
    step.answer = std::move(answer);
    step.close = close;
    return step;
}

// What the device answers a request whose check byte it found wrong: the frame still names the
// addressee and command, the check only says that something in it was garbled.
std::optional<HartFrame> GarbledRequestAnswer(std::span<const std::uint8_t> bytes) {
    Bytes repaired(bytes.begin(), bytes.end());
    repaired.back() = CheckByte(std::span(repaired).first(repaired.size() - 1));
    const auto request = DecodeFrame(repaired);
    if (!request || !request->IsRequest())
        return std::nullopt;
    return AnswerTo(*request, kCommunicationError | kLongitudinalParityError, 0);
}

void ApplyLinkFault(LinkFault fault, const Header& request, CServerSession::Step& step) {
    if (fault == LinkFault::DropConnection) {
        step.answer.clear();
        step.close = true;
        return;
    }
    if (fault == LinkFault::Nak) {
        step.answer =
            BuildMessage(MessageType::Nak, MessageId::TokenPassingPdu, kStatusBusy, request.sequence, {});
        return;
    }
    if (step.answer.size() <= kHeaderSize)
        return;
    switch (fault) {
    case LinkFault::WrongCheckByte:
        step.answer.back() ^= 0xFF;
        break;
    case LinkFault::ShortByteCount: {
        // The HART byte count claims one byte less than the frame carries.
        const std::size_t countAt = kHeaderSize + ((step.answer[kHeaderSize] & 0x80) ? 7 : 3);
        if (countAt < step.answer.size())
            --step.answer[countAt];
        break;
    }
    case LinkFault::OversizedByteCount:
        step.answer[6] = 0xFF;
        step.answer[7] = 0xFF;
        break;
    case LinkFault::WrongSequence:
        ++step.answer[5];
        break;
    default:
        break;
    }
}

} // namespace

bool CSessionLimit::TryTake() {
    int inUse = m_inUse.load();
    do {
        if (inUse >= m_max)
            return false;
    } while (!m_inUse.compare_exchange_weak(inUse, inUse + 1));
    return true;
}

void CSessionLimit::Give() {
    --m_inUse;
}

CServerSession::~CServerSession() {
    End();
}

void CServerSession::End() {
    if (m_open && m_limit)
        m_limit->Give();
    m_open = false;
}

std::optional<CServerSession::Step> CServerSession::RejectHeader(const Header& header) {
    if (header.byteCount >= kHeaderSize && header.byteCount <= kMaxMessageSize &&
        header.messageType == static_cast<std::uint8_t>(MessageType::Request))
        return std::nullopt;
    // The stream cannot be trusted past a header like this one.
    return Send(BuildMessage(MessageType::Nak, static_cast<MessageId>(header.messageId),
                             kStatusInvalidSelection, header.sequence, {}),
                true);
}

CServerSession::Step CServerSession::OnMessage(std::span<const std::uint8_t> message) {
    const Header h = *DecodeHeader(message);
    const auto body = message.subspan(kHeaderSize);
    // Our version in the answer tells the client which one to try again with.
    if (h.version != kVersion)
        return Send(Answer(h, kStatusVersionNotSupported));
    switch (static_cast<MessageId>(h.messageId)) {
    case MessageId::SessionInitiate:
        return Initiate(h, body);
    case MessageId::SessionClose:
        End();
        return Send(Answer(h, kStatusSuccess), true);
    case MessageId::KeepAlive:
        return Send(Answer(h, m_open ? kStatusSuccess : kStatusSessionRequired));
    case MessageId::TokenPassingPdu:
        if (!m_open)
            return Send(Answer(h, kStatusSessionRequired));
        return TokenPassing(h, body);
    }
    return Send(Answer(h, kStatusInvalidSelection));
}

CServerSession::Step CServerSession::Initiate(const Header& h, std::span<const std::uint8_t> body) {
    if (m_open)
        return Send(Answer(h, kStatusSessionAlreadyOpen));
    if (body.size() < 5)
        return Send(Answer(h, kStatusTooFewDataBytes));
    if (body[0] != kPrimaryMaster && body[0] != 0)
        return Send(Answer(h, kStatusInvalidSelection));
    if (m_limit && !m_limit->TryTake())
        return Send(Answer(h, kStatusAllSessionsInUse), true);
    m_open = true;
    m_inactivityMs = ReadU32(body.subspan(1));
    return Send(Answer(h, kStatusSuccess, body.first(5)));
}

CServerSession::Step CServerSession::TokenPassing(const Header& h, std::span<const std::uint8_t> body) {
    FrameError error = FrameError::None;
    auto frame = DecodeFrame(body, &error);
    if (!frame && error == FrameError::CheckByte) {
        if (const auto garbled = GarbledRequestAnswer(body))
            return Send(Answer(h, kStatusSuccess, EncodeFrame(*garbled)));
    }
    if (!frame || !frame->IsRequest())
        return Send(Answer(h, kStatusTooFewDataBytes));
    IFrameHandler::Reply reply = m_handler.Handle(*frame);
    Step step;
    step.delay = reply.delay;
    step.linkFault = reply.linkFault;
    if (reply.frame)
        step.answer = Answer(h, kStatusSuccess, EncodeFrame(*reply.frame));
    return step;
}

CHartIpServer::CHartIpServer(IFrameHandler& handler, ServerSettings settings)
    : m_handler(handler), m_settings(std::move(settings)) {}

CHartIpServer::~CHartIpServer() {
    Stop();
}

bool CHartIpServer::Start() {
    m_listener = ListenTcp(m_settings.bindAddress, m_settings.port, m_port);
    if (!m_listener.IsOpen())
        return false;
    m_stopping = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CHartIpServer::Stop() {
    m_stopping = true;
    m_listener.Shutdown();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    m_listener.Close();
    std::list<Connection> open;
    {
        std::lock_guard lock(m_mutex);
        for (Connection& c : m_open)
            c.socket.Shutdown();
        open.swap(m_open);
    }
    for (Connection& c : open)
        if (c.thread.joinable())
            c.thread.join();
}

void CHartIpServer::AcceptLoop() {
    while (!m_stopping) {
        const int fd = ::accept4(m_listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping || (errno != EINTR && errno != ECONNABORTED))
                return;
            continue;
        }
        Serve(Socket(fd));
    }
}

void CHartIpServer::Serve(Socket connection) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (it->done) {
            it->thread.join();
            it = m_open.erase(it);
        } else {
            ++it;
        }
    }
    Connection& c = m_open.emplace_back();
    c.socket = std::move(connection);
    if (m_stopping)
        c.socket.Shutdown();
    ++m_stats.connections;
    m_statsChanged.notify_all();
    c.thread = std::thread([this, &c] { RunConnection(c); });
}

void CHartIpServer::RunConnection(Connection& connection) {
    const Socket& socket = connection.socket;
    CServerSession session(m_handler, &m_sessions);
    Bytes message(kMaxMessageSize);
    while (!m_stopping) {
        const std::uint32_t timer = session.InactivityMs();
        const auto deadline =
            timer == 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timer);
        IoResult r = ReadExact(socket, message.data(), kHeaderSize, deadline);
        if (r == IoResult::Timeout) {
            Count(&Stats::inactivityDrops);
            break;
        }
        if (r != IoResult::Ok)
            break;
        const Header h = *DecodeHeader(message);
        if (auto reject = CServerSession::RejectHeader(h)) {
            WriteAll(socket, reject->answer);
            break;
        }
        r = ReadExact(socket, message.data() + kHeaderSize, h.byteCount - kHeaderSize, deadline);
        if (r != IoResult::Ok)
            break;
        CServerSession::Step step = session.OnMessage(std::span(message).first(h.byteCount));
        if (h.messageId == static_cast<std::uint8_t>(MessageId::KeepAlive))
            Count(&Stats::keepAlives);
        if (step.delay.count() > 0) {
            // A slow device; the client may well have given up and gone meanwhile.
            pollfd p{socket.Fd(), POLLRDHUP, 0};
            ::poll(&p, 1, static_cast<int>(step.delay.count()));
        }
        if (step.linkFault)
            ApplyLinkFault(*step.linkFault, h, step);
        if (!step.answer.empty() && !WriteAll(socket, step.answer))
            break;
        if (step.close)
            break;
    }
    socket.Shutdown();
    connection.done = true;
}

void CHartIpServer::Count(int Stats::*counter) {
    std::lock_guard lock(m_mutex);
    ++(m_stats.*counter);
    m_statsChanged.notify_all();
}

CHartIpServer::Stats CHartIpServer::GetStats() const {
    std::lock_guard lock(m_mutex);
    return m_stats;
}

bool CHartIpServer::WaitForStats(const std::function<bool(const Stats&)>& done,
                                 std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_statsChanged.wait_for(lock, timeout, [&] { return done(m_stats); });
}

} // namespace hartip
