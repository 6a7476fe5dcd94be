// Internal to platform/ui: the GDI objects behind the handles, and the surface they draw into.
#pragma once

#include "platform/ui/Gdi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ui::detail {

// 32-bit pixels 0xAARRGGBB, top row first.
class CSurface {
public:
    CSurface(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height, 0) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t* Row(int y) { return m_pixels.data() + size_t(y) * m_width; }
    const uint32_t* Row(int y) const { return m_pixels.data() + size_t(y) * m_width; }
    uint32_t* Data() { return m_pixels.data(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    RECT Bounds() const { return RECT{0, 0, m_width, m_height}; }

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

inline uint32_t PixelOf(COLORREF c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF ColorOf(uint32_t pixel) {
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

enum class Kind { Font, Brush, Pen, Bitmap, Dc, Icon };

class CGdiObject {
public:
    explicit CGdiObject(Kind kind) : kind(kind) {}
    virtual ~CGdiObject() = default;
    const Kind kind;
    bool stock = false;
    int selected = 0; // into how many DCs; guarded by the table's lock
};

class CFontObject : public CGdiObject {
public:
    explicit CFontObject(const LOGFONTW& lf) : CGdiObject(Kind::Font), logFont(lf) {}
    const LOGFONTW logFont;
};

class CBrushObject : public CGdiObject {
public:
    explicit CBrushObject(const LOGBRUSH& lb) : CGdiObject(Kind::Brush), logBrush(lb) {}
    const LOGBRUSH logBrush;
};

class CPenObject : public CGdiObject {
public:
    explicit CPenObject(const LOGPEN& lp) : CGdiObject(Kind::Pen), logPen(lp) {}
    const LOGPEN logPen;
};

class CBitmapObject : public CGdiObject {
public:
    CBitmapObject(int width, int height, bool bottomUp)
        : CGdiObject(Kind::Bitmap), surface(width, height), bottomUpDib(bottomUp) {}
    CSurface surface;
    // A DIB section whose caller sees the rows bottom first: its bits are kept in that order.
    bool bottomUpDib = false;
};

// What a DC draws into and with. Used by one thread at a time.
class CDcObject : public CGdiObject {
public:
    CDcObject() : CGdiObject(Kind::Dc) {}

    // The device: the selected bitmap of a memory DC, else a window's surface.
    std::shared_ptr<CBitmapObject> bitmap;
    std::shared_ptr<CSurface> windowSurface;
    CSurface* Target() const { return bitmap ? &bitmap->surface : windowSurface.get(); }

    HWND window = nullptr; // a window's DC
    bool memory = false;
    POINT base{0, 0}; // where logical (0, 0) of the window lies on the surface
    RECT baseClip{};  // the window's part of the surface
    bool userClip = false;
    RECT clip{};          // baseClip narrowed by IntersectClipRect (surface coordinates)
    POINT viewport{0, 0}; // SetViewportOrgEx
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ bitmapHandle = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT position{0, 0};

    // Logical to surface coordinates.
    POINT ToDevice(int x, int y) const { return POINT{x + base.x + viewport.x, y + base.y + viewport.y}; }
    RECT ToDevice(const RECT& r) const {
        POINT a = ToDevice(r.left, r.top);
        return RECT{a.x, a.y, a.x + (r.right - r.left), a.y + (r.bottom - r.top)};
    }
    // Where drawing may reach on the surface now.
    RECT Clip() const;
};

// The handles of every live object. lock guards the map and the objects' selected counts.
class CObjectTable {
public:
    HGDIOBJ Add(std::shared_ptr<CGdiObject> object);
    std::shared_ptr<CGdiObject> Find(HGDIOBJ handle) const;
    template <class T> std::shared_ptr<T> Find(HGDIOBJ handle, Kind kind) const {
        auto o = Find(handle);
        return o && o->kind == kind ? std::static_pointer_cast<T>(o) : nullptr;
    }
    // False for a stock or selected object; null handle: ERROR_INVALID_HANDLE.
    bool Remove(HGDIOBJ handle);
    // Live objects that are not stock ones: the GDI ones (fonts, brushes, pens, bitmaps, DCs), or
    // the icons and cursors.
    size_t CountCreated(bool icons = false) const;
    void Select(HGDIOBJ handle, int delta);

private:
    mutable std::mutex m_lock;
    std::unordered_map<ULONG_PTR, std::shared_ptr<CGdiObject>> m_objects;
    ULONG_PTR m_next = 0x20000;
};

CObjectTable& Objects();

std::shared_ptr<CDcObject> FindDc(HDC hdc);
// The brush's colour: a brush handle, or a system colour index + 1; nullopt for a null brush.
bool BrushColor(HBRUSH brush, COLORREF* color);

// An icon or cursor: its colour image (with alpha when hasAlpha) and its AND mask (empty: none).
class CIconObject : public CGdiObject {
public:
    CIconObject() : CGdiObject(Kind::Icon) {}
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool hasAlpha = false;
    std::vector<uint8_t> mask;
    bool isIcon = true;
    POINT hotspot{0, 0};
};

// A DC with the defaults of a new one (SYSTEM_FONT, white brush, black pen) selected; AddDc gives
// it a handle, RemoveDc lets go of what it holds and removes it.
std::shared_ptr<CDcObject> NewDc();
HDC AddDc(std::shared_ptr<CDcObject> dc);
void RemoveDc(HDC hdc, const std::shared_ptr<CDcObject>& dc);

// Fills a surface rectangle (clipped) with a pixel value.
void FillSurface(CSurface& s, RECT r, const RECT& clip, uint32_t pixel);

} // namespace ui::detail
