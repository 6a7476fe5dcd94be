#include "platform/ui/Gdi.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace ui::detail {

RECT CDcObject::Clip() const {
    RECT r = userClip ? clip : baseClip;
    if (CSurface* s = Target()) {
        RECT bounds = s->Bounds();
        IntersectRect(&r, &r, &bounds);
    } else {
        SetRectEmpty(&r);
    }
    return r;
}

HGDIOBJ CObjectTable::Add(std::shared_ptr<CGdiObject> object) {
    std::lock_guard<std::mutex> g(m_lock);
    m_next += 4;
    m_objects.emplace(m_next, std::move(object));
    return reinterpret_cast<HGDIOBJ>(m_next);
}

std::shared_ptr<CGdiObject> CObjectTable::Find(HGDIOBJ handle) const {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_objects.find(reinterpret_cast<ULONG_PTR>(handle));
    return it == m_objects.end() ? nullptr : it->second;
}

bool CObjectTable::Remove(HGDIOBJ handle) {
    std::shared_ptr<CGdiObject> doomed; // released after the lock
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == m_objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (it->second->stock || it->second->selected > 0)
        return it->second->stock;
    doomed = std::move(it->second);
    m_objects.erase(it);
    return true;
}

size_t CObjectTable::CountCreated(bool icons) const {
    std::lock_guard<std::mutex> g(m_lock);
    return static_cast<size_t>(std::count_if(m_objects.begin(), m_objects.end(), [&](const auto& o) {
        return !o.second->stock && (o.second->kind == Kind::Icon) == icons;
    }));
}

void CObjectTable::Select(HGDIOBJ handle, int delta) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it != m_objects.end())
        it->second->selected += delta;
}

CObjectTable& Objects() {
    static CObjectTable* table = new CObjectTable; // never destroyed: threads may run at exit
    return *table;
}

