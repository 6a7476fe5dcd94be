// Internal to platform/ui: the file formats of images, read from memory. Files are outside input:
// every size is checked against the bytes there are before anything is allocated or read.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui::detail {

// 0xAARRGGBB pixels, top row first.
struct CImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool hasAlpha = false; // the alpha bytes carry transparency
    // An icon's AND mask: 1 where the image is transparent (empty without one).
    std::vector<uint8_t> mask;
};

// The largest side and pixel count a decoded image may have.
constexpr int kMaxImageSide = 16384;
constexpr size_t kMaxImagePixels = size_t(1) << 26;

// A BMP file (BITMAPFILEHEADER and a DIB of 1, 4, 8, 16, 24 or 32 bits, BI_RGB or BI_BITFIELDS).
// 0, or the error: ERROR_INVALID_DATA for a truncated or lying file, ERROR_NOT_SUPPORTED for
// compressions not read here.
DWORD DecodeBmp(const uint8_t* data, size_t size, CImage& out);
// A PNG file, as BGRA with its alpha.
DWORD DecodePng(const uint8_t* data, size_t size, CImage& out);
// A DIB without the file header (an icon's image): height counts the mask rows too when withMask.
// bitsAt: where the pixels start, 0 for right after the header and palette.
DWORD DecodeDib(const uint8_t* data, size_t size, bool withMask, CImage& out, size_t bitsAt = 0);
// An icon file (.ico): the image nearest in size to wanted (the largest when wanted is 0), DIB or
// PNG inside.
DWORD DecodeIcon(const uint8_t* data, size_t size, int wanted, CImage& out);

} // namespace ui::detail
