#include "frame/hartip/HartIpServer.h"

#include <algorithm>
#include <cerrno>
#include <new>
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
    const std::uint32_t asked = ReadU32(body.subspan(1));
    const std::uint32_t granted = std::min(asked, kMaxInactivityMs);
    if (m_limit && !m_limit->TryTake())
        return Send(Answer(h, kStatusAllSessionsInUse), true);
    m_open = true;
    m_inactivityMs = granted;
    return Send(Answer(h, granted == asked ? kStatusSuccess : kStatusSetToNearest,
                       SessionInitiateBody(body[0], granted)));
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

CHartIpServer::CHartIpServer(IFrameHandler& handler, ServerSettings settings, ThreadStarter startThread)
    : m_handler(handler), m_settings(std::move(settings)), m_startThread(std::move(startThread)) {}

CHartIpServer::~CHartIpServer() {
    Stop();
}

std::thread CHartIpServer::StartThread(std::function<void()> work) const {
    if (m_startThread)
        return m_startThread(std::move(work));
    return std::thread(std::move(work));
}

bool CHartIpServer::Start() {
    m_listener = ListenTcp(m_settings.bindAddress, m_settings.port, m_port, kMaxConnections);
    if (!m_listener.IsOpen())
        return false;
    m_stopping = false;
    try {
        m_acceptThread = StartThread([this] { AcceptLoop(); });
    } catch (const std::exception&) {
        m_listener.Close();
        return false;
    }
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
        if (fd >= 0) {
            Serve(Socket(fd));
            continue;
        }
        if (m_stopping)
            return;
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            break;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // The connection waits in the backlog until a descriptor is free again.
            Count(&Stats::refused);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            break;
        default:
            return; // the listener itself is gone
        }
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
    // Past the limit, or without a thread, the connection closes unserved; the server goes on.
    if (m_open.size() < static_cast<std::size_t>(kMaxConnections) && Admit(connection))
        ++m_stats.connections;
    else
        ++m_stats.refused;
    m_statsChanged.notify_all();
}

bool CHartIpServer::Admit(Socket& connection) {
    try {
        m_open.emplace_back();
    } catch (const std::bad_alloc&) {
        return false;
    }
    Connection& c = m_open.back();
    c.socket = std::move(connection);
    if (m_stopping)
        c.socket.Shutdown();
    try {
        c.thread = StartThread([this, &c] { RunConnection(c); });
    } catch (const std::exception&) {
        m_open.pop_back();
        return false;
    }
    return true;
}

namespace {

Clock::time_point After(std::uint32_t ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

} // namespace

void CHartIpServer::RunConnection(Connection& connection) {
    try {
        Converse(connection.socket);
    } catch (const std::exception&) {
        // Whatever this connection ran out of, the others and the server go on.
    }
    connection.socket.Shutdown();
    connection.done = true;
}

void CHartIpServer::Converse(const Socket& socket) {
    CServerSession session(m_handler, &m_sessions);
    Bytes message(kMaxMessageSize);
    while (!m_stopping) {
        const std::uint32_t timer = session.InactivityMs();
        IoResult r =
            ReadExact(socket, message.data(), 1, timer == 0 ? Clock::time_point::max() : After(timer));
        if (r == IoResult::Timeout) {
            Count(&Stats::inactivityDrops);
            break;
        }
        if (r != IoResult::Ok)
            break;
        // A message once begun has to come whole soon, whatever the session's timer.
        const auto rest = After(CServerSession::kMessageCompletionMs);
        if (ReadExact(socket, message.data() + 1, kHeaderSize - 1, rest) != IoResult::Ok)
            break;
        const Header h = *DecodeHeader(message);
        if (auto reject = CServerSession::RejectHeader(h)) {
            WriteAll(socket, reject->answer);
            break;
        }
        if (ReadExact(socket, message.data() + kHeaderSize, h.byteCount - kHeaderSize, rest) != IoResult::Ok)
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
