// HART-IP version 1 messages: the 8-byte big-endian header and the bodies this frame uses.
#pragma once

#include "frame/hartip/HartFrame.h"

#include <cstdint>
#include <optional>
#include <span>

namespace hartip {

constexpr std::uint16_t kDefaultPort = 5094;
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = 8;
// Largest message either side sends or takes: a header and one whole HART frame.
constexpr std::size_t kMaxMessageSize = kHeaderSize + kMaxFrameSize;

enum class MessageType : std::uint8_t { Request = 0, Response = 1, Publish = 2, Error = 3, Nak = 15 };
enum class MessageId : std::uint8_t {
    SessionInitiate = 0,
    SessionClose = 1,
    KeepAlive = 2,
    TokenPassingPdu = 3
};

// Header status values this server answers with.
constexpr std::uint8_t kStatusSuccess = 0;
constexpr std::uint8_t kStatusInvalidSelection = 2;
constexpr std::uint8_t kStatusTooFewDataBytes = 5;
constexpr std::uint8_t kStatusSetToNearest = 8;
constexpr std::uint8_t kStatusVersionNotSupported = 14;
constexpr std::uint8_t kStatusAllSessionsInUse = 15;   // session initiate
constexpr std::uint8_t kStatusSessionRequired = 16;
constexpr std::uint8_t kStatusBusy = 32;

constexpr std::uint8_t kPrimaryMaster = 1;

struct Header {
    std::uint8_t version = kVersion;
    std::uint8_t messageType = 0;
    std::uint8_t messageId = 0;
    std::uint8_t status = 0;
    std::uint16_t sequence = 0;
    std::uint16_t byteCount = kHeaderSize; // the whole message, header included
    bool operator==(const Header&) const = default;
};

// Reads the first eight bytes; nothing is checked beyond their presence.
std::optional<Header> DecodeHeader(std::span<const std::uint8_t> bytes);
void EncodeHeader(const Header& header, std::uint8_t* out);

// Header and body in one buffer, the byte count set from the body.
Bytes BuildMessage(MessageType type, MessageId id, std::uint8_t status, std::uint16_t sequence,
                   std::span<const std::uint8_t> body);

// Session initiate body: master type and the inactivity close timer in milliseconds.
Bytes SessionInitiateBody(std::uint8_t masterType, std::uint32_t inactivityTimerMs);

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes);

} // namespace hartip
