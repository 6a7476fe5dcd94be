#include "HostedControl.h"

#include "platform/com/Variant.h"
#include "platform/ui/ChartInterfaces.h"
#include "platform/ui/ChartPainter.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kSecond = 1.0 / 86400;

CComPtr<IChartControl> NewChart() {
    CComPtr<IChartControl> chart;
    EXPECT_EQ(S_OK, chart.CoCreateInstance(kChartProgId));
    return chart;
}

std::wstring Name(IChartChannel* channel) {
    CComBSTR name;
    EXPECT_EQ(S_OK, channel->get_Name(&name));
    return std::wstring(name.view());
}

// Two channels named "A" and "B" on their own Y axes, and one annotation on each.
struct TwoChannels {
    TwoChannels() {
        for (const wchar_t* name : {L"A", L"B"}) {
            long n = -1, y = -1, a = -1;
            EXPECT_EQ(S_OK, chart->AddChannel(&n));
            EXPECT_EQ(S_OK, chart->AddYAxis(&y));
            CComPtr<IChartChannel> channel;
            CComPtr<IChartAxis> axis;
            EXPECT_EQ(S_OK, chart->get_Channel(n, &channel));
            EXPECT_EQ(S_OK, chart->get_YAxis(y, &axis));
            EXPECT_EQ(S_OK, channel->put_Name(CComBSTR(name)));
            EXPECT_EQ(S_OK, axis->put_Name(CComBSTR(name)));
            EXPECT_EQ(S_OK, channel->put_YAxisName(CComBSTR(name)));
            EXPECT_EQ(S_OK, chart->AddAnnotation(&a));
            CComPtr<IChartAnnotation> annotation;
            EXPECT_EQ(S_OK, chart->get_Annotation(a, &annotation));
            EXPECT_EQ(S_OK, annotation->put_ChannelName(CComBSTR(name)));
        }
    }
    CComPtr<IChartControl> chart = NewChart();
};

