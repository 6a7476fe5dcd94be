// HART frames as they travel inside a token-passing PDU: no preambles, one delimiter, a short
// (polling) or long (unique) address, command, byte count, data and a check byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace hartip {

constexpr std::uint8_t kDelimiterShortRequest = 0x02;
constexpr std::uint8_t kDelimiterLongRequest = 0x82;
constexpr std::uint8_t kDelimiterShortResponse = 0x06;
constexpr std::uint8_t kDelimiterLongResponse = 0x86;
constexpr std::uint8_t kPrimaryMasterBit = 0x80;
constexpr std::uint8_t kBurstBit = 0x40;
// First answer byte of a device that received the request garbled: the communication-error flag
// and the failing check, here the check byte (longitudinal parity).
constexpr std::uint8_t kCommunicationError = 0x80;
constexpr std::uint8_t kLongitudinalParityError = 0x08;
// Largest frame: long delimiter, five address bytes, command, count, 255 data bytes, check byte.
constexpr std::size_t kMaxFrameSize = 1 + 5 + 1 + 1 + 255 + 1;

using Bytes = std::vector<std::uint8_t>;
using UniqueAddress = std::array<std::uint8_t, 5>;

struct HartFrame {
    std::uint8_t delimiter = kDelimiterShortRequest;
    Bytes address; // one byte (short frame) or five (long frame), master and burst bits included
    std::uint8_t command = 0;
    // For an answer the first two bytes are the response code and the device status.
    Bytes data;

    bool IsLong() const { return (delimiter & 0x80) != 0; }
    bool IsRequest() const { return (delimiter & 0x07) == 0x02; }
    bool IsResponse() const { return (delimiter & 0x07) == 0x06; }
    bool operator==(const HartFrame&) const = default;
};

enum class FrameError { None, TooShort, Delimiter, ByteCount, CheckByte };

// XOR of every byte.
std::uint8_t CheckByte(std::span<const std::uint8_t> bytes);

// Writes the frame with its byte count and check byte; data longer than 255 bytes is cut.
Bytes EncodeFrame(const HartFrame& frame);

// Takes apart exactly one whole frame: the byte count must match what follows and the check byte
// must be right. Delimiters other than the four above (expansion bytes, other frame types) fail.
std::optional<HartFrame> DecodeFrame(std::span<const std::uint8_t> bytes, FrameError* error = nullptr);

// Command-0 request to a polling address from the primary master.
HartFrame PollingRequest(std::uint8_t pollingAddress, std::uint8_t command, Bytes data = {});
// Long-frame request from the primary master to the device with this unique address.
HartFrame LongRequest(const UniqueAddress& address, std::uint8_t command, Bytes data = {});
// The answer to a request: same address form and address, same command; response code and device
// status go ahead of the data.
HartFrame AnswerTo(const HartFrame& request, std::uint8_t responseCode, std::uint8_t deviceStatus,
                   const Bytes& data = {});

// The unique address from a command-0 (or command-11) answer's data field: manufacturer id in the
// low six bits of the first byte, device type, then the three device-id bytes. Master bit clear.
std::optional<UniqueAddress> UniqueAddressFromIdentity(std::span<const std::uint8_t> identity);

} // namespace hartip
