// The time chart of an observe view after an hour at one value a second: 8 channels of 3,600 points
// and 3,600 labels each, all within X axis 0. One more value (its point and its label, as the view
// makes it) should take under 1 ms and a render of the chart under 50 ms in the release preset.
// The view's own pass over every label after each value (placement and expiry) is measured beside,
// before the additions make more labels.
#include "platform/com/Activation.h"
#include "platform/ui/ChartInterfaces.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Time.h"

#include "bench/ChartValues.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kChannels = 8;
constexpr int kValues = 3600;

struct CFilledChart {
    CFilledChart() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = L"DtmBenchChartHost";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, L"DtmBenchChartHost", L"Chart", WS_POPUP | WS_VISIBLE, 0, 0, 590, 450,
                              nullptr, nullptr, nullptr, nullptr);
        chart.CoCreateInstance(kChartProgId);
        CComPtr<IInPlaceControl> inPlace;
        chart->QueryInterface(&inPlace);
        RECT r{0, 0, 590, 450};
        HWND window = nullptr;
        inPlace->CreateControlWindow(top, &r, &window);
        CComPtr<IChartLegend> legend;
        CComPtr<IChartTitleBar> titleBar;
        chart->get_Legend(0, &legend);
        chart->get_TitleBar(0, &titleBar);
        legend->put_Visible(VARIANT_FALSE);
        titleBar->put_Visible(VARIANT_FALSE);
        chart->get_XAxis(0, &xAxis);
        xAxis->put_LabelMode(3);
        xAxis->put_LabelFormat(CComBSTR(L"hh:nn:ss"));
        xAxis->put_Span(1.0 / 24);
        for (int c = 0; c < kChannels; ++c) {
            long n = 0, y = 0;
            chart->AddChannel(&n);
            chart->AddYAxis(&y);
            CComPtr<IChartAxis> axis;
            chart->get_YAxis(y, &axis);
            std::wstring name = std::to_wstring(100 + c);
            axis->put_Name(CComBSTR(name));
            axis->put_Min(-10);
            axis->put_Span(130);
            chart->get_Channel(n, &channels[c]);
            channels[c]->put_Name(CComBSTR(name));
            channels[c]->put_YAxisName(CComBSTR(name));
        }
        for (int v = 0; v < kValues; ++v) {
            clock.Advance(1000);
            for (int c = 0; c < kChannels; ++c)
                AddValue(c, 50 + 40 * ((v * 7 + c * 13) % 100) / 100.0);
        }
    }
    ~CFilledChart() { DestroyWindow(top); }

    void AddValue(int c, double value) { benchchart::AddValue(chart, channels[c], value); }

    // The view's pass over every label after a value: its channel's labels placed within X axis 0,
    // those left of it removed.
    void ViewPass(int c) {
        CComBSTR name;
        channels[c]->get_Name(&name);
        double min = 0, max = 0;
        xAxis->get_Min(&min);
        xAxis->get_Max(&max);
        long count = 0;
        chart->get_AnnotationCount(&count);
        for (long i = 0; i < count;) {
            CComPtr<IChartAnnotation> label;
            chart->get_Annotation(i, &label);
            CComBSTR of;
            label->get_ChannelName(&of);
            double x = 0;
            label->get_ReferenceX(&x);
            if (of.view() == name.view())
                label->put_X(x);
            label->get_X(&x);
            if (x < min) {
                chart->RemoveAnnotation(i);
                --count;
            } else {
                ++i;
            }
        }
    }

    win32::CManualClock clock;
    HWND top = nullptr;
    CComPtr<IChartControl> chart;
    CComPtr<IChartAxis> xAxis;
    CComPtr<IChartChannel> channels[kChannels];
};

CFilledChart& Filled() {
    static auto* filled = new CFilledChart; // lives with the process, as the windows do
    return *filled;
}

void BM_ChartRender(benchmark::State& state) {
    CFilledChart& f = Filled();
    long count = 0;
    f.chart->get_AnnotationCount(&count);
    state.counters["labels"] = double(count);
    for (auto _ : state) {
        HBITMAP shot = ui::RenderWindow(f.top);
        benchmark::DoNotOptimize(shot);
        DeleteObject(shot);
    }
}
BENCHMARK(BM_ChartRender)->Unit(benchmark::kMillisecond);

void BM_ChartViewPassOverAllLabels(benchmark::State& state) {
    CFilledChart& f = Filled();
    for (auto _ : state)
        f.ViewPass(0);
}
BENCHMARK(BM_ChartViewPassOverAllLabels)->Unit(benchmark::kMicrosecond);

void BM_ChartAddValue(benchmark::State& state) {
    CFilledChart& f = Filled();
    int c = 0;
    for (auto _ : state) {
        f.AddValue(c, 55.5);
        c = (c + 1) % kChannels;
    }
}
BENCHMARK(BM_ChartAddValue)->Unit(benchmark::kMicrosecond);

} // namespace
