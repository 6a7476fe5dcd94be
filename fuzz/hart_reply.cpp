// HART replies through the command layer: a read command whose reply carries plain, bit-field,
// packed and constant items, answered with the fuzz bytes. The first byte is the response code
// (its top bit makes it a communication status instead), the second the device status, the rest
// the reply's data bytes.
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/HARTCommunicationService.h"
#include "DeviceModel/HartAccessInterfaces.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "fuzz/FuzzSupport.h"

#include <memory>

namespace {

class CFuzzedAccess : public IHartAccess {
public:
    bool ObtainOwnership(DWORD) override { return true; }
    void ReleaseOwnership() override {}
    bool IsConnected() override { return true; }
    void Reconnect() override {}
    std::wstring DataExchange(BYTE, const std::wstring&, CHARTStatus& result) override {
        result = status;
        return reply;
    }

    CHARTStatus status;
    std::wstring reply;
};

struct Layer {
    Layer() {
        registry.AddStore(&store, CParameters::ONLINE_STORE);
        registry.SelectStore(CParameters::ONLINE_STORE);
        store.Add(new CUInt8Parameter(&store, 0, L"device_status"), 0);
        store.Add(new CUInt16Parameter(&store, 10, L"word"), 10);
        store.Add(new CUInt8Parameter(&store, 11, L"low"), 11);
        store.Add(new CUInt8Parameter(&store, 12, L"high"), 12);
        store.Add(new CFloatParameter(&store, 13, L"value"), 13);
        store.Add(new CStringPackedAsciiParameter(&store, 14, L"tag", 8), 14);
        auto command = std::make_unique<CHARTCommand>(3);
        command->AddResponseCode(std::make_unique<CHARTResponseCode>(0, 0, L"success", L""));
        command->AddResponseConstant(0, 0);
        command->AddResponseParameter(10, 0);
        command->AddResponseParameter(11, 0, 0x0F);
        command->AddResponseParameter(12, 0, 0xF0);
        command->AddResponseParameter(13, 0);
        command->AddResponseParameter(14, 0);
        service.GetCommandAssembler()->AddCommand(std::move(command), 3);
        service.SetHartAccess(&access);
        service.SetRetryPause([](DWORD) {});
    }
    CCommonServices services;
    CParameters registry;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    CHARTCommunicationService service{registry, &services, nullptr, nullptr, nullptr};
    CFuzzedAccess access;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static Layer layer;
    const bool communication = data[0] & 0x80;
    layer.access.status = CHARTStatus(data[1], communication ? STATUS_COMMUNICATION : STATUS_RESPONSE_CODE,
                                      static_cast<BYTE>(data[0] & 0x7F));
    layer.access.reply = size > 2 ? CConversions::to_hex_string(data + 2, size - 2) : std::wstring();
    try {
        layer.service.ExecuteCommand(CCommandIdentifier(3, 0));
    } catch (const CBaseException&) {
        // Short replies and refused codes are failures of the command, reported as such.
    }
    return 0;
}
