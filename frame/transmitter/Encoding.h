// The transmitter's own value encodings: everything travels most significant byte first.
#pragma once

#include "frame/hartip/HartFrame.h"

#include <cstdint>
#include <string>

namespace transmitter {

using hartip::Bytes;

// IEEE 754 single precision, big-endian.
Bytes EncodeFloat(float value);
float DecodeFloat(const Bytes& bytes);
// 24-bit unsigned integer, big-endian; values above 0xFFFFFF are cut to their low 24 bits.
Bytes EncodeU24(std::uint32_t value);
std::uint32_t DecodeU24(const Bytes& bytes);
// Packed ASCII: four 6-bit characters in three bytes; the text is upper-cased, padded with spaces
// or cut to chars characters (a multiple of four). Characters outside 0x20..0x5F become '?'.
Bytes EncodePackedAscii(const std::string& text, std::size_t chars);
std::string DecodePackedAscii(const Bytes& bytes);
// Day, month, year - 1900.
Bytes EncodeDate(int day, int month, int year);
// Plain ASCII padded with spaces or cut to size.
Bytes EncodeAscii(const std::string& text, std::size_t size);

} // namespace transmitter
