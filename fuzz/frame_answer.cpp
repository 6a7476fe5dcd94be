// Answers of the parent channel, read as the DTM reads them: the communication error check, the
// connect answer's reference and version document, the disconnect answer's error attribute and the
// HART answer's status and bytes.
#include "dtmbase/HART/HARTXMLExtractor.h"
#include "dtmbase/communication/CommunicationErrorDocument.h"
#include "dtmbase/communication/CommunicationProvider.h"
#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring answer = text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        ContainsCommunicationError(answer);
    } catch (...) {
    }

    static CCommunicationProvider provider; // never initialised: answers find no job
    std::wstring reference;
    provider.TakeCommunicationReference(answer, reference);
    provider.GetCommunicationError(answer);
    try {
        provider.OnConnectResponseReceived(L"id", answer, answer);
    } catch (...) {
    }

    CHartXMLExtractor extractor;
    try {
        extractor.LoadXML(answer);
        extractor.GetByteArray();
        extractor.GetStatus();
    } catch (...) {
    }
    return 0;
}
