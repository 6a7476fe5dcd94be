#include "platform/ui/ImageCodec.h"

#include "platform/win32/Error.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ui::detail {

namespace {

constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiBitfields = 3;
constexpr DWORD kBiAlphaBitfields = 6;

// Little-endian reads within the bytes there are.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Has(size_t offset, size_t count) const { return offset <= m_size && count <= m_size - offset; }
    uint16_t U16(size_t at) const { return uint16_t(m_data[at] | (m_data[at + 1] << 8)); }
    uint32_t U32(size_t at) const {
        return uint32_t(m_data[at]) | (uint32_t(m_data[at + 1]) << 8) | (uint32_t(m_data[at + 2]) << 16) |
               (uint32_t(m_data[at + 3]) << 24);
    }
    int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
    const uint8_t* At(size_t at) const { return m_data + at; }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// The value of a bit-field mask, scaled to 8 bits.
uint8_t Channel(uint32_t value, uint32_t mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    uint32_t max = mask >> shift;
    uint32_t v = (value & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
}

bool SizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           size_t(width) * size_t(height) <= kMaxImagePixels;
}

DWORD Invalid() {
    return ERROR_INVALID_DATA;
}

} // namespace

DWORD DecodeDib(const uint8_t* data, size_t size, bool withMask, CImage& out, size_t bitsAt) {
    CReader r(data, size);
    if (!r.Has(0, 12))
        return Invalid();
    uint32_t headerSize = r.U32(0);
    int64_t width = 0, height = 0;
    uint16_t bits = 0;
    uint32_t compression = kBiRgb, colorsUsed = 0;
    size_t paletteEntry = 4;
    if (headerSize == 12) { // BITMAPCOREHEADER
        width = r.U16(4);
        height = int16_t(r.U16(6));
        bits = r.U16(10);
        paletteEntry = 3;
    } else if (headerSize >= 40 && r.Has(0, headerSize)) {
        width = r.I32(4);
        height = r.I32(8);
        bits = r.U16(14);
        compression = r.U32(16);
        colorsUsed = r.U32(32);
    } else {
        return Invalid();
    }
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (withMask) {
        if (height % 2)
            return Invalid();
        height /= 2;
    }
    if (!SizeAllowed(width, height))
        return Invalid();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Invalid();
    if (compression != kBiRgb && compression != kBiBitfields && compression != kBiAlphaBitfields)
        return ERROR_NOT_SUPPORTED;
    if (compression != kBiRgb && bits != 16 && bits != 32)
        return Invalid();

    size_t offset = headerSize;
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    if (bits == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (compression != kBiRgb) {
        // The masks follow a plain BITMAPINFOHEADER, or are part of a longer one.
        size_t count = compression == kBiAlphaBitfields ? 4 : 3;
        size_t at = headerSize == 40 ? offset : 40;
        if (!r.Has(at, count * 4))
            return Invalid();
        for (size_t i = 0; i < count; ++i)
            masks[i] = r.U32(at + i * 4);
        if (headerSize == 40)
            offset += count * 4;
        if (headerSize >= 56)
            masks[3] = r.U32(52);
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        size_t entries = colorsUsed ? colorsUsed : (size_t(1) << bits);
        if (entries > (size_t(1) << bits) || !r.Has(offset, entries * paletteEntry))
            return Invalid();
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t* p = r.At(offset + i * paletteEntry);
            palette.push_back(0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
        }
        offset += entries * paletteEntry;
    }
    if (bitsAt) {
        if (bitsAt < offset)
            return Invalid(); // pixels inside the header or palette
        offset = bitsAt;
    }
    size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    size_t maskStride = ((size_t(width) + 31) / 32) * 4;
    if (!r.Has(offset, stride * size_t(height)))
        return Invalid();
    size_t maskOffset = offset + stride * size_t(height);
    bool maskThere = withMask && r.Has(maskOffset, maskStride * size_t(height));

    out = CImage{};
    out.width = int(width);
    out.height = int(height);
    out.pixels.resize(size_t(width) * size_t(height));
    bool anyAlpha = false;
    for (int64_t y = 0; y < height; ++y) {
        int64_t row = topDown ? y : height - 1 - y;
        const uint8_t* in = r.At(offset + stride * size_t(row));
        uint32_t* dst = out.pixels.data() + size_t(y) * size_t(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t p = 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                size_t bit = size_t(x) * bits;
                uint32_t index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                p = index < palette.size() ? palette[index] : 0xFF000000u;
                break;
            }
            case 16: {
                uint32_t v = uint32_t(in[x * 2] | (in[x * 2 + 1] << 8));
                p = 0xFF000000u | (uint32_t(Channel(v, masks[0])) << 16) |
                    (uint32_t(Channel(v, masks[1])) << 8) | Channel(v, masks[2]);
                break;
            }
            case 24:
                p = 0xFF000000u | (uint32_t(in[x * 3 + 2]) << 16) | (uint32_t(in[x * 3 + 1]) << 8) |
                    in[x * 3];
                break;
            default: {
                uint32_t v = uint32_t(in[x * 4]) | (uint32_t(in[x * 4 + 1]) << 8) |
                             (uint32_t(in[x * 4 + 2]) << 16) | (uint32_t(in[x * 4 + 3]) << 24);
                uint32_t a = compression == kBiRgb ? (v >> 24) : masks[3] ? Channel(v, masks[3]) : 0xFF;
                anyAlpha = anyAlpha || (a != 0);
                p = (a << 24) | (uint32_t(Channel(v, masks[0])) << 16) |
                    (uint32_t(Channel(v, masks[1])) << 8) | Channel(v, masks[2]);
                if (compression == kBiRgb)
                    p = v;
                break;
            }
            }
            dst[x] = p;
        }
    }
    // 32-bit pixels whose alpha bytes are all 0 carry no alpha.
    if (bits == 32) {
        out.hasAlpha = anyAlpha;
        if (!anyAlpha)
            for (auto& p : out.pixels)
                p |= 0xFF000000u;
    }
    if (maskThere) {
        out.mask.resize(size_t(width) * size_t(height));
        for (int64_t y = 0; y < height; ++y) {
            int64_t row = topDown ? y : height - 1 - y;
            const uint8_t* in = r.At(maskOffset + maskStride * size_t(row));
            for (int64_t x = 0; x < width; ++x)
                out.mask[size_t(y) * size_t(width) + size_t(x)] = (in[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return 0;
}

DWORD DecodeBmp(const uint8_t* data, size_t size, CImage& out) {
    CReader r(data, size);
    if (!r.Has(0, 14) || data[0] != 'B' || data[1] != 'M')
        return Invalid();
    uint32_t bitsOffset = r.U32(10);
    if (bitsOffset < 14 + 12 || bitsOffset > size)
        return Invalid();
    return DecodeDib(data + 14, size - 14, false, out, bitsOffset - 14);
}

DWORD DecodePng(const uint8_t* data, size_t size, CImage& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return Invalid();
    if (!SizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return Invalid();
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return Invalid();
    }
    out = CImage{};
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels = std::move(pixels);
    out.hasAlpha = true;
    return 0;
}

DWORD DecodeIcon(const uint8_t* data, size_t size, int wanted, CImage& out) {
    CReader r(data, size);
    if (!r.Has(0, 6) || r.U16(0) != 0 || (r.U16(2) != 1 && r.U16(2) != 2))
        return Invalid();
    size_t count = r.U16(4);
    if (count == 0 || !r.Has(6, count * 16))
        return Invalid();
    // The entry nearest in size: exact, else the smallest larger, else the largest.
    size_t best = count;
    int bestSide = 0;
    for (size_t i = 0; i < count; ++i) {
        int side = r.At(6 + i * 16)[0] ? r.At(6 + i * 16)[0] : 256;
        auto score = [&](int s) {
            if (!wanted)
                return s;
            return s == wanted ? 1 << 20 : s > wanted ? (1 << 19) - s : s;
        };
        if (best == count || score(side) > score(bestSide)) {
            best = i;
            bestSide = side;
        }
    }
    size_t entry = 6 + best * 16;
    uint32_t length = r.U32(entry + 8);
    uint32_t offset = r.U32(entry + 12);
    if (!r.Has(offset, length) || length < 8)
        return Invalid();
    const uint8_t* image = r.At(offset);
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(image, kPng, 8) == 0)
        return DecodePng(image, length, out);
    return DecodeDib(image, length, true, out, 0);
}

} // namespace ui::detail
