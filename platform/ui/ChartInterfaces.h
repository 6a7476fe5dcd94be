// The time chart control "iPlotLibrary.iPlotX": channels of points over a shared X axis, one Y axis
// per channel, text annotations, all reached from the chart's main interface by index or by name.
// Indices are positions: removing an element moves the later ones down by one. A bad index answers
// DISP_E_BADINDEX, an unknown name E_INVALIDARG (IndexOf* answers -1 instead), a bad value
// E_INVALIDARG; an operation that fails changes nothing. An element removed from its chart answers
// E_UNEXPECTED.
// A chart and its elements live on the thread that made it, its window's thread.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/ui/OleFont.h"

// The chart's class; the control is created by its ProgID.
inline constexpr CLSID CLSID_ChartControl = DTM_GUID("{5B0E8C3A-7D21-4F6E-A9C4-3E12D8F07B61}");
inline constexpr wchar_t kChartProgId[] = L"iPlotLibrary.iPlotX";

// An axis. The X axis of time shows its labels as time of day (label mode 3) in its label format,
// where "hh", "nn" and "ss" stand for hours, minutes and seconds; other modes show numbers.
// The first colour draws the axis line and ticks, the second the labels; the switch draws grid
// lines across the plot area.
struct IChartAxis : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_Min(double* value) = 0;
    virtual HRESULT put_Min(double value) = 0;
    // Greater than 0.
    virtual HRESULT get_Span(double* value) = 0;
    virtual HRESULT put_Span(double value) = 0;
    // Min + span.
    virtual HRESULT get_Max(double* value) = 0;
    virtual HRESULT put_LabelMode(long mode) = 0;
    virtual HRESULT put_LabelFormat(BSTR format) = 0;
    virtual HRESULT put_AxisColor(OLE_COLOR color) = 0;
    virtual HRESULT put_LabelColor(OLE_COLOR color) = 0;
    virtual HRESULT put_GridLinesVisible(VARIANT_BOOL visible) = 0;

protected:
    ~IChartAxis() = default;
};
DTM_INTERFACE_IID(IChartAxis, "{C0FC6A66-D740-4962-97D5-E0ADD4658924}");

// Adding points: a new point's X is the current local time in days since 1899-12-30 (the clock of
// the platform), and X axis 0 moves so that the newest point stays in view.
struct IChartChannelPoints : IDispatch {
    virtual HRESULT AddPoint(double y, long* index) = 0;

protected:
    ~IChartChannelPoints() = default;
};
DTM_INTERFACE_IID(IChartChannelPoints, "{02537798-A7C9-42D3-A8EE-70088290EAA4}");

// A channel: its points drawn as a line against X axis 0 and the Y axis it names (the first Y axis
// when it names none that exists). Line style: 0 solid, 1 dashed, 2 dotted.
struct IChartChannel : IChartChannelPoints {
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT put_Title(BSTR title) = 0;
    virtual HRESULT get_Color(OLE_COLOR* color) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_YAxisName(BSTR* name) = 0;
    virtual HRESULT put_YAxisName(BSTR name) = 0;
    virtual HRESULT get_PointX(long index, double* x) = 0;
    virtual HRESULT get_PointY(long index, double* y) = 0;
    virtual HRESULT put_LineStyle(long style) = 0;
    // 1 to 10 pixels.
    virtual HRESULT put_LineWidth(long width) = 0;
    virtual HRESULT put_LineVisible(VARIANT_BOOL visible) = 0;
    virtual HRESULT put_MarkersVisible(VARIANT_BOOL visible) = 0;

protected:
    ~IChartChannel() = default;
};
DTM_INTERFACE_IID(IChartChannel, "{33DCF5CF-F9CD-4C49-88FF-F15725B8C1CD}");

// A text on the plot area. Position mode 0 places it in the units of X axis 0 and of its channel's
// Y axis, 1 in pixels from the plot area's top left; alignment 0 puts the text's left edge at the
// position, 1 its centre, 2 its right edge (vertically it is always centred). The reference X is
// the channel point the text belongs to.
struct IChartAnnotation : IDispatch {
    virtual HRESULT get_ChannelName(BSTR* name) = 0;
    virtual HRESULT put_ChannelName(BSTR name) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_Text(BSTR text) = 0;
    virtual HRESULT get_Font(IFont** font) = 0;
    virtual HRESULT put_Color(OLE_COLOR color) = 0;
    virtual HRESULT get_X(double* x) = 0;
    virtual HRESULT put_X(double x) = 0;
    virtual HRESULT get_ReferenceX(double* x) = 0;
    virtual HRESULT put_ReferenceX(double x) = 0;
    virtual HRESULT put_Y(double y) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
    virtual HRESULT put_PositionMode(long mode) = 0;
    virtual HRESULT put_Alignment(long alignment) = 0;

protected:
    ~IChartAnnotation() = default;
};
DTM_INTERFACE_IID(IChartAnnotation, "{217995A5-7C8E-4307-8750-34F4BEC14BB5}");

