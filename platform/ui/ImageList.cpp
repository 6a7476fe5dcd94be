#include "platform/ui/ImageList.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Image.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

using namespace ui::detail;

namespace {

constexpr int kMaxSide = 256;

// One image: cx * cy pixels 0xAARRGGBB, top row first, alpha 0 where transparent.
using Pixels = std::vector<uint32_t>;

struct CImageListData {
    int cx = 0;
    int cy = 0;
    COLORREF background = CLR_NONE;
    std::vector<Pixels> images;
};

class CImageLists {
public:
    HIMAGELIST Add(CImageListData data) {
        std::lock_guard<std::mutex> g(m_lock);
        m_next += 4;
        m_lists.emplace(m_next, std::move(data));
        return reinterpret_cast<HIMAGELIST>(m_next);
    }
    bool Remove(HIMAGELIST himl) {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lists.erase(Key(himl)) != 0;
    }
    // Runs f on the list under the lock; false (ERROR_INVALID_HANDLE) for an unknown handle.
    template <class F> bool With(HIMAGELIST himl, F&& f) {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_lists.find(Key(himl));
        if (it == m_lists.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        f(it->second);
        return true;
    }

private:
    static ULONG_PTR Key(HIMAGELIST himl) { return reinterpret_cast<ULONG_PTR>(himl); }

    std::mutex m_lock;
    std::unordered_map<ULONG_PTR, CImageListData> m_lists; // guarded by m_lock
    ULONG_PTR m_next = 0x40000;                            // guarded by m_lock
};

CImageLists& Lists() {
    static CImageLists lists;
    return lists;
}

// Nearest-pixel copy of a width x height picture at the list's size.
Pixels Fit(const uint32_t* source, int width, int height, int cx, int cy) {
    Pixels out(size_t(cx) * cy);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            out[size_t(y) * cx + x] = source[size_t(y * height / cy) * width + x * width / cx];
    return out;
}

// The images of a bitmap cut into image-wide columns; opaque(x, y, pixel) decides each pixel.
template <class Opaque>
std::vector<Pixels> Slice(const CBitmapObject& bitmap, int cx, int cy, Opaque&& opaque) {
    const CSurface& s = bitmap.surface;
    std::vector<Pixels> images;
    for (int left = 0; left + cx <= s.Width(); left += cx) {
        Pixels image(size_t(cx) * cy, 0);
        for (int y = 0; y < std::min(cy, s.Height()); ++y)
            for (int x = 0; x < cx; ++x) {
                uint32_t p = s.Row(y)[left + x];
                image[size_t(y) * cx + x] = opaque(left + x, y, p) ? (p | 0xFF000000u) : (p & 0x00FFFFFFu);
            }
        images.push_back(std::move(image));
    }
    return images;
}

int Append(HIMAGELIST himl, HBITMAP hbmImage, const CBitmapObject* mask, std::optional<COLORREF> key) {
    auto bitmap = Objects().Find<CBitmapObject>(hbmImage, Kind::Bitmap);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    const CSurface& s = bitmap->surface;
    bool alpha = !mask && !key &&
                 std::any_of(s.Row(0), s.Row(0) + size_t(s.Width()) * s.Height(),
                             [](uint32_t p) { return (p >> 24) != 0; });
    int first = -1;
    Lists().With(himl, [&](CImageListData& list) {
        auto images = Slice(*bitmap, list.cx, list.cy, [&](int x, int y, uint32_t p) {
            if (mask)
                return !mask->surface.Contains(x, y) || (mask->surface.Row(y)[x] & 0x00FFFFFF) == 0;
            if (key)
                return (p & 0x00FFFFFF) != (PixelOf(*key) & 0x00FFFFFF);
            return !alpha || (p >> 24) != 0;
        });
        if (images.empty())
            return;
        first = static_cast<int>(list.images.size());
        for (auto& image : images)
            list.images.push_back(std::move(image));
    });
    return first;
}

uint32_t Mix(uint32_t over, uint32_t under, uint32_t a) {
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        uint32_t o = (over >> (8 * c)) & 0xFF, u = (under >> (8 * c)) & 0xFF;
        out |= ((o * a + u * (255 - a) + 127) / 255) << (8 * c);
    }
    return out;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int cInitial, int) {
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide || cInitial < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CImageListData data;
    data.cx = cx;
    data.cy = cy;
    data.images.reserve(size_t(std::min(cInitial, 1024)));
    return Lists().Add(std::move(data));
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
    if (!Lists().Remove(himl)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
    int n = 0;
    Lists().With(himl, [&](CImageListData& list) { n = static_cast<int>(list.images.size()); });
    return n;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    if (!cx || !cy) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Lists().With(himl, [&](CImageListData& list) {
        *cx = list.cx;
        *cy = list.cy;
    });
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    auto mask = hbmMask ? Objects().Find<CBitmapObject>(hbmMask, Kind::Bitmap) : nullptr;
    if (hbmMask && !mask) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return Append(himl, hbmImage, mask.get(), std::nullopt);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    return Append(himl, hbmImage, nullptr, crMask);
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
    int width = 0, height = 0;
    Pixels pixels;
    if (!ui::IconPixels(hicon, &width, &height, &pixels) || width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    int index = -1;
    Lists().With(himl, [&](CImageListData& list) {
        Pixels image = Fit(pixels.data(), width, height, list.cx, list.cy);
        if (i == -1) {
            index = static_cast<int>(list.images.size());
            list.images.push_back(std::move(image));
        } else if (i >= 0 && size_t(i) < list.images.size()) {
            index = i;
            list.images[size_t(i)] = std::move(image);
        } else {
            SetLastError(ERROR_INVALID_INDEX);
        }
    });
    return index;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
    bool done = false;
    Lists().With(himl, [&](CImageListData& list) {
        if (i == -1) {
            list.images.clear();
            done = true;
        } else if (i >= 0 && size_t(i) < list.images.size()) {
            list.images.erase(list.images.begin() + i);
            done = true;
        } else {
            SetLastError(ERROR_INVALID_INDEX);
        }
    });
    return done ? TRUE : FALSE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
    COLORREF previous = CLR_NONE;
    Lists().With(himl, [&](CImageListData& list) {
        previous = list.background;
        list.background = clrBk;
    });
    return previous;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
    COLORREF background = CLR_NONE;
    Lists().With(himl, [&](CImageListData& list) { background = list.background; });
    return background;
}

namespace {

// Draws image i; with a solid colour only the image's shape, in that colour.
BOOL DrawImage(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle, std::optional<COLORREF> solid) {
    Pixels image;
    int cx = 0, cy = 0;
    COLORREF background = CLR_NONE;
    bool found = false;
    if (!Lists().With(himl, [&](CImageListData& list) {
            if (i < 0 || size_t(i) >= list.images.size())
                return;
            image = list.images[size_t(i)];
            cx = list.cx;
            cy = list.cy;
            background = list.background;
            found = true;
        }))
        return FALSE;
    auto dc = FindDc(hdcDst);
    if (!found || !dc) {
        SetLastError(found ? ERROR_INVALID_HANDLE : ERROR_INVALID_INDEX);
        return FALSE;
    }
    CSurface* s = dc->Target();
    if (!s)
        return TRUE;
    bool filled = background != CLR_NONE && !solid && !(fStyle & ILD_TRANSPARENT) && !(fStyle & ILD_MASK);
    uint32_t blend = (fStyle & ILD_BLEND50) ? 128 : (fStyle & ILD_BLEND25) ? 64 : 0;
    uint32_t highlight = PixelOf(GetSysColor(COLOR_HIGHLIGHT));
    RECT clip = dc->Clip();
    POINT at = dc->ToDevice(x, y);
    for (int row = 0; row < cy; ++row) {
        LONG ty = at.y + row;
        if (ty < clip.top || ty >= clip.bottom)
            continue;
        for (int col = 0; col < cx; ++col) {
            LONG tx = at.x + col;
            if (tx < clip.left || tx >= clip.right)
                continue;
            uint32_t p = image[size_t(row) * cx + col];
            uint32_t a = p >> 24;
            uint32_t& t = s->Row(ty)[tx];
            if (fStyle & ILD_MASK) {
                t = a ? 0xFF000000u : 0xFFFFFFFFu;
                continue;
            }
            if (filled)
                t = PixelOf(background);
            if (solid)
                p = PixelOf(*solid);
            else if (blend)
                p = Mix(highlight, p, blend);
            if (a)
                t = Mix(p, t, solid ? (a > 127 ? 255 : 0) : a);
        }
    }
    return TRUE;
}

} // namespace

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    return DrawImage(himl, i, hdcDst, x, y, fStyle, std::nullopt);
}

namespace ui {
BOOL DrawImageDisabled(HIMAGELIST himl, int i, HDC hdcDst, int x, int y) {
    return DrawImage(himl, i, hdcDst, x + 1, y + 1, ILD_TRANSPARENT, GetSysColor(COLOR_3DHIGHLIGHT)) &&
           DrawImage(himl, i, hdcDst, x, y, ILD_TRANSPARENT, GetSysColor(COLOR_3DSHADOW));
}
} // namespace ui
