#include "platform/ui/ChartPainter.h"

#include "platform/ui/ControlModel.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/SystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace ui {
namespace {

constexpr int kTitleBarHeight = 20;
constexpr int kLegendWidth = 110;
constexpr int kYAxisWidth = 52;
constexpr int kXAxisHeight = 24;
constexpr int kMargin = 8;
constexpr int kTick = 4;
constexpr int kMinTimeLabelGap = 70; // pixels between time labels, "hh:nn:ss" and some air
constexpr int kMinValueLabelGap = 30;
constexpr double kSecondsPerDay = 86400.0;

COLORREF Rgb(OLE_COLOR color) {
    COLORREF rgb = 0;
    OleTranslateColor(color, nullptr, &rgb);
    return rgb;
}

// Maps axis units onto pixels of the plot area.
struct Scale {
    double min, span;
    int from, length; // pixel of min and the extent towards max (negative: upwards)
    double Pixel(double v) const { return from + (v - min) / span * length; }
};

int Clamp(double pixel) {
    return int(std::lround(std::clamp(pixel, -1.0e6, 1.0e6)));
}

bool IsTime(const ChartAxis& axis) {
    return axis.labelMode == 3;
}

// The distance between ticks: of nice seconds for time, 1, 2 or 5 times a power of ten else,
// at least `minPixels` apart.
double TickStep(const ChartAxis& axis, int lengthPixels, int minPixels) {
    double perPixel = axis.span / std::max(1, std::abs(lengthPixels));
    double wanted = perPixel * minPixels;
    if (IsTime(axis)) {
        static constexpr double kSeconds[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                              600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
        for (double s : kSeconds)
            if (s / kSecondsPerDay >= wanted)
                return s / kSecondsPerDay;
    }
    double magnitude = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= wanted)
            return m * magnitude;
    return 10 * magnitude;
}

std::wstring Label(const ChartAxis& axis, double value, double step) {
    if (IsTime(axis))
        return FormatTimeOfDay(value, axis.labelFormat.empty() ? L"hh:nn:ss" : axis.labelFormat);
    int decimals = std::clamp(int(-std::floor(std::log10(step))), 0, 9);
    if (std::fabs(value) < step / 2)
        value = 0; // no "-0"
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f", decimals, value);
    return text;
}

// The ticks of an axis within its range.
template <class F> void ForEachTick(const ChartAxis& axis, double step, F f) {
    if (!(step > 0) || !std::isfinite(axis.min) || axis.span / step > 1000)
        return;
    for (double t = std::ceil(axis.min / step - 1e-9) * step; t <= axis.min + axis.span + step * 1e-9;
         t += step)
        f(t);
}

void TextAt(HDC hdc, const std::wstring& text, int x, int y, UINT format, COLORREF color) {
    SetTextColor(hdc, color);
    SIZE size{};
    GetTextExtentPoint32W(hdc, text.c_str(), int(text.size()), &size);
    if (format & DT_CENTER)
        x -= size.cx / 2;
    else if (format & DT_RIGHT)
        x -= size.cx;
    if (format & DT_VCENTER)
        y -= size.cy / 2;
    TextOutW(hdc, x, y, text.c_str(), int(text.size()));
}

void Line(HDC hdc, int x0, int y0, int x1, int y1) {
    MoveToEx(hdc, x0, y0, nullptr);
    LineTo(hdc, x1, y1);
}

void PaintXAxis(HDC hdc, const ChartAxis& axis, const RECT& plot, const RECT& area) {
    CPen pen(CreatePen(PS_SOLID, 1, Rgb(axis.axisColor)));
    HGDIOBJ old = SelectObject(hdc, pen);
    Line(hdc, plot.left, area.top, plot.right, area.top);
    Scale x{axis.min, axis.span, plot.left, plot.right - plot.left};
    double step = TickStep(axis, plot.right - plot.left, kMinTimeLabelGap);
    ForEachTick(axis, step, [&](double t) {
        int px = Clamp(x.Pixel(t));
        Line(hdc, px, area.top, px, area.top + kTick);
        TextAt(hdc, Label(axis, t, step), px, area.top + kTick + 1, DT_CENTER, Rgb(axis.labelColor));
    });
    SelectObject(hdc, old);
}

void PaintYAxis(HDC hdc, const ChartAxis& axis, const RECT& plot, const RECT& area) {
    CPen pen(CreatePen(PS_SOLID, 1, Rgb(axis.axisColor)));
    HGDIOBJ old = SelectObject(hdc, pen);
    int lineX = area.right - 1;
    Line(hdc, lineX, plot.top, lineX, plot.bottom);
    Scale y{axis.min, axis.span, plot.bottom - 1, -(plot.bottom - plot.top - 1)};
    double step = TickStep(axis, plot.bottom - plot.top, kMinValueLabelGap);
    ForEachTick(axis, step, [&](double t) {
        int py = Clamp(y.Pixel(t));
        Line(hdc, lineX - kTick, py, lineX, py);
        TextAt(hdc, Label(axis, t, step), lineX - kTick - 2, py, DT_RIGHT | DT_VCENTER, Rgb(axis.labelColor));
    });
    SelectObject(hdc, old);
}

void PaintGrid(HDC hdc, const CChartModel& model, const ChartLayout& layout) {
    CPen pen(CreatePen(PS_DOT, 1, RGB(200, 200, 200)));
    HGDIOBJ old = SelectObject(hdc, pen);
    const RECT& plot = layout.plot;
    if (model.xAxis->gridLines) {
        Scale x{model.xAxis->min, model.xAxis->span, plot.left, plot.right - plot.left};
        ForEachTick(
            *model.xAxis, TickStep(*model.xAxis, plot.right - plot.left, kMinTimeLabelGap),
            [&](double t) { Line(hdc, Clamp(x.Pixel(t)), plot.top, Clamp(x.Pixel(t)), plot.bottom); });
    }
    for (auto& [axis, area] : layout.yAxes)
        if (axis->gridLines) {
            Scale y{axis->min, axis->span, plot.bottom - 1, -(plot.bottom - plot.top - 1)};
            ForEachTick(*axis, TickStep(*axis, plot.bottom - plot.top, kMinValueLabelGap), [&](double t) {
                Line(hdc, plot.left, Clamp(y.Pixel(t)), plot.right, Clamp(y.Pixel(t)));
            });
        }
    SelectObject(hdc, old);
}

Scale YScale(const ChartAxis& axis, const RECT& plot) {
    return {axis.min, axis.span, plot.bottom - 1, -(plot.bottom - plot.top - 1)};
}

// The points within X axis 0 and one on either side, so that the line runs to the edges.
void PaintChannel(HDC hdc, const ChartChannel& channel, const ChartAxis& xAxis, const ChartAxis& yAxis,
                  const RECT& plot) {
    Scale x{xAxis.min, xAxis.span, plot.left, plot.right - plot.left};
    Scale y = YScale(yAxis, plot);
    size_t n = channel.xs.size();
    if (n == 0)
        return;
    // Points arrive in time order; the search only narrows what is drawn.
    size_t first =
        size_t(std::lower_bound(channel.xs.begin(), channel.xs.end(), xAxis.min) - channel.xs.begin());
    first = first > 0 ? first - 1 : 0;
    COLORREF color = Rgb(channel.color);
    CPen pen(CreatePen(channel.lineStyle == 1   ? PS_DASH
                       : channel.lineStyle == 2 ? PS_DOT
                                                : PS_SOLID,
                       channel.lineWidth, color));
    HGDIOBJ old = SelectObject(hdc, pen);
    double end = xAxis.min + xAxis.span;
    bool started = false;
    for (size_t i = first; i < n; ++i) {
        int px = Clamp(x.Pixel(channel.xs[i])), py = Clamp(y.Pixel(channel.ys[i]));
        if (channel.lineVisible) {
            if (started)
                LineTo(hdc, px, py);
            else
                MoveToEx(hdc, px, py, nullptr);
            started = true;
        }
        if (channel.markersVisible) {
            RECT marker{px - 2, py - 2, px + 3, py + 3};
            CBrush brush(CreateSolidBrush(color));
            FillRect(hdc, &marker, brush);
            MoveToEx(hdc, px, py, nullptr);
        }
        if (channel.xs[i] > end)
            break;
    }
    if (channel.lineVisible && started) { // LineTo leaves out the last pixel
        POINT at{};
        MoveToEx(hdc, 0, 0, &at);
        SetPixel(hdc, at.x, at.y, color);
    }
    SelectObject(hdc, old);
}

// Where labels lie, in cells of a few pixels: a label whose cells newer labels have mostly taken
// would only thicken an unreadable pile, and is left out.
class CLabelCover {
public:
    explicit CLabelCover(const RECT& area)
        : m_area(area), m_columns((area.right - area.left) / kCell + 1),
          m_rows((area.bottom - area.top) / kCell + 1), m_taken(size_t(m_columns) * size_t(m_rows)) {}

