// Feeds the user controls' view requests to the view builder over a small store: the first byte
// picks the form (even: a ListOfControls, odd: a layout with view id 1), the rest is the text.
// Any input must answer a ViewData text without crashing.
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Descriptions/ViewBuilder.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/VirtualMemory.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

CVirtualMemory& Store() {
    static CCommonServices services;
    static CVirtualMemory store(nullptr, &services, L"OnlineParameters", true);
    static const bool declared = [] {
        store.Add(new CFloatParameter(&store, 12, L"f"), 12);
        auto* enumeration = new CEnum8Parameter(&store, 13, L"e");
        enumeration->AddPossibleValue(1u, L"{one}", L"");
        store.Add(enumeration, 13);
        return true;
    }();
    (void)declared;
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::wstring text = text::FromUtf8(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    CParameterDescriptionBuilder descriptions(&Store());
    CViewBuilder builder(&descriptions, nullptr, &Store());
    const std::wstring answer = data[0] % 2 == 0 ? builder.GetViewData(text) : builder.GetViewData(text, 1);
    fuzz::Require(!answer.empty());
    return 0;
}
