// The observe view after an hour at one value a second: 8 parameters of 3,600 points and 3,600
// labels each, all within the view's span of one hour. One more value, from the DTM's notification
// to the view's placement and expiry pass over every label, should take under 2 ms in the release
// preset. The hour is filled straight into the chart, as the view fills it, since the view's own
// pass over a growing number of labels would make the filling quadratic.
#include "Tessaro/tests/RegisteredServer.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "platform/com/Apartment.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/ChartInterfaces.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/TestContainer.h"
#include "platform/win32/Time.h"

#include "bench/ChartValues.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kParameters = 8;
constexpr int kValues = 3600;
constexpr int kSpanOneHour = 3;

std::wstring IdOf(int c) {
    return std::to_wstring(100 + c);
}

struct CObservedHour {
    CObservedHour() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        std::wstring list = L"<WendrakeParams>";
        for (int c = 0; c < kParameters; ++c) {
            const std::wstring id = IdOf(c);
            list += L"<Parameter parameterID='" + id + L"' label='Value " + id + L"' unit='bar'/>";
            dtm->SetParameterDescription(2, 100 + c, 4,
                                         L"<ControlData parameterID='" + id + L"' value='55.50'/>");
        }
        dtm->SetObserveParameters(list + L"</WendrakeParams>");
        container->Host(L"Wendrake.UICtrl");
        container->QueryControl(&control);
        container->PumpUntilIdle();
        VARIANT_BOOL answer = VARIANT_FALSE;
        control->Init(CComBSTR(L"PT-1"), CComBSTR(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'/>"), dtm,
                      &answer);
        container->PumpUntilIdle();
        FindChart(container->Window());
        if (!chart)
            return;
        // The span of one hour, chosen as a user chooses it.
        HWND spans = ::GetDlgItem(view, 224);
        CComboBox(spans).SetCurSel(kSpanOneHour);
        ::SendMessageW(view, WM_COMMAND, MAKEWPARAM(224, CBN_SELCHANGE), reinterpret_cast<LPARAM>(spans));
        for (int c = 0; c < kParameters; ++c)
            chart->get_ChannelByName(CComBSTR(IdOf(c).c_str()), &channels[c]);
        for (int v = 0; v < kValues; ++v) {
            clock.Advance(1000);
            for (int c = 0; c < kParameters; ++c)
                AddValue(c, 50 + 40 * ((v * 7 + c * 13) % 100) / 100.0);
        }
    }

    void FindChart(HWND root) {
        ::EnumChildWindows(
            root,
            [](HWND w, LPARAM p) -> BOOL {
                auto* self = reinterpret_cast<CObservedHour*>(p);
                wchar_t name[32] = L"";
                ::GetClassNameW(w, name, 32);
                if (std::wstring(name) != AX_HOST_WINDOW_CLASS || !::GetDlgItem(::GetParent(w), 221))
                    return TRUE;
                self->view = ::GetParent(w);
                ui::AxQueryControl(w, __uuidof(IChartControl), reinterpret_cast<void**>(&self->chart));
                return FALSE;
            },
            reinterpret_cast<LPARAM>(this));
    }

    void AddValue(int c, double value) { benchchart::AddValue(chart, channels[c], value); }

    CRegisteredServer server{DTM_WENDRAKE_SERVER};
    win32::CManualClock clock;
    CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
    std::unique_ptr<ui::CTestContainer> container = std::make_unique<ui::CTestContainer>(SIZE{900, 900});
    CComPtr<IDtmActiveXControl> control;
    HWND view = nullptr;
    CComPtr<IChartControl> chart;
    CComPtr<IChartChannel> channels[kParameters];
};

CObservedHour& Observed() {
    static auto* observed = new CObservedHour; // lives with the process, as the windows do
    return *observed;
}

// A value a second, each parameter in turn: the oldest label expires as the new one comes.
void BM_ObserveViewOneMoreValue(benchmark::State& state) {
    CObservedHour& o = Observed();
    if (!o.chart) {
        state.SkipWithError("the observe control did not open");
        return;
    }
    int c = 0;
    for (auto _ : state) {
        state.PauseTiming();
        o.clock.Advance(1000 / kParameters);
        state.ResumeTiming();
        o.dtm->Notify(100, IdOf(c));
        c = (c + 1) % kParameters;
    }
    long labels = 0;
    o.chart->get_AnnotationCount(&labels);
    state.counters["labels"] = double(labels);
}
BENCHMARK(BM_ObserveViewOneMoreValue)->Unit(benchmark::kMicrosecond);

} // namespace
