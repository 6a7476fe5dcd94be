// The frame's topology answers and scan responses, read as the base service object reads them: the
// system tags of a child-node list, and the decision whether a scan response is a topology-scan
// document.
#include "dtmbase/DTMBaseImpl.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/fdt/tests/FrameContainerDouble.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialised = [] {
        return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }();
    fuzz::Require(initialised);
    static CComPtr<CFrameContainerDouble> container = MakeComObject<CFrameContainerDouble>();
    static CDTMBaseImpl* base = [] {
        auto* made = new CDTMBaseImpl; // never initialised: every outgoing call is allowed
        made->SetSystemTag(L"SYS");
        made->SetContainer(container);
        return made;
    }();

    const std::wstring answer = text::FromUtf8(fuzz::Bytes(data, size));
    container->Clear();
    container->Script(L"GetChildNodes", {.text = answer});
    std::vector<std::wstring> tags{L"kept"};
    base->GetLinkedDTMs(L"SYS", L"path", tags);
    fuzz::Require(!tags.empty() && tags.front() == L"kept");
    base->SignalScanResponse(L"id", answer);
    // A scan response goes out at most once.
    fuzz::Require(container->Calls().size() <= 2);
    return 0;
}
