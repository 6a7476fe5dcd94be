// The device-model persistence document, read into a small model of both stores and written back.
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PersistenceService.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"

namespace {

void Declare(CVirtualMemory& store) {
    store.Add(new CUInt8Parameter(&store, 1, L"u"), 1);
    store.Add(new CInt16Parameter(&store, 2, L"s"), 2);
    store.Add(new CFloatParameter(&store, 3, L"f"), 3);
    store.Add(new CStringPackedAsciiParameter(&store, 4, L"t", 8), 4);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Model model;
    model.service.ReadFromXML(text::FromUtf8(fuzz::Bytes(data, size)));
    const std::wstring written = model.service.WriteToXML();
    // What was accepted or kept must be saved again.
    fuzz::Require(!written.empty());
    return 0;
}
