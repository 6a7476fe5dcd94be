// Internal to platform/ui, and the packing tool's: the resource container of our own.
//
// Layout (little-endian): the magic "DTMRES01", the entry count (u32), the entries (type u16, 0 u16,
// id u32, offset u32, length u32; offsets from the magic), then the data. A container may sit
// inside a larger file (a library that has its resources compiled in): it is found by its magic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ui::detail {

constexpr std::string_view kResourceMagic{"DTMRES01", 8};
constexpr size_t kResourceEntrySize = 16;
constexpr uint32_t kMaxResourceEntries = 65536;

struct CResourceEntry {
    uint16_t type;
    uint32_t id;
    const uint8_t* data;
    size_t length;
};

// The entries of a container that starts at data; false when it is truncated or lies.
bool ParseResourceContainer(const uint8_t* data, size_t size, std::vector<CResourceEntry>& entries);
// The first valid container anywhere in the bytes.
bool FindResourceContainer(const uint8_t* data, size_t size, std::vector<CResourceEntry>& entries);
// A container of the entries (their data copied after the table).
std::vector<uint8_t> PackResourceContainer(const std::vector<CResourceEntry>& entries);

} // namespace ui::detail