    // False when three quarters of the box were covered already; it is taken either way. A box
    // wholly outside the area is covered.
    bool Take(RECT box) {
        box.left = std::max(box.left, m_area.left);
        box.top = std::max(box.top, m_area.top);
        box.right = std::min(box.right, m_area.right);
        box.bottom = std::min(box.bottom, m_area.bottom);
        if (box.right <= box.left || box.bottom <= box.top)
            return false;
        int c0 = (box.left - m_area.left) / kCell, c1 = (box.right - 1 - m_area.left) / kCell;
        int r0 = (box.top - m_area.top) / kCell, r1 = (box.bottom - 1 - m_area.top) / kCell;
        int fresh = 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                std::vector<bool>::reference cell = m_taken[size_t(r) * size_t(m_columns) + size_t(c)];
                fresh += !cell;
                cell = true;
            }
        return fresh * 4 > (r1 - r0 + 1) * (c1 - c0 + 1);
    }

private:
    static constexpr int kCell = 4;
    RECT m_area;
    int m_columns, m_rows;
    std::vector<bool> m_taken;
};

void PaintAnnotations(HDC hdc, const CChartModel& model, const RECT& plot, const RECT& client) {
    std::unordered_map<std::wstring_view, const ChartAxis*> axisOfChannel;
    for (const auto& channel : model.channels)
        axisOfChannel.emplace(channel->name, model.AxisOf(*channel));
    const ChartAxis& xAxis = *model.xAxis;
    Scale x{xAxis.min, xAxis.span, plot.left, plot.right - plot.left};
    struct Placed {
        const ChartAnnotation* annotation;
        int x, y;
    };
    // Newest first, as they lie on top.
    std::vector<Placed> shown;
    CLabelCover cover(model.plotArea.clipChannels ? plot : client);
    for (auto it = model.annotations.rbegin(); it != model.annotations.rend(); ++it) {
        const ChartAnnotation& annotation = **it;
        if (!annotation.visible || annotation.text.empty())
            continue;
        double px = 0, py = 0;
        if (annotation.positionMode == 1) {
            px = plot.left + annotation.x;
            py = plot.top + annotation.y;
        } else {
            auto found = axisOfChannel.find(annotation.channelName);
            if (found == axisOfChannel.end() || !found->second)
                continue;
            px = x.Pixel(annotation.x);
            py = YScale(*found->second, plot).Pixel(annotation.y);
        }
        const TEXTMETRICW& tm = annotation.DrawingFont().metrics;
        int w = int(annotation.text.size()) * tm.tmAveCharWidth, h = tm.tmHeight;
        int left = annotation.alignment == 1   ? Clamp(px) - w / 2
                   : annotation.alignment == 2 ? Clamp(px) - w
                                               : Clamp(px);
        RECT box{left, Clamp(py) - h / 2, left + w, Clamp(py) + h - h / 2};
        if (cover.Take(box))
            shown.push_back({&annotation, Clamp(px), Clamp(py)});
    }
    HGDIOBJ oldFont = GetCurrentObject(hdc, OBJ_FONT);
    HFONT current = nullptr;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const ChartAnnotation& annotation = *it->annotation;
        HFONT font = annotation.DrawingFont().handle;
        if (font != current) {
            SelectObject(hdc, font);
            current = font;
        }
        UINT align = annotation.alignment == 1 ? DT_CENTER : annotation.alignment == 2 ? DT_RIGHT : DT_LEFT;
        TextAt(hdc, annotation.text, it->x, it->y, align | DT_VCENTER, Rgb(annotation.color));
    }
    SelectObject(hdc, oldFont);
}

