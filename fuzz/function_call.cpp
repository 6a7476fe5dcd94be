// Feeds the frame's FDT function-call texts to the documentation service: the function id is
// read from the text and, for a known one, the registered documentation answered. Any input must
// answer without crashing.
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/Descriptions/DocumentationService.h"
#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CCommonServices services;
    static CDocumentationService service(nullptr, &services, nullptr, nullptr, nullptr, nullptr, nullptr);
    static const bool registered = service.RegisterFunctionDocumentation(2, L"<UserDocumentation/>");
    (void)registered;
    const std::wstring text = text::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    try {
        CDocumentationService::GetFunctionCallId(text);
    } catch (...) {
        // Refusing a text is an answer too.
    }
    service.GetDocumentationForFunctionCall(text, false);
    return 0;
}
