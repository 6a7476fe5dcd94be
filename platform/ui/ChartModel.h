// What a time chart holds: X axis 0, the Y axes, the channels with their points, the annotations,
// the plot area and the chart-wide settings. Elements are shared so that the interfaces handed out
// for them outlive their removal (a removed element is marked and no longer belongs to the chart).
// Internal to platform_ui.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/ui/OleFont.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

struct ChartAxis {
    std::wstring name;
    bool visible = true;
    double min = 0.0;
    double span = 100.0;
    long labelMode = 0;
    std::wstring labelFormat;
    OLE_COLOR axisColor = 0;
    OLE_COLOR labelColor = 0;
    bool gridLines = false;
    bool removed = false;
};

struct ChartChannel {
    std::wstring name;
    std::wstring title;
    OLE_COLOR color = 0;
    bool visible = true;
    std::wstring yAxisName;
    std::vector<double> xs, ys;
    long lineStyle = 0;
    long lineWidth = 1;
    bool lineVisible = true;
    bool markersVisible = false;
    bool removed = false;
};

struct ChartAnnotation {
    std::wstring channelName;
    std::wstring text;
    CComPtr<COleFont> font; // made when first asked for or drawn
    OLE_COLOR color = 0;
    double x = 0.0, referenceX = 0.0, y = 0.0;
    bool visible = true;
    long positionMode = 0;
    long alignment = 0;
    bool removed = false;

    COleFont& Font();
    // The font it is drawn with, without making a font object for it.
    const SharedFont& DrawingFont() const;
};

struct ChartPlotArea {
    long frameStyle = 1;
    long backColor = -1;
    bool clipChannels = true;
    bool frameVisible = true;
    bool removed = false; // never: the chart's one plot area
};

class CChartModel {
public:
    CChartModel();

    std::shared_ptr<ChartAxis> xAxis;
    std::vector<std::shared_ptr<ChartAxis>> yAxes;
    std::vector<std::shared_ptr<ChartChannel>> channels;
    std::vector<std::shared_ptr<ChartAnnotation>> annotations;
    ChartPlotArea plotArea;
    bool legendVisible = true;
    bool titleBarVisible = true;
    bool frameVisible = true;
    OLE_COLOR backColor = 0x80000000 | 15; // the dialog face (COLOR_3DFACE)

    // Each new element gets a name of its kind and number and, for a channel, the next colour of
    // a palette of distinct ones. Answers the index.
    long AddChannel();
    long AddYAxis();
    long AddAnnotation();
    // False for an index out of range.
    bool RemoveChannel(long index);
    bool RemoveYAxis(long index);
    bool RemoveAnnotation(long index);
    // -1 when no element has the name (exact comparison; the first of equal names).
    long IndexOfChannel(std::wstring_view name) const;
    long IndexOfYAxis(std::wstring_view name) const;

    // Appends the point at `x` (days) and moves X axis 0 so that it ends at the newest point.
    long AddPoint(ChartChannel& channel, double x, double y);
    // Every point and annotation goes; channels and axes stay.
    void ClearAllData();

    // The Y axis a channel is drawn against: the one it names, else the first; null when none.
    const ChartAxis* AxisOf(const ChartChannel& channel) const;
    const ChartChannel* ChannelNamed(std::wstring_view name) const;
    // The newest X of all channels; false when there are no points.
    bool NewestX(double* x) const;

private:
    long m_channelsMade = 0, m_axesMade = 0;
};

// Local time in days since 1899-12-30, to the millisecond, from the platform's clock.
double ChartNow();

} // namespace ui