void PaintLegend(HDC hdc, const CChartModel& model, const RECT& area) {
    int y = area.top + 4;
    for (const auto& channel : model.channels) {
        if (!channel->visible)
            continue;
        RECT swatch{area.left + 4, y + 4, area.left + 16, y + 10};
        CBrush brush(CreateSolidBrush(Rgb(channel->color)));
        FillRect(hdc, &swatch, brush);
        TextAt(hdc, channel->title, area.left + 20, y, DT_LEFT, GetSysColor(COLOR_WINDOWTEXT));
        y += 15;
    }
}

void PaintTitleBar(HDC hdc, const CChartModel& model, const RECT& area) {
    FillRect(hdc, &area, GetSysColorBrush(COLOR_3DFACE));
    double newest = 0;
    if (model.NewestX(&newest))
        TextAt(hdc, FormatTimeOfDay(newest, L"hh:nn:ss"), (area.left + area.right) / 2,
               (area.top + area.bottom) / 2, DT_CENTER | DT_VCENTER, GetSysColor(COLOR_WINDOWTEXT));
}

} // namespace

ChartLayout LayoutChart(const CChartModel& model, const RECT& client) {
    ChartLayout layout;
    RECT rest = client;
    if (model.titleBarVisible) {
        layout.titleBar = {rest.left, rest.top, rest.right, rest.top + kTitleBarHeight};
        rest.top = layout.titleBar.bottom;
    }
    if (model.legendVisible) {
        layout.legend = {std::max(rest.left, rest.right - kLegendWidth), rest.top, rest.right, rest.bottom};
        rest.right = layout.legend.left;
    }
    rest.top += kMargin;
    rest.right -= kMargin;
    rest.bottom -= model.xAxis->visible ? kXAxisHeight : kMargin;
    int left = rest.left + kMargin;
    for (const auto& axis : model.yAxes)
        if (axis->visible)
            left += kYAxisWidth;
    layout.plot = {std::min(left, rest.right), rest.top, rest.right, std::max(rest.top, rest.bottom)};
    int x = layout.plot.left;
    for (const auto& axis : model.yAxes)
        if (axis->visible) {
            layout.yAxes.push_back(
                {axis.get(), RECT{x - kYAxisWidth, layout.plot.top, x, layout.plot.bottom}});
            x -= kYAxisWidth;
        }
    layout.xAxis = {layout.plot.left, layout.plot.bottom, layout.plot.right,
                    layout.plot.bottom + kXAxisHeight};
    return layout;
}

