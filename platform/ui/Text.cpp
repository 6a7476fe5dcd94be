#include "platform/ui/FontEngine.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/GdiObjects.h"
#include "platform/win32/Error.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

using namespace ui::detail;

namespace {

const wchar_t* FaceName(Face face) {
    switch (face) {
    case Face::SansBold:
        return L"DejaVu Sans Bold";
    case Face::Mono:
        return L"DejaVu Sans Mono";
    default:
        return L"DejaVu Sans";
    }
}

// The font a DC draws with, resolved.
struct CTextFont {
    LOGFONTW logFont{};
    CFontKey key;
    CFontMetrics metrics;
    int Height() const { return metrics.ascent + metrics.descent; }
};

CTextFont FontOf(const CDcObject& dc) {
    CTextFont f;
    auto font = Objects().Find<CFontObject>(dc.font, Kind::Font);
    if (!font)
        font = Objects().Find<CFontObject>(GetStockObject(SYSTEM_FONT), Kind::Font);
    f.logFont = font->logFont;
    f.key = CFontEngine::Instance().Resolve(f.logFont);
    f.metrics = CFontEngine::Instance().Metrics(f.key);
    return f;
}

int Width(const CTextFont& f, std::wstring_view s) {
    int w = 0;
    for (wchar_t c : s)
        w += CFontEngine::Instance().Advance(f.key, c);
    return w;
}

void Blend(uint32_t& t, uint32_t color, uint8_t a) {
    if (a == 0)
        return;
    if (a == 255) {
        t = color;
        return;
    }
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        uint32_t s = (color >> (8 * c)) & 0xFF, d = (t >> (8 * c)) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << (8 * c);
    }
    t = out;
}

// Draws the text with its cell's top left at the surface point, clipped; advances from dx when given.
void DrawRun(CSurface& s, const RECT& clip, POINT topLeft, const CTextFont& f, std::wstring_view text,
             const INT* dx, COLORREF color) {
    int angle = f.logFont.lfEscapement % 3600;
    double a = angle * M_PI / 1800.0;
    double ux = std::cos(a), uy = -std::sin(a); // along the baseline
    double nx = std::sin(a), ny = std::cos(a);  // down from it
    double bx = topLeft.x + nx * f.metrics.ascent, by = topLeft.y + ny * f.metrics.ascent;
    uint32_t pixel = PixelOf(color);
    int pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        CGlyph g = CFontEngine::Instance().Glyph(f.key, text[i], angle);
        LONG ox = LONG(std::lround(bx + ux * pen)) + g.left;
        LONG oy = LONG(std::lround(by + uy * pen)) - g.top;
        for (int y = 0; y < g.rows; ++y) {
            LONG ty = oy + y;
            if (ty < clip.top || ty >= clip.bottom)
                continue;
            for (int x = 0; x < g.width; ++x) {
                LONG tx = ox + x;
                if (tx >= clip.left && tx < clip.right)
                    Blend(s.Row(ty)[tx], pixel, g.coverage[size_t(y) * g.width + x]);
            }
        }
        pen += dx ? dx[i] : g.advance;
    }
    if (angle == 0 && (f.logFont.lfUnderline || f.logFont.lfStrikeOut)) {
        LONG thickness = std::max(1, f.key.em / 14);
        if (f.logFont.lfUnderline) {
            LONG y = topLeft.y + f.metrics.ascent + 1;
            FillSurface(s, RECT{topLeft.x, y, topLeft.x + pen, y + thickness}, clip, pixel);
        }
        if (f.logFont.lfStrikeOut) {
            LONG y = topLeft.y + f.metrics.ascent - f.metrics.ascent / 3;
            FillSurface(s, RECT{topLeft.x, y, topLeft.x + pen, y + thickness}, clip, pixel);
        }
    }
}

std::wstring_view View(LPCWSTR s, int c) {
    if (!s)
        return {};
    return c < 0 ? std::wstring_view(s) : std::wstring_view(s, static_cast<size_t>(c));
}

// "&x" shows x, "&&" an ampersand.
std::wstring StripPrefixes(std::wstring_view s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'&' && i + 1 < s.size())
            ++i;
        else if (s[i] == L'&')
            continue;
        out += s[i];
    }
    return out;
}

std::vector<std::wstring> SplitLines(const std::wstring& s) {
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'\r' || s[i] == L'\n') {
            if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += s[i];
        }
    }
    return lines;
}

// Breaks a line at spaces so that each piece fits (a word wider than the width stays whole, unless
// breakWords).
std::vector<std::wstring> Wrap(const CTextFont& f, const std::wstring& line, int width, bool breakWords) {
    std::vector<std::wstring> out;
    std::wstring current;
    size_t i = 0;
    while (i < line.size()) {
        size_t end = line.find(L' ', i);
        std::wstring word = line.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
        std::wstring candidate = current.empty() ? word : current + L" " + word;
        if (!current.empty() && Width(f, candidate) > width) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        while (breakWords && current.size() > 1 && Width(f, current) > width) {
            size_t keep = current.size() - 1;
            while (keep > 1 && Width(f, std::wstring_view(current).substr(0, keep)) > width)
                --keep;
            out.push_back(current.substr(0, keep));
            current.erase(0, keep);
        }
        i = end == std::wstring::npos ? line.size() : end + 1;
    }
    out.push_back(current);
    return out;
}

