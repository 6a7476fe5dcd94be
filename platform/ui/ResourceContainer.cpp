#include "platform/ui/ResourceContainer.h"

#include <algorithm>
#include <cstring>

namespace ui::detail {

namespace {
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
} // namespace

bool ParseResourceContainer(const uint8_t* data, size_t size, std::vector<CResourceEntry>& entries) {
    entries.clear();
    size_t header = kResourceMagic.size() + 4;
    if (size < header || std::memcmp(data, kResourceMagic.data(), kResourceMagic.size()) != 0)
        return false;
    uint32_t count = U32(data + kResourceMagic.size());
    if (count > kMaxResourceEntries || (size - header) / kResourceEntrySize < count)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + header + size_t(i) * kResourceEntrySize;
        uint32_t offset = U32(e + 8), length = U32(e + 12);
        if (offset > size || length > size - offset) {
            entries.clear();
            return false;
        }
        entries.push_back(CResourceEntry{uint16_t(e[0] | (e[1] << 8)), U32(e + 4), data + offset, length});
    }
    return true;
}

bool FindResourceContainer(const uint8_t* data, size_t size, std::vector<CResourceEntry>& entries) {
    const uint8_t* end = data + size;
    for (const uint8_t* at = data; at < end;) {
        at = std::search(at, end, kResourceMagic.begin(), kResourceMagic.end());
        if (at == end)
            break;
        if (ParseResourceContainer(at, size_t(end - at), entries))
            return true;
        ++at;
    }
    entries.clear();
    return false;
}

std::vector<uint8_t> PackResourceContainer(const std::vector<CResourceEntry>& entries) {
    std::vector<uint8_t> out(kResourceMagic.begin(), kResourceMagic.end());
    Put(out, uint32_t(entries.size()), 4);
    size_t offset = out.size() + entries.size() * kResourceEntrySize;
    for (const auto& e : entries) {
        Put(out, e.type, 2);
        Put(out, 0, 2);
        Put(out, e.id, 4);
        Put(out, uint32_t(offset), 4);
        Put(out, uint32_t(e.length), 4);
        offset += e.length;
    }
    for (const auto& e : entries)
        out.insert(out.end(), e.data, e.data + e.length);
    return out;
}

} // namespace ui::detail
