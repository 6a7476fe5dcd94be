#include "frame/hartip/HartIpMessage.h"

namespace hartip {

std::optional<Header> DecodeHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    Header h;
    h.version = bytes[0];
    h.messageType = bytes[1];
    h.messageId = bytes[2];
    h.status = bytes[3];
    h.sequence = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    h.byteCount = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    return h;
}

void EncodeHeader(const Header& h, std::uint8_t* out) {
    out[0] = h.version;
    out[1] = h.messageType;
    out[2] = h.messageId;
    out[3] = h.status;
    out[4] = static_cast<std::uint8_t>(h.sequence >> 8);
    out[5] = static_cast<std::uint8_t>(h.sequence);
    out[6] = static_cast<std::uint8_t>(h.byteCount >> 8);
    out[7] = static_cast<std::uint8_t>(h.byteCount);
}

Bytes BuildMessage(MessageType type, MessageId id, std::uint8_t status, std::uint16_t sequence,
                   std::span<const std::uint8_t> body) {
    Bytes out(kHeaderSize + body.size());
    Header h{kVersion, static_cast<std::uint8_t>(type),       static_cast<std::uint8_t>(id), status,
             sequence, static_cast<std::uint16_t>(out.size())};
    EncodeHeader(h, out.data());
    std::copy(body.begin(), body.end(), out.begin() + kHeaderSize);
    return out;
}

Bytes SessionInitiateBody(std::uint8_t masterType, std::uint32_t timer) {
    return {masterType, static_cast<std::uint8_t>(timer >> 24), static_cast<std::uint8_t>(timer >> 16),
            static_cast<std::uint8_t>(timer >> 8), static_cast<std::uint8_t>(timer)};
}

std::uint32_t ReadU32(std::span<const std::uint8_t> b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

} // namespace hartip
