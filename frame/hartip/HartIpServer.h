// HART-IP server: answers token-passing PDUs through a frame handler (the simulated transmitter),
// one thread per connection up to a fixed limit, sessions dropped when silent past their inactivity
// timer.
#pragma once

#include "frame/hartip/HartFrame.h"
#include "frame/hartip/HartIpMessage.h"
#include "frame/hartip/Socket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace hartip {

// Faults of the link itself, applied by the server to the answer of one token-passing PDU.
enum class LinkFault {
    WrongCheckByte,
    ShortByteCount,
    OversizedByteCount,
    WrongSequence,
    DropConnection,
    Nak
};

// What a device does with one request frame. Called on a connection thread, one call at a time
// per connection; several connections may call at once.
class IFrameHandler {
public:
    struct Reply {
        std::optional<HartFrame> frame; // none: the device stays silent
        std::chrono::milliseconds delay{0};
        std::optional<LinkFault> linkFault;
    };
    virtual ~IFrameHandler() = default;
    virtual Reply Handle(const HartFrame& request) = 0;
};

// Sessions open on one server against a fixed limit. Any thread.
class CSessionLimit {
public:
    explicit CSessionLimit(int max) : m_max(max) {}
    // False when all sessions are in use.
    bool TryTake();
    void Give();
    int InUse() const { return m_inUse; }

private:
    const int m_max;
    std::atomic<int> m_inUse{0};
};

// One connection's protocol state, free of sockets so that it can be driven by any byte source.
class CServerSession {
public:
    struct Step {
        Bytes answer; // empty: nothing to send
        bool close = false;
        std::chrono::milliseconds delay{0};
        std::optional<LinkFault> linkFault;
    };
    // The wait for a session initiate on a new connection.
    static constexpr std::uint32_t kDefaultInactivityMs = 30000;
    // Longest inactivity timer granted: a client that vanished holds its session no longer.
    static constexpr std::uint32_t kMaxInactivityMs = 600000;
    // Once a message has begun, the rest of it must come within this.
    static constexpr std::uint32_t kMessageCompletionMs = 2000;

    // limit: the server's sessions; none, no limit beyond this one session.
    explicit CServerSession(IFrameHandler& handler, CSessionLimit* limit = nullptr)
        : m_handler(handler), m_limit(limit) {}
    ~CServerSession();
    CServerSession(const CServerSession&) = delete;
    CServerSession& operator=(const CServerSession&) = delete;

    // A header that cannot start a message of this protocol; the answer to it, then close.
    static std::optional<Step> RejectHeader(const Header& header);
    // One whole message whose header passed RejectHeader.
    Step OnMessage(std::span<const std::uint8_t> message);

    bool IsOpen() const { return m_open; }
    // The granted timer once a session is open; 0: none (TCP only).
    std::uint32_t InactivityMs() const { return m_inactivityMs; }

private:
    Step Initiate(const Header& header, std::span<const std::uint8_t> body);
    Step TokenPassing(const Header& header, std::span<const std::uint8_t> body);
    void End();

    IFrameHandler& m_handler;
    CSessionLimit* m_limit;
    bool m_open = false;
    std::uint32_t m_inactivityMs = kDefaultInactivityMs;
};

// Starts a connection's work on a thread of its own; may throw like std::thread does.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

struct ServerSettings {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = kDefaultPort; // 0: any free port
};

class CHartIpServer {
public:
    // startThread: none, std::thread.
    CHartIpServer(IFrameHandler& handler, ServerSettings settings = {}, ThreadStarter startThread = {});
    ~CHartIpServer();
    CHartIpServer(const CHartIpServer&) = delete;
    CHartIpServer& operator=(const CHartIpServer&) = delete;

    static constexpr int kMaxSessions = 8;
    // Connections served at once: the sessions and room to tell as many more that all are in use.
    static constexpr int kMaxConnections = 2 * kMaxSessions;

    // False when nothing listens, or the accept thread cannot start.
    bool Start();
    void Stop();
    std::uint16_t Port() const { return m_port; }
    // Serves an already-connected socket (the in-process transport) on a thread of its own; closes it
    // unserved past kMaxConnections or when no thread can be had.
    void Serve(Socket connection);

    struct Stats {
        int connections = 0;
        int inactivityDrops = 0; // sessions ended because they stayed silent past their timer
        int keepAlives = 0;
        // Connections closed unserved (past kMaxConnections, or no thread for them), and accepts put off
        // for want of a descriptor.
        int refused = 0;
    };
    Stats GetStats() const;
    // Waits until the counts satisfy done, or the time-out passes; the final check's result.
    bool WaitForStats(const std::function<bool(const Stats&)>& done, std::chrono::milliseconds timeout) const;

private:
    struct Connection {
        Socket socket;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void AcceptLoop();
    bool Admit(Socket& connection); // under m_mutex
    void RunConnection(Connection& connection);
    void Converse(const Socket& socket);
    void Count(int Stats::*counter);
    std::thread StartThread(std::function<void()> work) const;

    IFrameHandler& m_handler;
    ServerSettings m_settings;
    ThreadStarter m_startThread;
    Socket m_listener;
    std::uint16_t m_port = 0;
    std::thread m_acceptThread;
    std::atomic<bool> m_stopping{false};
    CSessionLimit m_sessions{kMaxSessions};
    mutable std::mutex m_mutex; // guards the connection list and the counts
    std::list<Connection> m_open;
    Stats m_stats; // under m_mutex
    mutable std::condition_variable m_statsChanged;
};

} // namespace hartip
