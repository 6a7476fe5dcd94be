#include "frame/hartip/Socket.h"

#include "frame/hartip/HartIpMessage.h"

#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hartip {

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void Socket::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void Socket::Shutdown() const {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

IoResult ReadExact(const Socket& socket, std::uint8_t* buffer, std::size_t size, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < size) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return IoResult::Timeout;
        pollfd p{socket.Fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return IoResult::Failed;
        }
        if (ready == 0)
            return IoResult::Timeout;
        const ssize_t n = ::recv(socket.Fd(), buffer + done, size - done, 0);
        if (n == 0)
            return IoResult::Closed;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    return IoResult::Ok;
}

bool WriteAll(const Socket& socket, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(socket.Fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SplitHostPort(const std::string& address, std::string& host, std::uint16_t& port) {
    std::string portText;
    if (!address.empty() && address.front() == '[') {
        const auto close = address.find(']');
        if (close == std::string::npos)
            return false;
        host = address.substr(1, close - 1);
        if (close + 1 < address.size()) {
            if (address[close + 1] != ':')
                return false;
            portText = address.substr(close + 2);
        }
    } else {
        const auto colon = address.rfind(':');
        host = address.substr(0, colon);
        if (colon != std::string::npos)
            portText = address.substr(colon + 1);
        if (colon != std::string::npos && portText.empty())
            return false;
    }
    if (host.empty())
        return false;
    if (portText.empty()) {
        port = kDefaultPort;
        return true;
    }
    unsigned long value = 0;
    for (char c : portText) {
        if (c < '0' || c > '9' || value > 65535)
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

namespace {

void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

Socket ConnectTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    ConnectError error = ConnectError::None;
    return ConnectTcp(host, port, timeout, error);
}

Socket ConnectTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                  ConnectError& why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    why = ConnectError::Unresolved;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
        return Socket();
    why = ConnectError::Failed;
    // Of several addresses, a refusal or a time-out at any of them says more than another error.
    auto failed = [&why](int error) {
        if (error == ECONNREFUSED)
            why = ConnectError::Refused;
        else if (why == ConnectError::Failed && (error == ETIMEDOUT || error == 0))
            why = ConnectError::TimedOut;
    };
    Socket result;
    for (addrinfo* a = found; a && !result.IsOpen(); a = a->ai_next) {
        Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!s.IsOpen())
            continue;
        if (::connect(s.Fd(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                failed(errno);
                continue;
            }
            pollfd p{s.Fd(), POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) {
                failed(0);
                continue;
            }
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
                failed(error);
                continue;
            }
        }
        // Reads wait in poll; the descriptor itself blocks so that a send is one whole call.
        const int flags = ::fcntl(s.Fd(), F_GETFL);
        ::fcntl(s.Fd(), F_SETFL, flags & ~O_NONBLOCK);
        NoDelay(s.Fd());
        result = std::move(s);
        why = ConnectError::None;
    }
    ::freeaddrinfo(found);
    return result;
}

Socket ListenTcp(const std::string& host, std::uint16_t port, std::uint16_t& boundPort, int backlog) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0)
        return Socket();
    Socket result;
    for (addrinfo* a = found; a && !result.IsOpen(); a = a->ai_next) {
        Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!s.IsOpen())
            continue;
        int one = 1;
        ::setsockopt(s.Fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(s.Fd(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(s.Fd(), backlog) != 0)
            continue;
        sockaddr_storage bound{};
        socklen_t len = sizeof bound;
        ::getsockname(s.Fd(), reinterpret_cast<sockaddr*>(&bound), &len);
        boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        result = std::move(s);
    }
    ::freeaddrinfo(found);
    return result;
}

std::pair<Socket, Socket> SocketPair() {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return {};
    return {Socket(fds[0]), Socket(fds[1])};
}

} // namespace hartip
