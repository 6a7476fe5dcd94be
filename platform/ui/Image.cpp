#include "platform/ui/Image.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>

using namespace ui::detail;

namespace {

constexpr size_t kMaxImageFile = size_t(64) << 20;

// A nearest-pixel copy when growing, an average of what falls under each pixel when shrinking.
CImage Resample(const CImage& in, int width, int height) {
    if (width == in.width && height == in.height)
        return in;
    CImage out;
    out.width = width;
    out.height = height;
    out.hasAlpha = in.hasAlpha;
    out.pixels.resize(size_t(width) * height);
    if (!in.mask.empty())
        out.mask.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        int y0 = int(int64_t(y) * in.height / height),
            y1 = std::max(y0 + 1, int(int64_t(y + 1) * in.height / height));
        for (int x = 0; x < width; ++x) {
            int x0 = int(int64_t(x) * in.width / width),
                x1 = std::max(x0 + 1, int(int64_t(x + 1) * in.width / width));
            uint64_t sum[4] = {};
            uint64_t n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (in.pixels[size_t(sy) * in.width + sx] >> (8 * c)) & 0xFF;
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= uint32_t((sum[c] + n / 2) / n) << (8 * c);
            out.pixels[size_t(y) * width + x] = p;
            if (!in.mask.empty())
                out.mask[size_t(y) * width + x] = in.mask[size_t(y0) * in.width + x0];
        }
    }
    return out;
}

// Alpha decides for an alpha icon, else the mask.
bool Transparent(const CIconObject& icon, size_t i) {
    if (icon.hasAlpha)
        return (icon.pixels[i] >> 24) == 0;
    return !icon.mask.empty() && icon.mask[i] != 0;
}

HBITMAP BitmapOf(const CImage& image) {
    auto b = std::make_shared<CBitmapObject>(image.width, image.height, false);
    std::copy(image.pixels.begin(), image.pixels.end(), b->surface.Data());
    return static_cast<HBITMAP>(Objects().Add(std::move(b)));
}

HICON IconOf(const CImage& image, bool isIcon) {
    auto icon = std::make_shared<CIconObject>();
    icon->width = image.width;
    icon->height = image.height;
    icon->pixels = image.pixels;
    icon->hasAlpha = image.hasAlpha;
    icon->mask = image.mask;
    icon->isIcon = isIcon;
    return static_cast<HICON>(Objects().Add(std::move(icon)));
}

CImage ImageOfIcon(const CIconObject& icon) {
    CImage image;
    image.width = icon.width;
    image.height = icon.height;
    image.pixels = icon.pixels;
    image.hasAlpha = icon.hasAlpha;
    image.mask = icon.mask;
    return image;
}

CImage ImageOfBitmap(const CBitmapObject& b) {
    CImage image;
    image.width = b.surface.Width();
    image.height = b.surface.Height();
    image.pixels.assign(b.surface.Row(0), b.surface.Row(0) + size_t(image.width) * image.height);
    return image;
}

// The file's bytes, or false with the reason.
bool ReadFile(LPCWSTR path, std::vector<uint8_t>& bytes) {
    std::string native = win32::NativePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        auto slash = native.find_last_of('/');
        struct stat folder {};
        bool folderThere = slash == std::string::npos ||
                           ::stat(native.substr(0, std::max<size_t>(slash, 1)).c_str(), &folder) == 0;
        SetLastError(folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxImageFile) {
        SetLastError(S_ISREG(st.st_mode) ? ERROR_INVALID_DATA : ERROR_ACCESS_DENIED);
        return false;
    }
    std::ifstream in(native, std::ios::binary);
    bytes.resize(size_t(st.st_size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        SetLastError(win32::ErrorFromErrno(errno ? errno : EIO));
        return false;
    }
    return true;
}

} // namespace

