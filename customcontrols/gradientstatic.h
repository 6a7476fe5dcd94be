// The painter of a heading strip: a static window painted with a horizontal colour gradient and
// its text in bold on top. It attaches to a static window it does not own, after the window's own
// procedure and object, and takes nothing but WM_PAINT from it. User-interface thread.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Rect.h"
#include "platform/win32/WindowImpl.h"

#include <array>

// The band geometry and colours of a gradient, apart from any painting.
struct GradientBand {
    RECT rect;
    COLORREF color;
};

class CGradient {
public:
    static constexpr int kBands = 255;

    // Band i of the rectangle: its edges at left + i × width / 255 (single precision, cut), its
    // colour start + (end − start) × i / 255 per channel, cut. The last band is one step short of
    // the end colour.
    static GradientBand Band(const RECT& rect, COLORREF start, COLORREF end, int i) {
        const float step = static_cast<float>(rect.right - rect.left) / kBands;
        const RECT band{rect.left + static_cast<int>(static_cast<float>(i) * step), rect.top,
                        rect.left + static_cast<int>(static_cast<float>(i + 1) * step), rect.bottom};
        auto channel = [i](int from, int to) {
            return static_cast<BYTE>(from + static_cast<double>(to - from) * i / kBands);
        };
        return {band,
                RGB(channel(GetRValue(start), GetRValue(end)), channel(GetGValue(start), GetGValue(end)),
                    channel(GetBValue(start), GetBValue(end)))};
    }

    static void Draw(CDCHandle dc, const RECT& rect, COLORREF start, COLORREF end) {
        for (int i = 0; i < kBands; ++i) {
            const GradientBand band = Band(rect, start, end, i);
            dc.FillSolidRect(&band.rect, band.color);
        }
    }
};

// TBase: the wrapper of the static window class.
template <class TBase> class CGradientStaticT : public CMessageMap {
public:
    static constexpr int kTextMargin = 10;

    CGradientStaticT() = default;
    CGradientStaticT(const CGradientStaticT&) = delete;
    CGradientStaticT& operator=(const CGradientStaticT&) = delete;

    BOOL SubclassWindow(HWND window) { return m_window.SubclassWindow(window); }
    void SetStartColor(COLORREF color) { m_startColor = color; }
    void SetEndColor(COLORREF color) { m_endColor = color; }
    COLORREF GetStartColor() const { return m_startColor; }
    COLORREF GetEndColor() const { return m_endColor; }

    BEGIN_MSG_MAP(CGradientStaticT)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        CPaintDC dc(m_window.m_hWnd);
        RECT client{};
        m_window.GetClientRect(&client);
        CGradient::Draw(dc, client, m_startColor, m_endColor);
        dc.SetTextColor(m_textColor);
        if (m_boldFont.IsNull())
            CreateBoldFont();
        std::array<wchar_t, 1024> text{};
        const int length = m_window.GetWindowText(text.data(), static_cast<int>(text.size()));
        HFONT previous = dc.SelectFont(m_boldFont);
        dc.SetBkMode(TRANSPARENT);
        ::OffsetRect(&client, kTextMargin, 0);
        dc.DrawText(text.data(), length, &client, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc.SelectFont(previous);
        return 0;
    }

    // The window's font, else the stock one, in weight 700; kept for every later paint.
    void CreateBoldFont() {
        auto font = reinterpret_cast<HFONT>(m_window.SendMessage(WM_GETFONT));
        if (!font)
            font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        ::GetObjectW(font, sizeof m_logFont, &m_logFont);
        m_logFont.lfWeight = FW_BOLD;
        m_boldFont.CreateFontIndirect(&m_logFont);
    }

    CContainedWindowT<TBase> m_window{this};
    COLORREF m_startColor = 0;
    COLORREF m_endColor = 0;
    COLORREF m_textColor = ::GetSysColor(COLOR_CAPTIONTEXT);
    CFont m_boldFont;
    LOGFONTW m_logFont{};
};
