// Method dialog input from outside: a message text (from the language file) with embedded variable
// references, then, after a zero byte, a response document from a user control.
#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/MethodExceptions.h"
#include "DeviceModel/Methods/BuiltInUIBase.h"
#include "DeviceModel/Methods/MethodVariableVM.h"
#include "DeviceModel/NumericParameters.h"
#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::wstring message = text::FromUtf8(input.substr(0, split));
    const std::wstring response =
        split == std::string_view::npos ? std::wstring() : text::FromUtf8(input.substr(split + 1));

    CBinaryBuffer buffer;
    CMethodVariableVM locals(&buffer, nullptr, L"MethodLocalVariables");
    auto* x = new CInt16Parameter(&locals, 0, L"x");
    locals.Add(x, 0);
    const VariableIds ids{0, 1};
    try {
        CBuiltInEmbedVarBase(nullptr, &locals, &ids).DisplayMessage(message);
    } catch (const invalid_message_exception&) {
    }

    CBuiltInUIBase page(L"TITLE");
    try {
        page.SetResponse(response);
    } catch (...) {
        // Not XML: refused towards the sender.
    }
    CBuiltInUIBase::ButtonOf(response);
    return 0;
}
