// Refreshing 100 parameter descriptions (numbers, texts, enumerations of ten choices, bit
// enumerations of eight bits, dates) from a scripted DTM: each request is one DTM call and one
// parse of the ControlData. Goal: under 20 ms for the 100 in the release preset.
#include "parameterdescriptions/parameterdescriptionfactory.h"
#include "platform/com/Apartment.h"
#include "userinterface/testsupport/scripteddtm.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr LONG kParameters = 100;

std::wstring Described(LONG id, LONG type) {
    const std::wstring common = L"<ControlData tag='" + std::to_wstring(id) + L"' label='Parameter " +
                                std::to_wstring(id) + L"' unit='bar' name='p" + std::to_wstring(id) +
                                L"' tooltip='The parameter'";
    std::wstring content;
    switch (type) {
    case 0:
        return common + L" valueType='EFloat' value='12.25' min='0' max='128'><Validator type='numericRange' "
                        L"min='0' max='128'/></ControlData>";
    case 1:
        return common + L" valueType='EPackedAscii' value='PT-101' stringLength='8'/>";
    case 2:
        for (int i = 0; i < 10; ++i)
            content += L"<Choice caption='Unit " + std::to_wstring(i) + L"' tooltip='Choice' tag='" +
                       std::to_wstring(i * 3) + L"'/>";
        return common + L" valueType='EEnum8' value='3'><ChoiceCollection>" + content +
               L"</ChoiceCollection></ControlData>";
    case 3:
        for (int i = 0; i < 8; ++i)
            content += L"<BitEnumerator label='Bit " + std::to_wstring(i) + L"' tooltip='Flag' value='" +
                       std::to_wstring(1 << i) + L"'/>";
        return common + L" valueType='EBitEnum8' value='5'><BitEnumeratorList>" + content +
               L"</BitEnumeratorList></ControlData>";
    default:
        return common + L" valueType='EDate' value='2026-12-27'/>";
    }
}

void RefreshDescriptions(benchmark::State& state) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
        const LONG types[] = {0, 1, 2, 3, 6};
        for (LONG id = 1; id <= kParameters; ++id) {
            const LONG type = types[id % 5];
            dtm->SetParameterDescription(1, id, type, Described(id, type));
        }
        CParameterDescriptionFactory factory(dtm);
        for (LONG id = 1; id <= kParameters; ++id)
            factory.GetParameterDescription(1, id);
        for (auto _ : state) {
            for (LONG id = 1; id <= kParameters; ++id)
                benchmark::DoNotOptimize(factory.GetParameterDescription(1, id));
            state.PauseTiming();
            dtm->ClearCalls();
            state.ResumeTiming();
        }
    }
    CoUninitialize();
}
BENCHMARK(RefreshDescriptions)->Unit(benchmark::kMillisecond);

} // namespace