std::shared_ptr<CDcObject> FindDc(HDC hdc) {
    auto dc = Objects().Find<CDcObject>(hdc, Kind::Dc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

bool BrushColor(HBRUSH brush, COLORREF* color) {
    auto value = reinterpret_cast<ULONG_PTR>(brush);
    if (value > 0 && value <= COLOR_MENUBAR + 1) {
        *color = GetSysColor(static_cast<int>(value - 1));
        return true;
    }
    auto b = Objects().Find<CBrushObject>(brush, Kind::Brush);
    if (!b || b->logBrush.lbStyle == BS_NULL)
        return false;
    *color = b->logBrush.lbColor;
    return true;
}

void FillSurface(CSurface& s, RECT r, const RECT& clip, uint32_t pixel) {
    if (!IntersectRect(&r, &r, &clip))
        return;
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill(s.Row(y) + r.left, s.Row(y) + r.right, pixel);
}

} // namespace ui::detail

using namespace ui::detail;

namespace {

HGDIOBJ AddStock(std::shared_ptr<CGdiObject> o) {
    o->stock = true;
    return Objects().Add(std::move(o));
}

LOGFONTW MakeLogFont(LONG height, LONG weight, BYTE pitch, const wchar_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = pitch;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The stock objects, made once.
struct CStock {
    HGDIOBJ objects[DEFAULT_GUI_FONT + 1] = {};
    HGDIOBJ bitmap = nullptr; // the 1 x 1 bitmap of a new memory DC
    CStock() {
        bitmap = AddStock(std::make_shared<CBitmapObject>(1, 1, false));
        auto brush = [](COLORREF c, UINT style = BS_SOLID) {
            return AddStock(std::make_shared<CBrushObject>(LOGBRUSH{style, c, 0}));
        };
        auto pen = [](COLORREF c, UINT style = PS_SOLID) {
            return AddStock(std::make_shared<CPenObject>(LOGPEN{style, POINT{1, 0}, c}));
        };
        auto font = [](LONG height, LONG weight, BYTE pitch, const wchar_t* face) {
            return AddStock(std::make_shared<CFontObject>(MakeLogFont(height, weight, pitch, face)));
        };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        objects[NULL_BRUSH] = brush(0, BS_NULL);
        objects[WHITE_PEN] = pen(RGB(255, 255, 255));
        objects[BLACK_PEN] = pen(RGB(0, 0, 0));
        objects[NULL_PEN] = pen(0, PS_NULL);
        HGDIOBJ fixed = font(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, L"Courier");
        objects[OEM_FIXED_FONT] = fixed;
        objects[ANSI_FIXED_FONT] = fixed;
        objects[SYSTEM_FIXED_FONT] = fixed;
        objects[ANSI_VAR_FONT] = font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, L"MS Sans Serif");
        objects[SYSTEM_FONT] = font(-16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, L"System");
        objects[DEVICE_DEFAULT_FONT] = objects[SYSTEM_FONT];
        objects[DEFAULT_GUI_FONT] = font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, L"MS Shell Dlg");
    }
};

const CStock& Stock() {
    static const CStock* stock = new CStock;
    return *stock;
}

// The DC's surface and clip, or null when it draws nowhere.
struct CDrawing {
    std::shared_ptr<CDcObject> dc;
    CSurface* surface = nullptr;
    RECT clip{};
};

CDrawing Drawing(HDC hdc) {
    CDrawing d;
    d.dc = FindDc(hdc);
    if (d.dc) {
        d.surface = d.dc->Target();
        d.clip = d.dc->Clip();
    }
    return d;
}

// A line from a to b (surface coordinates) without its last point, as wide as the pen.
void DrawLine(CSurface& s, const RECT& clip, POINT a, POINT b, const LOGPEN& pen) {
    if (pen.lopnStyle == PS_NULL)
        return;
    uint32_t pixel = PixelOf(pen.lopnColor);
    int width = std::max<LONG>(1, pen.lopnWidth.x);
    LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    LONG err = dx + dy;
    int step = 0;
    for (POINT p = a; p.x != b.x || p.y != b.y; ++step) {
        bool on = pen.lopnStyle == PS_DASH ? step % 9 < 6 : pen.lopnStyle == PS_DOT ? step % 2 == 0 : true;
        if (on) {
            RECT dot{p.x - (width - 1) / 2, p.y - (width - 1) / 2, 0, 0};
            dot.right = dot.left + width;
            dot.bottom = dot.top + width;
            FillSurface(s, dot, clip, pixel);
        }
        LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
}

// A frame of width w inside r.
void Outline(CSurface& s, const RECT& r, LONG w, const RECT& clip, uint32_t pixel) {
    FillSurface(s, RECT{r.left, r.top, r.right, r.top + w}, clip, pixel);
    FillSurface(s, RECT{r.left, r.bottom - w, r.right, r.bottom}, clip, pixel);
    FillSurface(s, RECT{r.left, r.top, r.left + w, r.bottom}, clip, pixel);
    FillSurface(s, RECT{r.right - w, r.top, r.right, r.bottom}, clip, pixel);
}

LOGPEN PenOf(const CDcObject& dc) {
    auto pen = Objects().Find<CPenObject>(dc.pen, Kind::Pen);
    return pen ? pen->logPen : LOGPEN{PS_NULL, {0, 0}, 0};
}

HGDIOBJ CreateObjectOf(std::shared_ptr<CGdiObject> o) {
    return Objects().Add(std::move(o));
}

std::shared_ptr<CBitmapObject> NewBitmap(int cx, int cy, bool bottomUp = false) {
    return std::make_shared<CBitmapObject>(std::max(cx, 1), std::max(cy, 1), bottomUp);
}

} // namespace

// --- objects ------------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int i) {
    if (i < 0 || i > DEFAULT_GUI_FONT || !Stock().objects[i]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Stock().objects[i];
}

BOOL DeleteObject(HGDIOBJ ho) {
    auto o = Objects().Find(ho);
    if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Objects().Remove(ho) ? TRUE : FALSE;
}

int GetObjectW(HANDLE h, int c, LPVOID pv) {
    auto o = Objects().Find(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto copy = [&](const auto& value) -> int {
        int size = static_cast<int>(sizeof value);
        if (!pv)
            return size;
        if (c < size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(pv, &value, sizeof value);
        return size;
    };
    switch (o->kind) {
    case Kind::Font:
        return copy(static_cast<CFontObject&>(*o).logFont);
    case Kind::Brush:
        return copy(static_cast<CBrushObject&>(*o).logBrush);
    case Kind::Pen:
        return copy(static_cast<CPenObject&>(*o).logPen);
    case Kind::Bitmap: {
        auto& b = static_cast<CBitmapObject&>(*o);
        CSurface& s = b.surface;
        return copy(BITMAP{0, s.Width(), s.Height(), s.Width() * 4, 1, 32, s.Data()});
    }
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ h) {
    auto o = Objects().Find(h);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Dc:
        return static_cast<CDcObject&>(*o).memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Icon:
        break; // not a GDI object
    }
    return 0;
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGFONTW lf = *lplf;
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return static_cast<HFONT>(CreateObjectOf(std::make_shared<CFontObject>(lf)));
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                  DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    LOGFONTW lf =
        MakeLogFont(cHeight, cWeight, static_cast<BYTE>(iPitchAndFamily), pszFaceName ? pszFaceName : L"");
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    return CreateFontIndirectW(&lf);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush || (plbrush->lbStyle != BS_SOLID && plbrush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HBRUSH>(CreateObjectOf(std::make_shared<CBrushObject>(*plbrush)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb{BS_SOLID, color & 0x00FFFFFF, 0};
    return CreateBrushIndirect(&lb);
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGPEN lp{static_cast<UINT>(iStyle), POINT{std::max(cWidth, 1), 0}, color & 0x00FFFFFF};
    return static_cast<HPEN>(CreateObjectOf(std::make_shared<CPenObject>(lp)));
}

namespace {
// Sizes are checked before anything is allocated.
bool ValidBitmapSize(LONG cx, LONG cy) {
    constexpr LONG kMaxSide = 1 << 15;
    if (cx < 0 || cy < 0 || cx > kMaxSide || cy > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}
} // namespace

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    if (!ValidBitmapSize(cx, cy))
        return nullptr;
    return static_cast<HBITMAP>(CreateObjectOf(NewBitmap(cx, cy)));
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (!ValidBitmapSize(nWidth, nHeight) || nPlanes != 1 ||
        (nBitCount != 1 && nBitCount != 24 && nBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = NewBitmap(nWidth, nHeight);
    if (lpBits) {
        const auto* bytes = static_cast<const BYTE*>(lpBits);
        size_t stride = ((size_t(nWidth) * nBitCount + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y) {
            const BYTE* row = bytes + stride * y;
            uint32_t* out = b->surface.Row(y);
            for (int x = 0; x < nWidth; ++x) {
                if (nBitCount == 1)
                    out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
                else if (nBitCount == 24)
                    out[x] = 0xFF000000u | (uint32_t(row[x * 3 + 2]) << 16) |
                             (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
                else
                    std::memcpy(&out[x], row + x * 4, 4);
            }
        }
    }
    return static_cast<HBITMAP>(CreateObjectOf(b));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE, DWORD) {
    if (ppvBits)
        *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS || pbmi->bmiHeader.biBitCount != 32 ||
        pbmi->bmiHeader.biCompression != BI_RGB || pbmi->bmiHeader.biWidth <= 0 ||
        pbmi->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LONG cx = pbmi->bmiHeader.biWidth;
    LONG cy = pbmi->bmiHeader.biHeight < 0 ? -pbmi->bmiHeader.biHeight : pbmi->bmiHeader.biHeight;
    if (!ValidBitmapSize(cx, cy))
        return nullptr;
    auto b = NewBitmap(cx, cy, pbmi->bmiHeader.biHeight > 0);
    if (ppvBits)
        *ppvBits = b->surface.Data();
    return static_cast<HBITMAP>(CreateObjectOf(b));
}

// --- device contexts ----------------------------------------------------------------------------

namespace ui::detail {
std::shared_ptr<CDcObject> NewDc() {
    auto dc = std::make_shared<CDcObject>();
    dc->font = GetStockObject(SYSTEM_FONT);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->pen = GetStockObject(BLACK_PEN);
    for (HGDIOBJ h : {dc->font, dc->brush, dc->pen})
        Objects().Select(h, +1);
    return dc;
}

HDC AddDc(std::shared_ptr<CDcObject> dc) {
    return static_cast<HDC>(Objects().Add(std::move(dc)));
}

// Lets go of what the DC holds and removes it.
void RemoveDc(HDC hdc, const std::shared_ptr<CDcObject>& dc) {
    for (HGDIOBJ h : {dc->font, dc->brush, dc->pen, dc->bitmapHandle})
        if (h)
            Objects().Select(h, -1);
    dc->font = dc->brush = dc->pen = dc->bitmapHandle = nullptr;
    dc->bitmap.reset();
    Objects().Remove(hdc); // a DC is never selected anywhere
}
} // namespace ui::detail

HDC CreateCompatibleDC(HDC) {
    auto dc = NewDc();
    dc->memory = true;
    dc->bitmapHandle = Stock().bitmap;
    dc->bitmap = Objects().Find<CBitmapObject>(dc->bitmapHandle, Kind::Bitmap);
    dc->baseClip = RECT{0, 0, 1, 1};
    Objects().Select(dc->bitmapHandle, +1);
    return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    RemoveDc(hdc, dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = FindDc(hdc);
    auto o = Objects().Find(h);
    if (!dc || !o || o->kind == Kind::Dc || o->kind == Kind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case Kind::Font:
        slot = &dc->font;
        break;
    case Kind::Brush:
        slot = &dc->brush;
        break;
    case Kind::Pen:
        slot = &dc->pen;
        break;
    case Kind::Bitmap: {
        // Only into a memory DC, and (but for the stock one) into one DC at a time.
        if (!dc->memory || (o->selected > 0 && !o->stock && dc->bitmapHandle != h)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        HGDIOBJ previous = dc->bitmapHandle;
        if (previous)
            Objects().Select(previous, -1);
        Objects().Select(h, +1);
        dc->bitmapHandle = h;
        dc->bitmap = std::static_pointer_cast<CBitmapObject>(o);
        dc->baseClip = dc->bitmap->surface.Bounds();
        dc->userClip = false;
        return previous;
    }
    default:
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    Objects().Select(h, +1);
    if (previous)
        Objects().Select(previous, -1);
    *slot = h;
    return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    auto dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_FONT:
        return dc->font;
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_PEN:
        return dc->pen;
    case OBJ_BITMAP:
        return dc->bitmapHandle;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

namespace {
template <class T> T Exchange(HDC hdc, T CDcObject::*field, T value, T failed) {
    auto dc = FindDc(hdc);
    if (!dc)
        return failed;
    T previous = (*dc).*field;
    (*dc).*field = value;
    return previous;
}
template <class T> T Read(HDC hdc, T CDcObject::*field, T failed) {
    auto dc = FindDc(hdc);
    return dc ? (*dc).*field : failed;
}
} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return Exchange(hdc, &CDcObject::textColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc) {
    return Read(hdc, &CDcObject::textColor, CLR_INVALID);
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return Exchange(hdc, &CDcObject::bkColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc) {
    return Read(hdc, &CDcObject::bkColor, CLR_INVALID);
}
int SetBkMode(HDC hdc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Exchange(hdc, &CDcObject::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) {
    return Read(hdc, &CDcObject::bkMode, 0);
}
int SetStretchBltMode(HDC hdc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Exchange(hdc, &CDcObject::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc) {
    return Read(hdc, &CDcObject::stretchMode, 0);
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* lppt) {
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->viewport;
    dc->viewport = POINT{x, y};
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, POINT* lppt) {
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->viewport;
    dc->viewport.x += x;
    dc->viewport.y += y;
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* lppoint) {
    auto dc = FindDc(hdc);
    if (!dc || !lppoint)
        return FALSE;
    *lppoint = dc->viewport;
    return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    RECT r = dc->ToDevice(RECT{left, top, right, bottom});
    RECT current = dc->Clip();
    IntersectRect(&dc->clip, &current, &r);
    dc->userClip = true;
    return IsRectEmpty(&dc->clip) ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    auto dc = FindDc(hdc);
    if (!dc || !lprect)
        return 0;
    RECT r = dc->Clip();
    POINT o = dc->ToDevice(0, 0);
    OffsetRect(&r, -o.x, -o.y);
    *lprect = r;
    return IsRectEmpty(&r) ? NULLREGION : SIMPLEREGION;
}

int GetDeviceCaps(HDC, int index) {
    switch (index) {
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

// --- drawing ------------------------------------------------------------------------------------

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    CDrawing d = Drawing(hDC);
    COLORREF color = 0;
    if (!d.surface || !lprc)
        return 0;
    if (!BrushColor(hbr, &color))
        return 1;
    FillSurface(*d.surface, d.dc->ToDevice(*lprc), d.clip, PixelOf(color));
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    CDrawing d = Drawing(hDC);
    COLORREF color = 0;
    if (!d.surface || !lprc)
        return 0;
    if (!BrushColor(hbr, &color) || IsRectEmpty(lprc))
        return 1;
    Outline(*d.surface, d.dc->ToDevice(*lprc), 1, d.clip, PixelOf(color));
    return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    CDrawing d = Drawing(hdc);
    if (!d.surface)
        return FALSE;
    RECT r = d.dc->ToDevice(RECT{left, top, right, bottom});
    COLORREF fill = 0;
    if (BrushColor(static_cast<HBRUSH>(d.dc->brush), &fill))
        FillSurface(*d.surface, r, d.clip, PixelOf(fill));
    LOGPEN pen = PenOf(*d.dc);
    if (pen.lopnStyle != PS_NULL)
        Outline(*d.surface, r, std::max<LONG>(1, pen.lopnWidth.x), d.clip, PixelOf(pen.lopnColor));
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* lppt) {
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->position;
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    CDrawing d = Drawing(hdc);
    if (!d.dc)
        return FALSE;
    if (d.surface)
        DrawLine(*d.surface, d.clip, d.dc->ToDevice(d.dc->position.x, d.dc->position.y), d.dc->ToDevice(x, y),
                 PenOf(*d.dc));
    d.dc->position = POINT{x, y};
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    CDrawing d = Drawing(hdc);
    if (!d.surface)
        return CLR_INVALID;
    POINT p = d.dc->ToDevice(x, y);
    if (!PtInRect(&d.clip, p))
        return CLR_INVALID;
    return ColorOf(d.surface->Row(p.y)[p.x]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    CDrawing d = Drawing(hdc);
    if (!d.surface)
        return CLR_INVALID;
    POINT p = d.dc->ToDevice(x, y);
    if (!PtInRect(&d.clip, p))
        return CLR_INVALID;
    d.surface->Row(p.y)[p.x] = PixelOf(color);
    return color & 0x00FFFFFF;
}

namespace {

// The pixel a raster operation makes of source s and destination t.
uint32_t Raster(DWORD rop, uint32_t s, uint32_t t) {
    switch (rop) {
    case SRCPAINT:
        return s | t;
    case SRCAND:
        return s & t;
    case SRCINVERT:
        return (s ^ t) | 0xFF000000u;
    case NOTSRCCOPY:
        return ~s | 0xFF000000u;
    case DSTINVERT:
        return ~t | 0xFF000000u;
    case BLACKNESS:
        return 0xFF000000u;
    case WHITENESS:
        return 0xFFFFFFFFu;
    default:
        return s;
    }
}

// Average of the source pixels that fall under one target pixel.
uint32_t Average(const CSurface& src, LONG x0, LONG y0, LONG x1, LONG y1) {
    uint64_t sum[4] = {};
    uint64_t n = 0;
    for (LONG y = y0; y < std::max(y1, y0 + 1); ++y)
        for (LONG x = x0; x < std::max(x1, x0 + 1); ++x) {
            uint32_t p = src.Row(y)[x];
            for (int c = 0; c < 4; ++c)
                sum[c] += (p >> (8 * c)) & 0xFF;
            ++n;
        }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= uint32_t((sum[c] + n / 2) / n) << (8 * c);
    return out;
}

enum class BlitKind { Rop, Halftone, Transparent };

BOOL Blit(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
          int hSrc, DWORD rop, BlitKind kind, COLORREF transparent) {
    CDrawing dst = Drawing(hdcDest);
    if (!dst.dc)
        return FALSE;
    bool needsSource = rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT && rop != PATCOPY;
    CDrawing src;
    if (needsSource) {
        src = Drawing(hdcSrc);
        if (!src.surface)
            return FALSE;
    }
    if (!dst.surface || wDest == 0 || hDest == 0)
        return TRUE;
    if (rop == PATCOPY) {
        COLORREF c = 0;
        if (BrushColor(static_cast<HBRUSH>(dst.dc->brush), &c))
            FillSurface(*dst.surface, dst.dc->ToDevice(RECT{xDest, yDest, xDest + wDest, yDest + hDest}),
                        dst.clip, PixelOf(c));
        return TRUE;
    }
    POINT d0 = dst.dc->ToDevice(xDest, yDest);
    POINT s0 = needsSource ? src.dc->ToDevice(xSrc, ySrc) : POINT{0, 0};
    uint32_t key = PixelOf(transparent) & 0x00FFFFFF;
    int w = std::abs(wDest), h = std::abs(hDest);
    // The source is read before anything is written: both may be the same surface.
    std::vector<uint32_t> values(size_t(w) * h);
    std::vector<char> present(size_t(w) * h, needsSource ? 0 : 1);
    for (int y = 0; needsSource && y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            LONG sx0 = s0.x + LONG(int64_t(x) * wSrc / w), sy0 = s0.y + LONG(int64_t(y) * hSrc / h);
            if (!src.surface->Contains(sx0, sy0))
                continue;
            uint32_t value = src.surface->Row(sy0)[sx0];
            if (kind == BlitKind::Transparent && (value & 0x00FFFFFF) == key)
                continue;
            if (kind == BlitKind::Halftone) {
                RECT area{sx0, sy0, s0.x + LONG(int64_t(x + 1) * wSrc / w),
                          s0.y + LONG(int64_t(y + 1) * hSrc / h)};
                area.right = std::max(area.right, sx0 + 1);
                area.bottom = std::max(area.bottom, sy0 + 1);
                RECT bounds = src.surface->Bounds();
                IntersectRect(&area, &area, &bounds);
                value = Average(*src.surface, area.left, area.top, area.right, area.bottom);
            }
            values[size_t(y) * w + x] = value;
            present[size_t(y) * w + x] = 1;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            LONG tx = d0.x + x, ty = d0.y + y;
            if (!present[size_t(y) * w + x] || tx < dst.clip.left || tx >= dst.clip.right ||
                ty < dst.clip.top || ty >= dst.clip.bottom)
                continue;
            uint32_t& t = dst.surface->Row(ty)[tx];
            t = Raster(rop, values[size_t(y) * w + x], t);
        }
    }
    return TRUE;
}

} // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    return Blit(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, BlitKind::Rop, 0);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop) {
    auto dst = FindDc(hdcDest);
    if (!dst)
        return FALSE;
    bool halftone = dst->stretchMode == HALFTONE && (wSrc != wDest || hSrc != hDest);
    return Blit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop,
                halftone ? BlitKind::Halftone : BlitKind::Rop, 0);
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent) {
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Blit(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc,
                SRCCOPY, BlitKind::Transparent, crTransparent);
}