TEST(Chart, ElementsAreFoundByIndexAndByNameAndMoveDownWhenAnEarlierOneGoes) {
    TwoChannels two;
    IChartControl* chart = two.chart;
    long index = 7;
    EXPECT_EQ(S_OK, chart->IndexOfChannel(CComBSTR(L"B"), &index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(S_OK, chart->IndexOfYAxis(CComBSTR(L"B"), &index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(S_OK, chart->IndexOfChannel(CComBSTR(L"b"), &index));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(S_OK, chart->IndexOfYAxis(CComBSTR(L"C"), &index));
    EXPECT_EQ(-1, index);

    CComPtr<IChartChannel> a, byName;
    CComPtr<IChartAxis> axisB;
    ASSERT_EQ(S_OK, chart->get_Channel(0, &a));
    ASSERT_EQ(S_OK, chart->get_ChannelByName(CComBSTR(L"B"), &byName));
    EXPECT_EQ(L"B", Name(byName));
    EXPECT_EQ(E_INVALIDARG, chart->get_ChannelByName(CComBSTR(L"C"), &byName));
    EXPECT_EQ(nullptr, byName.p);
    ASSERT_EQ(S_OK, chart->get_YAxisByName(CComBSTR(L"B"), &axisB));

    // Removing the first of each kind moves the second to index 0.
    EXPECT_EQ(S_OK, chart->RemoveChannel(0));
    EXPECT_EQ(S_OK, chart->RemoveYAxis(0));
    EXPECT_EQ(S_OK, chart->RemoveAnnotation(0));
    EXPECT_EQ(S_OK, chart->IndexOfChannel(CComBSTR(L"B"), &index));
    EXPECT_EQ(0, index);
    EXPECT_EQ(S_OK, chart->IndexOfYAxis(CComBSTR(L"B"), &index));
    EXPECT_EQ(0, index);
    long count = 0;
    EXPECT_EQ(S_OK, chart->get_AnnotationCount(&count));
    EXPECT_EQ(1, count);
    CComPtr<IChartAnnotation> left;
    ASSERT_EQ(S_OK, chart->get_Annotation(0, &left));
    CComBSTR channelName;
    EXPECT_EQ(S_OK, left->get_ChannelName(&channelName));
    EXPECT_EQ(L"B", channelName.view());
    // The interface of a removed element no longer reaches the chart; the others still do.
    CComBSTR gone;
    EXPECT_EQ(E_UNEXPECTED, a->get_Name(&gone));
    EXPECT_EQ(E_UNEXPECTED, a->AddPoint(1.0, nullptr));
    EXPECT_EQ(S_OK, axisB->put_Span(50));
}

TEST(Chart, ABadIndexAnswersBadIndexForEveryKind) {
    TwoChannels two;
    IChartControl* chart = two.chart;
    CComPtr<IChartChannel> channel;
    CComPtr<IChartAxis> axis;
    CComPtr<IChartAnnotation> annotation;
    CComPtr<IChartPlotArea> area;
    CComPtr<IChartLegend> legend;
    CComPtr<IChartTitleBar> bar;
    for (long bad : {-1L, 2L}) {
        EXPECT_EQ(DISP_E_BADINDEX, chart->get_Channel(bad, &channel));
        EXPECT_EQ(DISP_E_BADINDEX, chart->get_YAxis(bad, &axis));
        EXPECT_EQ(DISP_E_BADINDEX, chart->get_Annotation(bad, &annotation));
        EXPECT_EQ(DISP_E_BADINDEX, chart->RemoveChannel(bad));
        EXPECT_EQ(DISP_E_BADINDEX, chart->RemoveYAxis(bad));
        EXPECT_EQ(DISP_E_BADINDEX, chart->RemoveAnnotation(bad));
    }
    for (long bad : {-1L, 1L}) {
        EXPECT_EQ(DISP_E_BADINDEX, chart->get_XAxis(bad, &axis));
        EXPECT_EQ(DISP_E_BADINDEX, chart->get_PlotArea(bad, &area));
        EXPECT_EQ(DISP_E_BADINDEX, chart->get_Legend(bad, &legend));
        EXPECT_EQ(DISP_E_BADINDEX, chart->get_TitleBar(bad, &bar));
    }
    ASSERT_EQ(S_OK, chart->get_Channel(0, &channel));
    double x = 0;
    EXPECT_EQ(DISP_E_BADINDEX, channel->get_PointX(0, &x));
    long count = 0;
    EXPECT_EQ(S_OK, chart->get_AnnotationCount(&count));
    EXPECT_EQ(2, count);
}

TEST(Chart, AValueItRefusesChangesNothing) {
    TwoChannels two;
    CComPtr<IChartAxis> axis;
    CComPtr<IChartChannel> channel;
    CComPtr<IChartAnnotation> annotation;
    CComPtr<IChartPlotArea> area;
    ASSERT_EQ(S_OK, two.chart->get_YAxis(0, &axis));
    ASSERT_EQ(S_OK, two.chart->get_Channel(0, &channel));
    ASSERT_EQ(S_OK, two.chart->get_Annotation(0, &annotation));
    ASSERT_EQ(S_OK, two.chart->get_PlotArea(0, &area));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(E_INVALIDARG, axis->put_Span(0));
    EXPECT_EQ(E_INVALIDARG, axis->put_Span(-5));
    EXPECT_EQ(E_INVALIDARG, axis->put_Span(nan));
    EXPECT_EQ(E_INVALIDARG, axis->put_Min(inf));
    EXPECT_EQ(E_INVALIDARG, axis->put_AxisColor(0x01000003));  // a palette index
    EXPECT_EQ(E_INVALIDARG, axis->put_LabelColor(0x800000FF)); // no such system colour
    EXPECT_EQ(E_INVALIDARG, channel->AddPoint(nan, nullptr));
    EXPECT_EQ(E_INVALIDARG, channel->put_LineWidth(0));
    EXPECT_EQ(E_INVALIDARG, channel->put_LineStyle(3));
    EXPECT_EQ(E_INVALIDARG, annotation->put_X(nan));
    EXPECT_EQ(E_INVALIDARG, annotation->put_Alignment(3));
    EXPECT_EQ(E_INVALIDARG, annotation->put_PositionMode(2));
    EXPECT_EQ(E_INVALIDARG, area->put_FrameStyle(-1));
    EXPECT_EQ(E_INVALIDARG, two.chart->put_BackColor(0x7F000000));
    EXPECT_EQ(E_POINTER, two.chart->IndexOfChannel(CComBSTR(L"A"), nullptr));

    double min = 1, span = 0, max = 0, x = 1;
    EXPECT_EQ(S_OK, axis->get_Min(&min));
    EXPECT_EQ(S_OK, axis->get_Span(&span));
    EXPECT_EQ(S_OK, axis->get_Max(&max));
    EXPECT_EQ(0.0, min);
    EXPECT_EQ(100.0, span);
    EXPECT_EQ(100.0, max);
    EXPECT_EQ(DISP_E_BADINDEX, channel->get_PointY(0, &x));
    EXPECT_EQ(S_OK, annotation->get_X(&x));
    EXPECT_EQ(0.0, x);
}

TEST(Chart, ANewPointTakesTheClocksDayCountAndXAxisZeroFollowsIt) {
    win32::CManualClock clock;
    TwoChannels two;
    CComPtr<IChartChannel> channel;
    CComPtr<IChartAxis> xAxis;
    ASSERT_EQ(S_OK, two.chart->get_Channel(1, &channel));
    ASSERT_EQ(S_OK, two.chart->get_XAxis(0, &xAxis));
    ASSERT_EQ(S_OK, xAxis->put_Span(60 * kSecond));
    clock.Advance(250);

    SYSTEMTIME now{};
    GetLocalTime(&now);
    DOUBLE days = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&now, &days));
    days += now.wMilliseconds / 86400000.0;

    long first = -1, second = -1;
    ASSERT_EQ(S_OK, channel->AddPoint(5.0, &first));
    clock.Advance(1500);
    ASSERT_EQ(S_OK, channel->AddPoint(-2.5, &second));
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    double x0 = 0, x1 = 0, y1 = 0, min = 0, max = 0;
    ASSERT_EQ(S_OK, channel->get_PointX(0, &x0));
    ASSERT_EQ(S_OK, channel->get_PointX(1, &x1));
    ASSERT_EQ(S_OK, channel->get_PointY(1, &y1));
    EXPECT_DOUBLE_EQ(days, x0);
    EXPECT_NEAR(1.5 * kSecond, x1 - x0, 1e-9);
    EXPECT_EQ(-2.5, y1);
    ASSERT_EQ(S_OK, xAxis->get_Min(&min));
    ASSERT_EQ(S_OK, xAxis->get_Max(&max));
    EXPECT_DOUBLE_EQ(x1, max);
    EXPECT_NEAR(60 * kSecond, max - min, 1e-9);
}

TEST(Chart, AnAnnotationsFontIsAnOleFontThatTurnsBold) {
    TwoChannels two;
    CComPtr<IChartAnnotation> annotation;
    ASSERT_EQ(S_OK, two.chart->get_Annotation(0, &annotation));
    CComPtr<IFont> font, again;
    ASSERT_EQ(S_OK, annotation->get_Font(&font));
    ASSERT_EQ(S_OK, annotation->get_Font(&again));
    EXPECT_EQ(font.p, again.p); // one font per annotation
    TEXTMETRICOLE normal{}, bold{};
    ASSERT_EQ(S_OK, font->QueryTextMetrics(&normal));
    ASSERT_EQ(S_OK, font->put_Bold(TRUE));
    ASSERT_EQ(S_OK, font->QueryTextMetrics(&bold));
    BOOL isBold = FALSE;
    EXPECT_EQ(S_OK, font->get_Bold(&isBold));
    EXPECT_TRUE(isBold);
    EXPECT_GT(normal.tmHeight, 0);
    EXPECT_GT(normal.tmAveCharWidth, 0);
    EXPECT_EQ(FW_BOLD, bold.tmWeight);
    EXPECT_GE(bold.tmAveCharWidth, normal.tmAveCharWidth);
    EXPECT_EQ(E_POINTER, font->QueryTextMetrics(nullptr));
}

TEST(Chart, OleColoursTranslateToRgb) {
    struct Case {
        OLE_COLOR in;
        HRESULT hr;
        COLORREF out;
    } cases[] = {
        {RGB(1, 2, 3), S_OK, RGB(1, 2, 3)},
        {0x02000000 | RGB(4, 5, 6), S_OK, RGB(4, 5, 6)},
        {0x80000000 | COLOR_WINDOW, S_OK, GetSysColor(COLOR_WINDOW)},
        {0x80000000 | 31, E_INVALIDARG, 0xABCDEF},
        {0x01000002, E_INVALIDARG, 0xABCDEF},
        {0x40000000, E_INVALIDARG, 0xABCDEF},
    };
    for (const Case& c : cases) {
        COLORREF out = 0xABCDEF;
        EXPECT_EQ(c.hr, OleTranslateColor(c.in, nullptr, &out)) << std::hex << c.in;
        EXPECT_EQ(c.out, out) << std::hex << c.in;
    }
}

TEST(Chart, TimeLabelsShowTheTimeOfDayToTheNearestSecond) {
    struct Case {
        double days;
        const wchar_t* format;
        const wchar_t* text;
    } cases[] = {
        {46000.5, L"hh:nn:ss", L"12:00:00"},
        {46000 + (3600 * 9 + 60 * 5 + 7) * kSecond, L"hh:nn:ss", L"09:05:07"},
        {46000 + (3600 * 9 + 60 * 5 + 7) * kSecond, L"h:n:s", L"9:5:7"},
        {46000 + 86399.6 * kSecond, L"hh:nn:ss", L"00:00:00"}, // rounds into the next day
        {46000.25, L"[hh] nn", L"[06] 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, ui::FormatTimeOfDay(c.days, c.format)) << c.days;
}

// Two curves in their colours with their axes and a label; what is hidden is not drawn.
TEST(Chart, PaintsTwoCurvesWithTheirAxesAndALabel) {
    win32::CManualClock clock;
    test::CHostedControl host(CLSID_ChartControl, {400, 300});
    CComPtr<IChartControl> chart = host.As<IChartControl>();
    ASSERT_TRUE(chart);
    CComPtr<IChartLegend> legend;
    ASSERT_EQ(S_OK, chart->get_Legend(0, &legend));
    ASSERT_EQ(S_OK, legend->put_Visible(VARIANT_FALSE));
    ASSERT_EQ(S_OK, chart->put_BackColor(RGB(255, 255, 255)));
    CComPtr<IChartAxis> xAxis;
    ASSERT_EQ(S_OK, chart->get_XAxis(0, &xAxis));
    ASSERT_EQ(S_OK, xAxis->put_LabelMode(3));
    ASSERT_EQ(S_OK, xAxis->put_LabelFormat(CComBSTR(L"hh:nn:ss")));
    ASSERT_EQ(S_OK, xAxis->put_Span(20 * kSecond));

    OLE_COLOR colors[2] = {};
    for (long i = 0; i < 2; ++i) {
        long n = 0, y = 0;
        ASSERT_EQ(S_OK, chart->AddChannel(&n));
        ASSERT_EQ(S_OK, chart->AddYAxis(&y));
        CComPtr<IChartChannel> channel;
        CComPtr<IChartAxis> axis;
        ASSERT_EQ(S_OK, chart->get_Channel(n, &channel));
        ASSERT_EQ(S_OK, chart->get_YAxis(y, &axis));
        ASSERT_EQ(S_OK, channel->get_Color(&colors[i]));
        CComBSTR name;
        ASSERT_EQ(S_OK, axis->get_Name(&name));
        ASSERT_EQ(S_OK, channel->put_YAxisName(name));
        ASSERT_EQ(S_OK, axis->put_AxisColor(colors[i]));
        ASSERT_EQ(S_OK, axis->put_LabelColor(colors[i]));
        ASSERT_EQ(S_OK, channel->put_LineWidth(2));
    }
    ASSERT_NE(colors[0], colors[1]);
    CComPtr<IChartChannel> a, b;
    ASSERT_EQ(S_OK, chart->get_Channel(0, &a));
    ASSERT_EQ(S_OK, chart->get_Channel(1, &b));
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(S_OK, a->AddPoint(10 + 5 * i, nullptr));
        ASSERT_EQ(S_OK, b->AddPoint(90 - 4 * i, nullptr));
        clock.Advance(1000);
    }
    long index = 0;
    double x = 0;
    ASSERT_EQ(S_OK, chart->AddAnnotation(&index));
    CComPtr<IChartAnnotation> label;
    ASSERT_EQ(S_OK, chart->get_Annotation(index, &label));
    ASSERT_EQ(S_OK, a->get_PointX(7, &x));
    CComBSTR aName;
    ASSERT_EQ(S_OK, a->get_Name(&aName));
    ASSERT_EQ(S_OK, label->put_ChannelName(aName));
    ASSERT_EQ(S_OK, label->put_Text(CComBSTR(L"42.5 bar")));
    ASSERT_EQ(S_OK, label->put_Color(RGB(0, 0, 0)));
    ASSERT_EQ(S_OK, label->put_X(x));
    ASSERT_EQ(S_OK, label->put_Y(80));
    ASSERT_EQ(S_OK, label->put_Alignment(1));
    EXPECT_TRUE(ui::SaveSnapshotForPeople(host.top, L"chart"));

    COLORREF rgbA = 0, rgbB = 0;
    ASSERT_EQ(S_OK, OleTranslateColor(colors[0], nullptr, &rgbA));
    ASSERT_EQ(S_OK, OleTranslateColor(colors[1], nullptr, &rgbB));
    CComPtr<IChartPlotArea> area;
    ASSERT_EQ(S_OK, chart->get_PlotArea(0, &area));
    long width = 0, height = 0;
    ASSERT_EQ(S_OK, area->get_Width(&width));
    ASSERT_EQ(S_OK, area->get_Height(&height));
    RECT client{0, 0, 400, 300};
    RECT axes{0, 0, LONG(400 - width - 8), 300}; // the two Y axes left of the plot area
    RECT plot{axes.right, 0, 400, 300 - 24};
    RECT xLabels{axes.right, 300 - 24, 400, 300};
    host.Look([&](HDC dc) {
        EXPECT_GT(test::CHostedControl::Count(dc, plot, rgbA), 100);
        EXPECT_GT(test::CHostedControl::Count(dc, plot, rgbB), 100);
        EXPECT_GT(test::CHostedControl::Count(dc, axes, rgbA), 50); // axis line and labels
        EXPECT_GT(test::CHostedControl::Count(dc, axes, rgbB), 50);
        EXPECT_GT(test::CHostedControl::Count(dc, plot, RGB(0, 0, 0)), 20); // the label
        EXPECT_GT(test::CHostedControl::Count(dc, xLabels, RGB(0, 0, 0)), 50);
    });

    ASSERT_EQ(S_OK, b->put_Visible(VARIANT_FALSE));
    CComPtr<IChartAxis> axisB;
    ASSERT_EQ(S_OK, chart->get_YAxis(1, &axisB));
    ASSERT_EQ(S_OK, axisB->put_Visible(VARIANT_FALSE));
    ASSERT_EQ(S_OK, label->put_Visible(VARIANT_FALSE));
    host.Look([&](HDC dc) {
        EXPECT_GT(test::CHostedControl::Count(dc, client, rgbA), 100);
        EXPECT_EQ(0, test::CHostedControl::Count(dc, client, rgbB));
        RECT inside{axes.right + 60, 30, 388, 300 - 30}; // away from the X axis and its labels
        EXPECT_EQ(0, test::CHostedControl::Count(dc, inside, RGB(0, 0, 0)));
    });
}

} // namespace
