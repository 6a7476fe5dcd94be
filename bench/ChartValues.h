// A new value in a time chart as the observe view makes it: the point, then its bold label at the
// point, a little above it. For the benchmarks that fill a chart with an hour of values.
#pragma once

#include "platform/ui/ChartInterfaces.h"

#include <cwchar>

namespace benchchart {

inline void AddValue(IChartControl* chart, IChartChannel* channel, double value) {
    long p = 0, a = 0;
    channel->AddPoint(value, &p);
    chart->AddAnnotation(&a);
    CComPtr<IChartAnnotation> label;
    chart->get_Annotation(a, &label);
    label->put_PositionMode(0);
    label->put_Alignment(1);
    CComBSTR name;
    channel->get_Name(&name);
    label->put_ChannelName(name);
    OLE_COLOR color = 0;
    channel->get_Color(&color);
    label->put_Color(color);
    wchar_t text[32];
    swprintf(text, 32, L"%.2f", value);
    label->put_Text(CComBSTR(text));
    CComPtr<IFont> font;
    label->get_Font(&font);
    font->put_Bold(TRUE);
    TEXTMETRICOLE tm{};
    font->QueryTextMetrics(&tm);
    double x = 0;
    channel->get_PointX(p, &x);
    label->put_X(x);
    label->put_ReferenceX(x);
    label->put_Y(value + 2);
    label->put_Visible(VARIANT_TRUE);
}

} // namespace benchchart
