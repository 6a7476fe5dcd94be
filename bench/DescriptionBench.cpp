// What a user control waits for: the ControlData of one parameter and the ViewData of a view.
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Descriptions/ViewBuilder.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr LONG kFloat = 1;
constexpr LONG kEnumeration = 2;
constexpr LONG kViewFirst = 100;
constexpr LONG kViewCount = 33;

struct Model {
    Model() {
        auto* number = new CFloatParameter(&store, kFloat, L"pressure");
        number->SetEditFormat(L"%.3f");
        number->AddRangeValues(-10.0, 250.0);
        number->SetLabel(L"pressure_Label");
        number->SetHelp(L"pressure_Help");
        store.Add(number, kFloat);

        // As long as the largest HART unit table.
        auto* units = new CEnum16Parameter(&store, kEnumeration, L"units");
        for (ULONG value = 0; value < 343; ++value)
            units->AddPossibleValue(value, L"units_" + std::to_wstring(value) + L"_EnumDescr", L"");
        store.Add(units, kEnumeration);

        // A view of mixed types, as a device's process-variable pages have.
        for (LONG id = kViewFirst; id < kViewFirst + kViewCount; ++id) {
            CPrimitiveParameter* parameter = nullptr;
            switch (id % 4) {
            case 0:
                parameter = new CFloatParameter(&store, id, L"f");
                break;
            case 1: {
                auto* enumeration = new CEnum8Parameter(&store, id, L"e");
                for (ULONG value = 0; value < 20; ++value)
                    enumeration->AddPossibleValue(value, L"e_" + std::to_wstring(value), L"");
                parameter = enumeration;
                break;
            }
            case 2: {
                auto* bits = new CBitEnum8Parameter(&store, id, L"b");
                for (ULONG bit = 1; bit < 256; bit <<= 1)
                    bits->AddPossibleValue(bit, L"b_" + std::to_wstring(bit), L"");
                parameter = bits;
                break;
            }
            default:
                parameter = new CStringAsciiParameter(&store, id, L"s", 32);
                break;
            }
            store.Add(parameter, id);
        }
        list = L"<ListOfControls id='1'>";
        for (LONG id = kViewFirst; id < kViewFirst + kViewCount; ++id)
            list += L"<Control tag='" + std::to_wstring(id) + L"'/>";
        list += L"</ListOfControls>";
    }

    CCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    std::wstring list;
};

void BM_ControlDataFloat(benchmark::State& state) {
    Model model;
    CParameterDescriptionBuilder builder(&model.store);
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.GetParameterDescription(kFloat, true));
}
BENCHMARK(BM_ControlDataFloat)->Unit(benchmark::kMicrosecond);

void BM_ControlDataEnumeration343(benchmark::State& state) {
    Model model;
    CParameterDescriptionBuilder builder(&model.store);
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.GetParameterDescription(kEnumeration, true));
}
BENCHMARK(BM_ControlDataEnumeration343)->Unit(benchmark::kMicrosecond);

// The ControlData of each parameter of a mixed view, one after the other.
void BM_ControlDataMixed33(benchmark::State& state) {
    Model model;
    CParameterDescriptionBuilder builder(&model.store);
    for (auto _ : state) {
        for (LONG id = kViewFirst; id < kViewFirst + kViewCount; ++id)
            benchmark::DoNotOptimize(builder.GetParameterDescription(id, true));
    }
}
BENCHMARK(BM_ControlDataMixed33)->Unit(benchmark::kMicrosecond);

void BM_ViewDataList33(benchmark::State& state) {
    Model model;
    CParameterDescriptionBuilder descriptions(&model.store);
    CViewBuilder builder(&descriptions, nullptr, &model.store);
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.GetViewData(model.list));
}
BENCHMARK(BM_ViewDataList33)->Unit(benchmark::kMicrosecond);

// The list a console asks after each read of one parameter.
void BM_ViewDataListOne(benchmark::State& state) {
    Model model;
    CParameterDescriptionBuilder descriptions(&model.store);
    CViewBuilder builder(&descriptions, nullptr, &model.store);
    const std::wstring list =
        L"<ListOfControls id=\"0\"><Control tag=\"" + std::to_wstring(kFloat) + L"\"/></ListOfControls>";
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.GetViewData(list));
}
BENCHMARK(BM_ViewDataListOne)->Unit(benchmark::kMicrosecond);

} // namespace
