// Feeds the text that comes with a state change (a communication-error document from the parent's
// abort, or anything else) to the transition document of FDT 1.2.1 frames: any input must give a
// document with both states, copying at most the communication-error element.
#include "dtmbase/OnlineStateObserver.h"

#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static COnlineStateObserver observer;
    const std::wstring text = text::FromUtf8(std::string(fuzz::Bytes(data, size)));
    std::wstring document;
    try {
        document = observer.MakeTransitionDocument(8, 10, text);
    } catch (...) {
        fuzz::Require(false);
    }
    fuzz::Require(document.find(L"goingOnline") != std::wstring::npos);
    fuzz::Require(document.find(L"communicationSet") != std::wstring::npos);
    return 0;
}