HICON CreateIconIndirect(PICONINFO piconinfo) {
    auto color = piconinfo ? Objects().Find<CBitmapObject>(piconinfo->hbmColor, Kind::Bitmap) : nullptr;
    auto mask = piconinfo ? Objects().Find<CBitmapObject>(piconinfo->hbmMask, Kind::Bitmap) : nullptr;
    if (!color && !mask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CImage image = ImageOfBitmap(color ? *color : *mask);
    // A colour bitmap with any alpha at all is an alpha icon.
    image.hasAlpha = color && std::any_of(image.pixels.begin(), image.pixels.end(),
                                          [](uint32_t p) { return (p >> 24) != 0; });
    if (mask && color) {
        image.mask.resize(image.pixels.size());
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.mask[size_t(y) * image.width + x] =
                    mask->surface.Contains(x, y) && (mask->surface.Row(y)[x] & 0x00FFFFFF) != 0;
    }
    HICON icon = IconOf(image, piconinfo->fIcon != FALSE);
    if (auto o = Objects().Find<CIconObject>(icon, Kind::Icon))
        o->hotspot = POINT{LONG(piconinfo->xHotspot), LONG(piconinfo->yHotspot)};
    return icon;
}

BOOL DestroyIcon(HICON hIcon) {
    if (!Objects().Find<CIconObject>(hIcon, Kind::Icon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Objects().Remove(hIcon) ? TRUE : FALSE;
}

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
    auto icon = Objects().Find<CIconObject>(hIcon, Kind::Icon);
    if (!icon || !piconinfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    CImage image = ImageOfIcon(*icon);
    CImage mask = image;
    for (size_t i = 0; i < mask.pixels.size(); ++i) {
        mask.pixels[i] = Transparent(*icon, i) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    *piconinfo = ICONINFO{icon->isIcon, DWORD(icon->hotspot.x), DWORD(icon->hotspot.y), BitmapOf(mask),
                          BitmapOf(image)};
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
    auto icon = Objects().Find<CIconObject>(hIcon, Kind::Icon);
    auto dc = FindDc(hdc);
    if (!icon || !dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    int cx = cxWidth ? cxWidth : (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
    int cy = cyWidth ? cyWidth : (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
    CSurface* s = dc->Target();
    if (!s || cx <= 0 || cy <= 0)
        return TRUE;
    if (hbrFlickerFreeDraw) {
        RECT r{xLeft, yTop, xLeft + cx, yTop + cy};
        FillRect(hdc, &r, hbrFlickerFreeDraw);
    }
    CImage image = Resample(ImageOfIcon(*icon), cx, cy);
    RECT clip = dc->Clip();
    POINT at = dc->ToDevice(xLeft, yTop);
    for (int y = 0; y < cy; ++y) {
        LONG ty = at.y + y;
        if (ty < clip.top || ty >= clip.bottom)
            continue;
        for (int x = 0; x < cx; ++x) {
            LONG tx = at.x + x;
            if (tx < clip.left || tx >= clip.right)
                continue;
            size_t i = size_t(y) * cx + x;
            uint32_t p = image.pixels[i];
            uint32_t a = (diFlags & DI_MASK) == 0 ? 255
                         : image.hasAlpha         ? p >> 24
                         : !image.mask.empty()    ? (image.mask[i] ? 0 : 255)
                                                  : 255;
            uint32_t& t = s->Row(ty)[tx];
            uint32_t out = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                uint32_t sc = (p >> (8 * c)) & 0xFF, dcol = (t >> (8 * c)) & 0xFF;
                out |= ((sc * a + dcol * (255 - a) + 127) / 255) << (8 * c);
            }
            if (a)
                t = out;
        }
    }
    return TRUE;
}

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (fuLoad & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (!ReadFile(name, bytes))
            return nullptr;
    } else {
        WORD resourceType = type == IMAGE_BITMAP ? RT_BITMAP : type == IMAGE_ICON ? RT_GROUP_ICON : RT_CURSOR;
        if (!IS_INTRESOURCE(name) ||
            !ui::FindModuleResource(hInst, resourceType, int(reinterpret_cast<ULONG_PTR>(name)), &bytes))
            return nullptr;
    }
    bool icon = type != IMAGE_BITMAP;
    int wanted = cx ? cx : (icon && (fuLoad & LR_DEFAULTSIZE)) ? GetSystemMetrics(SM_CXICON) : 0;
    CImage image;
    DWORD error = icon ? DecodeIcon(bytes.data(), bytes.size(), wanted, image)
                       : DecodeBmp(bytes.data(), bytes.size(), image);
    if (error) {
        SetLastError(error);
        return nullptr;
    }
    int width = cx ? cx : icon && (fuLoad & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : image.width;
    int height = cy ? cy : icon && (fuLoad & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : image.height;
    image = Resample(image, width, height);
    return icon ? static_cast<HANDLE>(IconOf(image, type == IMAGE_ICON))
                : static_cast<HANDLE>(BitmapOf(image));
}

HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
    CImage image;
    if (type == IMAGE_BITMAP) {
        auto b = Objects().Find<CBitmapObject>(h, Kind::Bitmap);
        if (!b) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        image = ImageOfBitmap(*b);
    } else {
        auto i = Objects().Find<CIconObject>(h, Kind::Icon);
        if (!i) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        image = ImageOfIcon(*i);
    }
    if (cx < 0 || cy < 0 || cx > kMaxImageSide || cy > kMaxImageSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    image = Resample(image, cx ? cx : image.width, cy ? cy : image.height);
    HANDLE copy = type == IMAGE_BITMAP ? static_cast<HANDLE>(BitmapOf(image))
                                       : static_cast<HANDLE>(IconOf(image, type == IMAGE_ICON));
    if (flags & LR_COPYDELETEORG)
        type == IMAGE_BITMAP ? DeleteObject(h) : DestroyIcon(static_cast<HICON>(h));
    return copy;
}

namespace ui {
bool IconPixels(HICON icon, int* width, int* height, std::vector<uint32_t>* pixels) {
    auto i = Objects().Find<CIconObject>(icon, Kind::Icon);
    if (!i || !width || !height || !pixels)
        return false;
    *width = i->width;
    *height = i->height;
    *pixels = i->pixels;
    for (size_t k = 0; k < pixels->size(); ++k) {
        bool clear = Transparent(*i, k);
        if (!i->hasAlpha)
            (*pixels)[k] |= 0xFF000000u;
        if (clear)
            (*pixels)[k] &= 0x00FFFFFFu;
    }
    return true;
}
} // namespace ui
