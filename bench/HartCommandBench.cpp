// The DTM's own cost of one parameter read through the HART command layer: request assembly, the
// exchange with an access object that answers at once, decoding into the store, device status,
// response-code analysis and the notifications.
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/HARTCommunicationService.h"
#include "DeviceModel/HartAccessInterfaces.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "platform/com/Apartment.h"

#include <benchmark/benchmark.h>

namespace {

class CInstantHartAccess : public IHartAccess {
public:
    bool ObtainOwnership(DWORD) override { return true; }
    void ReleaseOwnership() override {}
    bool IsConnected() override { return true; }
    void Reconnect() override {}
    std::wstring DataExchange(BYTE, const std::wstring&, CHARTStatus& status) override {
        status = CHARTStatus(0, STATUS_RESPONSE_CODE, 0);
        return L"3F8000004120000005";
    }
};

class CCountingUIManager : public IUIManager {
public:
    void NotifyAll(LONG, const std::wstring& data) override { bytes += data.size(); }
    void NotifyControl(const std::wstring&, LONG, const std::wstring& data) override { bytes += data.size(); }
    size_t bytes = 0;
};

class CSilentDTMBase : public CNullDTMNotification {
public:
};

void BM_ReadParameterThroughCommandLayer(benchmark::State& state) {
    // The command worker thread lives in the multithreaded apartment.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CCommonServices services;
    CCountingUIManager ui;
    CSilentDTMBase dtm;
    CInstantHartAccess access;
    CParameters registry;
    CVirtualMemory store(nullptr, &services, L"OnlineParameters", true);
    registry.AddStore(&store, CParameters::ONLINE_STORE);
    registry.SelectStore(CParameters::ONLINE_STORE);
    store.SetUIManager(&ui);
    store.AddNotificationKey(L"Sorrelin.KorvanePyrel1Ctrl");
    store.Add(new CUInt8Parameter(&store, 0, L"device_status"), 0);
    store.Add(new CFloatParameter(&store, 10, L"pressure"), 10);
    store.Add(new CFloatParameter(&store, 11, L"temperature"), 11);
    store.Add(new CUInt8Parameter(&store, 12, L"unit"), 12);

    CHARTCommunicationService service(registry, &services, &dtm, nullptr, &ui);
    service.SetHartAccess(&access);
    auto command = std::make_unique<CHARTCommand>(3);
    for (LONG id : {10, 11, 12})
        command->AddResponseParameter(id, 0);
    command->AddResponseCode(std::make_unique<CHARTResponseCode>(0, 0, L"success", L""));
    service.GetCommandAssembler()->AddCommand(std::move(command), 3);
    service.GetCommandSelector()->AddCommandIdentifier(10, 3, 0, 0);

    for (auto _ : state)
        service.ReadParameter(10);
    benchmark::DoNotOptimize(ui.bytes);
    state.SetItemsProcessed(state.iterations());
    CoUninitialize();
}
BENCHMARK(BM_ReadParameterThroughCommandLayer);

} // namespace
