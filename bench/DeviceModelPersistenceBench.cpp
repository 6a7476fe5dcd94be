// Saving and loading the "DeviceModel" XML of a model with 1,000 parameters in each store.
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PersistenceService.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr LONG kParameters = 1000;

// A mix of the common kinds, so the hexadecimal text has the length of a real data set.
void Declare(CVirtualMemory& store) {
    for (LONG id = 1; id <= kParameters; ++id) {
        switch (id % 4) {
        case 0:
            store.Add(new CFloatParameter(&store, id, L"f"), id);
            static_cast<CFloatParameter*>(store.GetParameter(id))->SetValue(static_cast<FLOAT>(id) / 3);
            break;
        case 1:
            store.Add(new CUInt8Parameter(&store, id, L"u"), id);
            break;
        case 2:
            store.Add(new CInt16Parameter(&store, id, L"s"), id);
            static_cast<CInt16Parameter*>(store.GetParameter(id))->SetValue(static_cast<SHORT>(-id));
            break;
        default:
            store.Add(new CStringPackedAsciiParameter(&store, id, L"t", 8), id);
            break;
        }
    }
}

struct Model {
    Model() {
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        registry.AddStore(&online, CParameters::ONLINE_STORE);
        Declare(offline);
        Declare(online);
    }
    CCommonServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters registry;
    CPersistenceService service{&services, &registry, nullptr};
};

void BM_SaveDeviceModel(benchmark::State& state) {
    Model model;
    size_t bytes = 0;
    for (auto _ : state) {
        std::wstring xml = model.service.WriteToXML();
        bytes = xml.size();
        benchmark::DoNotOptimize(xml);
    }
    if (bytes == 0)
        state.SkipWithError("save failed");
    state.counters["characters"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveDeviceModel)->Unit(benchmark::kMicrosecond);

void BM_LoadDeviceModel(benchmark::State& state) {
    Model model;
    const std::wstring xml = model.service.WriteToXML();
    if (xml.empty()) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state)
        model.service.ReadFromXML(xml);
    if (model.service.WriteToXML() != xml)
        state.SkipWithError("round trip changed the data set");
}
BENCHMARK(BM_LoadDeviceModel)->Unit(benchmark::kMicrosecond);

} // namespace