// Where the axes are drawn. Frame style: 0 none, 1 a line, 2 sunken; back colour -1 takes the
// chart's; channels clipped to the area while the switch is on.
struct IChartPlotArea : IDispatch {
    virtual HRESULT get_Width(long* pixels) = 0;
    virtual HRESULT get_Height(long* pixels) = 0;
    virtual HRESULT put_FrameStyle(long style) = 0;
    virtual HRESULT put_BackColor(long color) = 0;
    virtual HRESULT put_ClipChannels(VARIANT_BOOL clip) = 0;
    virtual HRESULT put_FrameVisible(VARIANT_BOOL visible) = 0;

protected:
    ~IChartPlotArea() = default;
};
DTM_INTERFACE_IID(IChartPlotArea, "{24DA2975-3806-46E5-BA56-DAC1F3C234DE}");

// The legend: the channels' titles in their colours, right of the plot area.
struct IChartLegend : IDispatch {
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;

protected:
    ~IChartLegend() = default;
};
DTM_INTERFACE_IID(IChartLegend, "{854A06F7-C75E-4A42-B757-B4C352FC8488}");

// The title bar above the plot area, with the time of the newest point.
struct IChartTitleBar : IDispatch {
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;

protected:
    ~IChartTitleBar() = default;
};
DTM_INTERFACE_IID(IChartTitleBar, "{0BFA465F-B214-41F6-B5D6-986D4991F257}");

// What applies to the whole chart: the frame around it, its background, and clearing the data
// (every point and annotation; channels and axes stay) and repainting.
struct IChartSettings : IDispatch {
    virtual HRESULT put_FrameVisible(VARIANT_BOOL visible) = 0;
    virtual HRESULT put_BackColor(OLE_COLOR color) = 0;
    virtual HRESULT ClearAllData() = 0;
    virtual HRESULT Repaint() = 0;

protected:
    ~IChartSettings() = default;
};
DTM_INTERFACE_IID(IChartSettings, "{DA8B2219-9220-439C-B93F-D04F485405C4}");

// The chart. It starts with X axis 0, the plot area, the legend and the title bar (one of each)
// and no channels, Y axes or annotations.
struct IChartControl : IChartSettings {
    virtual HRESULT get_XAxis(long index, IChartAxis** axis) = 0;
    virtual HRESULT get_PlotArea(long index, IChartPlotArea** area) = 0;
    virtual HRESULT get_Legend(long index, IChartLegend** legend) = 0;
    virtual HRESULT get_TitleBar(long index, IChartTitleBar** bar) = 0;

    virtual HRESULT AddChannel(long* index) = 0;
    virtual HRESULT get_Channel(long index, IChartChannel** channel) = 0;
    virtual HRESULT get_ChannelByName(BSTR name, IChartChannel** channel) = 0;
    virtual HRESULT IndexOfChannel(BSTR name, long* index) = 0;
    virtual HRESULT RemoveChannel(long index) = 0;

    virtual HRESULT AddYAxis(long* index) = 0;
    virtual HRESULT get_YAxis(long index, IChartAxis** axis) = 0;
    virtual HRESULT get_YAxisByName(BSTR name, IChartAxis** axis) = 0;
    virtual HRESULT IndexOfYAxis(BSTR name, long* index) = 0;
    virtual HRESULT RemoveYAxis(long index) = 0;

    virtual HRESULT AddAnnotation(long* index) = 0;
    virtual HRESULT get_AnnotationCount(long* count) = 0;
    virtual HRESULT get_Annotation(long index, IChartAnnotation** annotation) = 0;
    virtual HRESULT RemoveAnnotation(long index) = 0;

protected:
    ~IChartControl() = default;
};
DTM_INTERFACE_IID(IChartControl, "{D017E3C4-9CA0-4D94-9AA9-CF421E1AF6DD}");
