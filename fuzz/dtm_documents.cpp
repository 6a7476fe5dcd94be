// A DTM's documents as the frame's commands read them: its information (device types), its
// function list, its parameter document (summary, slave address) and its state transitions.
#include "frame/services/DtmSession.h"
#include "frame/services/FrameContainer.h"

#include "FuzzSupport.h"

#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = text::FromUtf8(fuzz::Bytes(data, size));
    const auto names = frameservices::DeviceTypeNames(text);
    const auto chosen = frameservices::ChooseDeviceType(text, L"");
    // A document with device types gives one of them; the one left is the first.
    fuzz::Require(names.empty() || chosen.has_value());
    if (chosen) {
        const auto left = frameservices::DeviceTypeNames(*chosen);
        fuzz::Require(left.size() == 1 && left.front() == names.front());
    }
    if (const auto changed = frameservices::WithSlaveAddress(text, 5)) {
        // The address can be set once more on what was written.
        fuzz::Require(frameservices::WithSlaveAddress(*changed, 6).has_value());
    }
    frameservices::FunctionCallFor(text, L"fdtOnlineParameterize");
    for (const auto& entry : frameservices::FunctionEntries(text))
        (void)entry;
    frameservices::SummariseParameters(text);

    frameservices::CFrame frame{frameservices::FrameSettings{}};
    auto container = frame.AddContainer(L"PT-1");
    fuzz::Require(container->OnStateChanged(nullptr, CComBSTR(text.c_str())) == S_OK);
    return 0;
}
