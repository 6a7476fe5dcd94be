// Answers of the parent channel read as the HART access holds them (one pass for the usual form)
// and through the DOM alone: the one-pass reader either declines an answer or reads from it what
// the DOM reads, failures included. Each input is read as a whole answer and as the inside of the
// frame's exchange answer, which keeps most mutations within what the reader accepts.
#include "dtmbase/HART/tests/AnswerReading.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>

namespace {

void Compare(const std::wstring& answer) {
    fuzz::Require(answerreading::AsHeld(answer) == answerreading::ThroughTheDom(answer));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = text::FromUtf8(fuzz::Bytes(data, size));
    Compare(text);
    Compare(
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DataExchangeResponse commandNumber='3' communicationReference='REF'>" +
        text + L"</DataExchangeResponse></FDT>");
    return 0;
}
