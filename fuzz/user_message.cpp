// A DTM's user message, as the frame's dialog service reads it: refused, or answered with one of
// the message's own buttons.
#include "frame/services/FrameContainer.h"

#include "FuzzSupport.h"

#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    frameservices::CFrame frame{frameservices::FrameSettings{}};
    auto container = frame.AddContainer(L"PT-1");
    CComBSTR message(text::FromUtf8(fuzz::Bytes(data, size)).c_str());
    BSTR answer = nullptr;
    const HRESULT hr = container->UserDialog(nullptr, message, &answer);
    fuzz::Require(SUCCEEDED(hr) == (answer != nullptr));
    if (answer)
        fuzz::Require(std::wstring(answer).find(L"resultMessage=\"button") != std::wstring::npos);
    SysFreeString(answer);
    return 0;
}
