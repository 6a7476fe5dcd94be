#include "DeviceModel/HARTParameterInitializer.h"

#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/CustomInitializers.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/InitializerFactoryInterfaces.h"
#include "DeviceModel/ParameterFactory.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"

#include <stdexcept>
#include <string>

namespace {

struct DeviceStatusBit {
    ULONG mask;
    const wchar_t* descriptionKey;
    LONG status;
};

constexpr DeviceStatusBit DeviceStatusBits[] = {
    {0x01, L"PV_out_of_limits", 1},           {0x02, L"Non_PV_out_of_limits", 1},
    {0x04, L"PV_analog_output_saturated", 1}, {0x08, L"PV_analog_output_fixed", 1},
    {0x10, L"more_status_available", 0},      {0x20, L"cold_start", 0},
    {0x40, L"configuration_changed", 0},      {0x80, L"device_malfunction", 2},
};

// The factory answers null for a code it has no class for, and the store may have kept an earlier
// parameter under the id; either way there is nothing of the expected class to set up.
template <class P> P* Fetch(CVirtualMemory* store, LONG id) {
    auto* parameter = dynamic_cast<P*>(store->GetParameter(id));
    if (!parameter)
        throw std::runtime_error("standard HART parameter " + std::to_string(id) + " was not declared");
    return parameter;
}

} // namespace

void CStandardHartParameterInitializer::Initialize() {
    CParameterFactory factory(m_pStore, m_pCommonServices);

    factory.CreateEnumParameter(1, L"polling_address", EEnum8);
    auto* address = Fetch<CEnum8Parameter>(m_pStore, 1);
    address->SetLabel(L"STANDARD_HART_ADDRESS_LABEL");
    address->SetHelp(L"STANDARD_HART_ADDRESS_HELP");
    address->SetVisible(true);
    address->SetHandling(HANDLING_READ_WRITE);
    for (BYTE value = 0; value <= 15; ++value)
        address->AddPossibleValue(value, L"DIGIT_" + std::to_wstring(value), std::wstring());

    factory.CreateStringParameter(2, L"tag", EPackedAscii, 8);
    auto* tag = Fetch<CStringParameter>(m_pStore, 2);
    tag->SetLabel(L"STANDARD_HART_TAG_LABEL");
    tag->SetHelp(L"STANDARD_HART_TAG_HELP");
    tag->SetVisible(true);
    tag->SetHandling(HANDLING_READ_WRITE);

    factory.CreateBitEnumParameter(0, L"device_status", EBitEnum8);
    auto* status = Fetch<CBitEnum8Parameter>(m_pStore, 0);
    for (const auto& bit : DeviceStatusBits) {
        status->AddPossibleValue(bit.mask, bit.descriptionKey, std::wstring());
        status->SetBitStatus(bit.mask, bit.status);
    }
    status->SetHelp(L"FIELD_DEVICE_STATUS_HELP");
    status->SetVisible(true);
    status->SetHandling(HANDLING_READ);
    status->SetLabel(L"STANDARD_HART_DEVICE_STATUS_LABEL");
    status->SetDynamic(true);
    status->SetBitEnumMode(2);
}

void CHARTParameterInitializer::Initialize() {
    CStandardHartParameterInitializer standard(m_pStore, m_pCommonServices, m_pContext);
    standard.Initialize();
    if (!m_pGenerated)
        return;
    CParameterInitializerCustom generated(
        m_pGenerated->CreateParameterInitializer(m_pStore, m_pCommonServices, m_pContext));
    generated.Initialize();
}
