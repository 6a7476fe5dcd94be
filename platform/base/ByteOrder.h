// Loads and stores of integers and floats at a byte address in either byte order, and the 24-bit
// packing of the HART value formats. The byte buffers of the upper layers keep their own bounds
// checks and failure texts and leave the byte order to this one codec. Stateless; any thread.
#pragma once

#include "platform/base/Types.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace byteorder {

enum class Order { Little, Big };

constexpr Order kNative = std::endian::native == std::endian::big ? Order::Big : Order::Little;

// The order of a buffer whose flag says "reversed": the opposite of the machine's.
constexpr Order FromReversedFlag(bool reversed) {
    return reversed == (kNative == Order::Little) ? Order::Big : Order::Little;
}

inline void Reverse(BYTE* bytes, size_t count) {
    std::reverse(bytes, bytes + count);
}

// sizeof(T) bytes at bytes, in the given order.
template <class T> T Load(const BYTE* bytes, Order order) {
    static_assert(std::is_arithmetic_v<T>, "integers and floats only");
    BYTE copy[sizeof(T)];
    std::memcpy(copy, bytes, sizeof(T));
    if (order != kNative)
        Reverse(copy, sizeof(T));
    T value;
    std::memcpy(&value, copy, sizeof(T));
    return value;
}

template <class T> void Store(T value, BYTE* bytes, Order order) {
    static_assert(std::is_arithmetic_v<T>, "integers and floats only");
    std::memcpy(bytes, &value, sizeof(T));
    if (order != kNative)
        Reverse(bytes, sizeof(T));
}

// Three bytes: the low 24 bits of value.
inline ULONG LoadUInt24(const BYTE* bytes, Order order) {
    const BYTE* b = bytes;
    return order == Order::Little
               ? static_cast<ULONG>(b[0]) | (static_cast<ULONG>(b[1]) << 8) | (static_cast<ULONG>(b[2]) << 16)
               : static_cast<ULONG>(b[2]) | (static_cast<ULONG>(b[1]) << 8) |
                     (static_cast<ULONG>(b[0]) << 16);
}

inline void StoreUInt24(ULONG value, BYTE* bytes, Order order) {
    const BYTE low = static_cast<BYTE>(value);
    const BYTE middle = static_cast<BYTE>(value >> 8);
    const BYTE high = static_cast<BYTE>(value >> 16);
    bytes[0] = order == Order::Little ? low : high;
    bytes[1] = middle;
    bytes[2] = order == Order::Little ? high : low;
}

// A signed value kept modulo 2^24, and back with its sign.
constexpr ULONG PackInt24(LONG value) {
    return static_cast<ULONG>(value) & 0xFFFFFFu;
}

constexpr LONG UnpackInt24(ULONG packed) {
    packed &= 0xFFFFFFu;
    return packed >= 0x800000u ? static_cast<LONG>(packed) - 0x1000000 : static_cast<LONG>(packed);
}

} // namespace byteorder
