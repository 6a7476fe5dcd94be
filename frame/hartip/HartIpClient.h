// HART-IP client of the parent channel: one session to one server, opened on first use, kept
// with keep-alive while idle, reopened after any broken or lost exchange. One thread of the
// process sends the keep-alives of every client.
#pragma once

#include "frame/hartip/HartFrame.h"
#include "frame/hartip/HartIpMessage.h"
#include "frame/hartip/Socket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace hartip {

struct ClientSettings {
    std::string server = "127.0.0.1:5094"; // host:port of a HART-IP device or gateway
    std::chrono::milliseconds answerTimeout{3000};
    std::chrono::milliseconds connectTimeout{3000};
    std::uint32_t inactivityTimerMs = 30000; // asked of the server in session initiate
    // Idle this long, the session is kept with a keep-alive; at most half the timer the server grants.
    std::chrono::milliseconds keepAliveInterval{10000};
    // How long a session close waits for its answer.
    std::chrono::milliseconds closeTimeout{1000};
};

// How the last attempt to open a session went.
enum class SessionStart {
    Opened,
    Refused,     // nobody accepts connections there
    Unreachable, // no connection within the connect time-out (or no such host)
    NoAnswer,    // connected, but the session initiate had no answer in time
    Busy,        // the server has no session free
    Rejected,    // the server answered the initiate with another error status
};

struct SessionOpening {
    SessionStart start = SessionStart::Opened;
    std::uint8_t status = 0;                   // the initiate's answer status, when one came
    std::chrono::milliseconds grantedTimer{0}; // the inactivity timer the server granted (0: none)
};

enum class Outcome {
    Answered,     // a well-formed answer to this request
    NoConnection, // no server, or it refused the session
    Timeout,      // no answer in time, or the connection went away before one came
    BrokenAnswer, // an answer failed its checks; its content was not used
    Refused,      // the server answered with an error or NAK
};

struct Exchange {
    Outcome outcome = Outcome::NoConnection;
    std::uint8_t responseCode = 0;
    std::uint8_t deviceStatus = 0;
    Bytes data; // the answer's data after response code and device status
};

// Checks one whole answer message against its request; fills result on success.
Outcome CheckAnswer(const HartFrame& request, std::uint16_t sequence, std::span<const std::uint8_t> message,
                    Exchange& result);

class CKeepAliveTimer;

// Thread-safe: exchanges are serialised; the keep-alive runs on the process's keep-alive thread.
class CHartIpClient {
public:
    // Opens a connected stream; the default dials settings.server over TCP.
    using Connector = std::function<Socket()>;

    explicit CHartIpClient(ClientSettings settings, Connector connector = {});
    ~CHartIpClient();
    CHartIpClient(const CHartIpClient&) = delete;
    CHartIpClient& operator=(const CHartIpClient&) = delete;

    Exchange Transact(const HartFrame& request);
    // Opens the session unless one is open (Transact does so too); how it went.
    SessionOpening Open();
    // How the last attempt to open a session went.
    SessionOpening LastOpening() const;
    // Ends the session politely; the next exchange opens a new one.
    void Close();
    bool HasSession() const;
    int SessionsOpened() const;

private:
    bool OpenSession(); // under m_mutex
    // Ends the session: with Session Close unless the peer is gone. Under m_mutex.
    void DropSession(bool peerGone = false);
    enum class Received { Whole, Lost, Closed, Broken };
    Received Receive(Clock::time_point deadline, Bytes& answer); // under m_mutex
    // A session-control request and its answer; true for a matching Response. Other messages
    // before the answer (a late one to an earlier request) are passed over. Under m_mutex.
    bool RoundTrip(MessageId id, std::span<const std::uint8_t> body, Header& header, Bytes* answer = nullptr,
                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    friend class CKeepAliveTimer;
    // The time the next keep-alive is due, 0 without a session; read by the keep-alive thread.
    Clock::rep KeepAliveDue() const { return m_keepAliveDue.load(); }
    // Sends the keep-alive when it is due. From the keep-alive thread.
    void KeepAlive();
    // Publishes the keep-alive's due time of the session as it is now. Under m_mutex.
    void PublishDue();

    ClientSettings m_settings;
    Connector m_connector;
    mutable std::mutex m_mutex; // guards everything below but the due time and the timer
    Socket m_socket;
    std::uint16_t m_sequence = 0;
    Clock::time_point m_lastActivity;
    std::chrono::milliseconds m_keepAliveInterval; // of the session open
    SessionOpening m_lastOpening;
    ConnectError m_connectError = ConnectError::None; // of the default connector's last dial
    int m_sessionsOpened = 0;
    std::atomic<Clock::rep> m_keepAliveDue{0};
    std::shared_ptr<CKeepAliveTimer> m_timer;
};

} // namespace hartip
