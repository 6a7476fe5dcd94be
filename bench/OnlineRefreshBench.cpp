// One round of the online user interface's cyclic refresh at its shortest period (1 s, on the
// user-interface thread): a view of 50 parameters marked refreshing, shown in the hosted online
// control, takes 50 read answers (notification 100), each a ControlData fetched from the DTM and
// applied to its control. Goal in the release preset: under 50 ms per round.
#include "Sorrelin/online/tests/OnlineControl.h"

#include "common/NotificationIds.h"
#include "platform/com/Apartment.h"
#include "platform/ui/TestContainer.h"
#include "userinterface/testsupport/scripteddtm.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kParameters = 50;
constexpr LONG kFirstId = 1001;

std::wstring Layout() {
    std::wstring out = L"<UILayoutDescription><NavigationArea><Entry assignedApplicationViewId='10' "
                       L"label='Process'/></NavigationArea><ApplicationArea><GenericView viewId='10' "
                       L"layoutManager='DoubleColumnLayout'>";
    for (int i = 0; i < kParameters; ++i)
        out += L"<FdtTextControl tag='" + std::to_wstring(kFirstId + i) + L"'/>";
    return out + L"</GenericView></ApplicationArea></UILayoutDescription>";
}

std::wstring ControlData(LONG id, const wchar_t* extra) {
    return L"<ControlData tag='" + std::to_wstring(id) + L"' parameterID='" + std::to_wstring(id) +
           L"' label='Value " + std::to_wstring(id) + L"' value='12.5' unit='bar' enabled='1' " + extra +
           L"/>";
}

void BM_OnlineRefreshRound(benchmark::State& state) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
        dtm->SetDtmInfo(L"<DTMInfo name='Transmitter' state='Online'/>");
        dtm->SetItemAnswer(L"IsIdentityCheckNeeded", CComVariant(L"0"));
        dtm->SetItemAnswer(L"IsConsistencyUploadNeeded", CComVariant(L"0"));
        dtm->SetAnswer(L"ManageEditSession", false);
        dtm->SetLayout(2, Layout());
        std::wstring viewData = L"<ViewData>";
        for (LONG id = kFirstId; id < kFirstId + kParameters; ++id) {
            viewData += ControlData(id, L"handling='ParameterHandlingRead' refreshing='1'");
            dtm->SetParameterDescription(2, id, 0, ControlData(id, L""));
        }
        dtm->SetViewData(2, viewData + L"</ViewData>");
        CComPtr<onlinetest::COnlineControl> control = MakeComObject<onlinetest::COnlineControl>();
        auto container = std::make_unique<ui::CTestContainer>(SIZE{800, 600});
        container->Host(static_cast<IDtmActiveXControl*>(control.p));
        container->PumpUntilIdle();
        VARIANT_BOOL answer = VARIANT_FALSE;
        control->Init(CComBSTR(L"online"),
                      CComBSTR(L"<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'/>"), dtm, &answer);
        container->PumpUntilIdle();
        for (auto _ : state) {
            for (LONG id = kFirstId; id < kFirstId + kParameters; ++id)
                dtm->Notify(NOTIFY_PARAMETER_VALUE_CHANGED, std::to_wstring(id));
            container->PumpUntilIdle();
            state.PauseTiming();
            if (dtm->CountOf(L"GetParameterDescription") != kParameters)
                state.SkipWithError("the round did not apply every answer");
            dtm->ClearCalls();
            state.ResumeTiming();
        }
        VARIANT_BOOL released = VARIANT_FALSE;
        control->PrepareToRelease(&released);
        container.reset();
    }
    CoUninitialize();
}
BENCHMARK(BM_OnlineRefreshRound)->Unit(benchmark::kMillisecond);

} // namespace