void PaintChart(HDC hdc, const CChartModel& model, const RECT& client) {
    ChartLayout layout = LayoutChart(model, client);
    CBrush back(CreateSolidBrush(Rgb(model.backColor)));
    FillRect(hdc, &client, back);
    if (model.frameVisible)
        FrameRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(hdc, TRANSPARENT);
    if (model.titleBarVisible)
        PaintTitleBar(hdc, model, layout.titleBar);
    if (model.legendVisible)
        PaintLegend(hdc, model, layout.legend);

    const RECT& plot = layout.plot;
    const ChartPlotArea& area = model.plotArea;
    CBrush plotBack(
        CreateSolidBrush(area.backColor == -1 ? Rgb(model.backColor) : Rgb(OLE_COLOR(area.backColor))));
    FillRect(hdc, &plot, plotBack);
    PaintGrid(hdc, model, layout);
    if (area.frameVisible && area.frameStyle == 1)
        FrameRect(hdc, &plot, GetSysColorBrush(COLOR_WINDOWFRAME));
    else if (area.frameVisible && area.frameStyle == 2)
        Edge3d(hdc, plot, true);
    if (model.xAxis->visible)
        PaintXAxis(hdc, *model.xAxis, plot, layout.xAxis);
    for (auto& [axis, rect] : layout.yAxes)
        PaintYAxis(hdc, *axis, plot, rect);

    if (area.clipChannels)
        IntersectClipRect(hdc, plot.left + 1, plot.top + 1, plot.right - 1, plot.bottom - 1);
    for (const auto& channel : model.channels)
        if (channel->visible)
            if (const ChartAxis* axis = model.AxisOf(*channel))
                PaintChannel(hdc, *channel, *model.xAxis, *axis, plot);
    PaintAnnotations(hdc, model, plot, client);
    SelectObject(hdc, oldFont);
}

std::wstring FormatTimeOfDay(double days, std::wstring_view format) {
    long long seconds = std::llround(days * kSecondsPerDay) % 86400;
    if (seconds < 0)
        seconds += 86400;
    long long parts[] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    std::wstring out;
    for (size_t i = 0; i < format.size();) {
        wchar_t c = format[i];
        int field = c == L'h' || c == L'H' ? 0 : c == L'n' || c == L'N' ? 1 : c == L's' || c == L'S' ? 2 : -1;
        if (field < 0) {
            out += c;
            ++i;
            continue;
        }
        bool twoDigits = i + 1 < format.size() && format[i + 1] == c;
        wchar_t digits[8];
        std::swprintf(digits, 8, twoDigits ? L"%02lld" : L"%lld", parts[field]);
        out += digits;
        i += twoDigits ? 2 : 1;
    }
    return out;
}

} // namespace ui