std::wstring WithEllipsis(const CTextFont& f, const std::wstring& line, int width) {
    if (Width(f, line) <= width)
        return line;
    std::wstring kept = line;
    while (!kept.empty() && Width(f, kept + L"...") > width)
        kept.pop_back();
    return kept + L"...";
}

} // namespace

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
    auto dc = FindDc(hdc);
    if (!dc || !psizl || c < 0 || (!lpString && c > 0)) {
        if (dc)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CTextFont f = FontOf(*dc);
    psizl->cx = Width(f, View(lpString, c));
    psizl->cy = f.Height();
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
    auto dc = FindDc(hdc);
    if (!dc || !lptm)
        return FALSE;
    CTextFont f = FontOf(*dc);
    TEXTMETRICW tm{};
    tm.tmAscent = f.metrics.ascent;
    tm.tmDescent = f.metrics.descent;
    tm.tmHeight = f.Height();
    tm.tmInternalLeading = std::max(0, tm.tmHeight - f.key.em);
    tm.tmAveCharWidth = f.metrics.aveCharWidth;
    tm.tmMaxCharWidth = f.metrics.maxCharWidth;
    tm.tmWeight = f.key.face == Face::SansBold ? FW_BOLD : FW_NORMAL;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f.logFont.lfItalic;
    tm.tmUnderlined = f.logFont.lfUnderline;
    tm.tmStruckOut = f.logFont.lfStrikeOut;
    tm.tmPitchAndFamily = static_cast<BYTE>(
        TMPF_TRUETYPE | (f.key.face == Face::Mono ? FF_MODERN : FF_SWISS | TMPF_FIXED_PITCH));
    tm.tmCharSet = f.logFont.lfCharSet;
    *lptm = tm;
    return TRUE;
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    std::wstring name = FaceName(FontOf(*dc).key.face);
    if (!lpName)
        return static_cast<int>(name.size() + 1);
    if (c <= 0)
        return 0;
    size_t n = std::min<size_t>(name.size(), size_t(c) - 1);
    std::wmemcpy(lpName, name.data(), n);
    lpName[n] = L'\0';
    return static_cast<int>(n);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                 const INT* lpDx) {
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    CSurface* s = dc->Target();
    if (!s)
        return TRUE;
    RECT clip = dc->Clip();
    if (lprect && (options & ETO_OPAQUE))
        FillSurface(*s, dc->ToDevice(*lprect), clip, PixelOf(dc->bkColor));
    if (lprect && (options & ETO_CLIPPED)) {
        RECT r = dc->ToDevice(*lprect);
        IntersectRect(&clip, &clip, &r);
    }
    std::wstring_view text = lpString ? std::wstring_view(lpString, c) : std::wstring_view();
    CTextFont f = FontOf(*dc);
    POINT at = dc->ToDevice(x, y);
    if (dc->bkMode == OPAQUE && f.logFont.lfEscapement % 3600 == 0) {
        int w = 0;
        for (size_t i = 0; i < text.size(); ++i)
            w += lpDx ? lpDx[i] : CFontEngine::Instance().Advance(f.key, text[i]);
        FillSurface(*s, RECT{at.x, at.y, at.x + w, at.y + f.Height()}, clip, PixelOf(dc->bkColor));
    }
    DrawRun(*s, clip, at, f, text, lpDx, dc->textColor);
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
    if (c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    auto dc = FindDc(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0)) {
        if (dc)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CTextFont f = FontOf(*dc);
    std::wstring text(View(lpchText, cchText));
    if (!(format & DT_NOPREFIX))
        text = StripPrefixes(text);
    if (format & DT_EXPANDTABS) {
        std::wstring expanded;
        for (wchar_t ch : text)
            if (ch == L'\t')
                expanded.append(8 - expanded.size() % 8, L' ');
            else
                expanded += ch;
        text = expanded;
    }
    int width = lprc->right - lprc->left;
    std::vector<std::wstring> lines;
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t ch : text)
            if (ch != L'\r' && ch != L'\n')
                one += ch;
        lines.push_back(one);
    } else {
        for (const auto& line : SplitLines(text)) {
            if (format & DT_WORDBREAK) {
                auto wrapped = Wrap(f, line, width, (format & DT_EDITCONTROL) != 0);
                lines.insert(lines.end(), wrapped.begin(), wrapped.end());
            } else {
                lines.push_back(line);
            }
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (auto& line : lines)
            line = WithEllipsis(f, line, width);
        if ((format & DT_MODIFYSTRING) && lpchText && lines.size() == 1 && cchText != 0) {
            // The caller's buffer holds the shown text, as far as it reaches.
            auto* buffer = const_cast<LPWSTR>(lpchText);
            size_t room = cchText < 0 ? std::wcslen(lpchText) : static_cast<size_t>(cchText);
            size_t n = std::min(room, lines[0].size());
            std::wmemcpy(buffer, lines[0].data(), n);
            if (n < room)
                buffer[n] = L'\0';
        }
    }
    int lineHeight = f.Height();
    int total = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, Width(f, line));
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + total;
        return total;
    }
    int top = lprc->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = lprc->top + (lprc->bottom - lprc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = lprc->bottom - lineHeight;
    }
    CSurface* s = dc->Target();
    if (s) {
        RECT clip = dc->Clip();
        if (!(format & DT_NOCLIP)) {
            RECT r = dc->ToDevice(*lprc);
            IntersectRect(&clip, &clip, &r);
        }
        int y = top;
        for (const auto& line : lines) {
            int w = Width(f, line);
            int x = (format & DT_CENTER)  ? lprc->left + (width - w) / 2
                    : (format & DT_RIGHT) ? lprc->right - w
                                          : lprc->left;
            POINT at = dc->ToDevice(x, y);
            if (dc->bkMode == OPAQUE)
                FillSurface(*s, RECT{at.x, at.y, at.x + w, at.y + lineHeight}, clip, PixelOf(dc->bkColor));
            DrawRun(*s, clip, at, f, line, nullptr, dc->textColor);
            y += lineHeight;
        }
    }
    return top - lprc->top + total;
}
