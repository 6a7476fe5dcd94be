// Stream sockets for HART-IP: an owning descriptor, reads with deadlines, whole-message writes.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace hartip {

using Clock = std::chrono::steady_clock;

// Owns one socket descriptor; closes it on destruction.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    Socket(Socket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { Close(); }

    int Fd() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close();
    // Wakes a thread blocked on this socket without closing the descriptor under it.
    void Shutdown() const;

private:
    int m_fd = -1;
};

enum class IoResult { Ok, Timeout, Closed, Failed };

// Reads exactly size bytes unless the deadline passes or the peer closes first.
IoResult ReadExact(const Socket& socket, std::uint8_t* buffer, std::size_t size, Clock::time_point deadline);
// One send call for the whole message (a short send is finished, never split on purpose).
bool WriteAll(const Socket& socket, std::span<const std::uint8_t> bytes);

// Why a connect gave no socket: nobody listens there, no answer within the time-out, the host name
// is unknown, or another error.
enum class ConnectError { None, Refused, TimedOut, Unresolved, Failed };
// ConnectTcp below, with the reason when it fails.
Socket ConnectTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                  ConnectError& error);

// "host:port" (IPv4 name or address; "[v6]:port" for IPv6). No port: the HART-IP default.
bool SplitHostPort(const std::string& address, std::string& host, std::uint16_t& port);
Socket ConnectTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
// Listening socket on host:port; port 0 picks a free one, reported through boundPort. Connects past the
// backlog wait for the peer's retry (a second or more).
Socket ListenTcp(const std::string& host, std::uint16_t port, std::uint16_t& boundPort, int backlog = 8);
// A connected pair within the process: the in-process transport of unit tests.
std::pair<Socket, Socket> SocketPair();

} // namespace hartip
