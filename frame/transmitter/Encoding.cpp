#include "frame/transmitter/Encoding.h"

#include <bit>
#include <cctype>

namespace transmitter {

Bytes EncodeFloat(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

float DecodeFloat(const Bytes& b) {
    if (b.size() < 4)
        return 0.0f;
    const std::uint32_t bits =
        (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    return std::bit_cast<float>(bits);
}

Bytes EncodeU24(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

std::uint32_t DecodeU24(const Bytes& b) {
    if (b.size() < 3)
        return 0;
    return (std::uint32_t(b[0]) << 16) | (std::uint32_t(b[1]) << 8) | b[2];
}

Bytes EncodePackedAscii(const std::string& text, std::size_t chars) {
    chars = chars / 4 * 4;
    Bytes out;
    out.reserve(chars / 4 * 3);
    for (std::size_t i = 0; i < chars; i += 4) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            unsigned char c = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : ' ';
            c = static_cast<unsigned char>(std::toupper(c));
            if (c < 0x20 || c > 0x5F)
                c = '?';
            group = (group << 6) | (c & 0x3F);
        }
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        out.push_back(static_cast<std::uint8_t>(group >> 8));
        out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

std::string DecodePackedAscii(const Bytes& bytes) {
    std::string text;
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group =
            (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            const unsigned v = (group >> shift) & 0x3F;
            text.push_back(static_cast<char>(v < 0x20 ? v + 0x40 : v));
        }
    }
    return text;
}

Bytes EncodeDate(int day, int month, int year) {
    return {static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
            static_cast<std::uint8_t>(year - 1900)};
}

Bytes EncodeAscii(const std::string& text, std::size_t size) {
    Bytes out(size, ' ');
    for (std::size_t i = 0; i < size && i < text.size(); ++i)
        out[i] = static_cast<std::uint8_t>(text[i]);
    return out;
}

} // namespace transmitter
