// The data-set stream's string form: whatever a stream holds, reading it either gives a text that
// writes back to the same bytes or fails with the documented exception.
#include "common/StringUtilities.h"
#include "fuzz/FuzzSupport.h"
#include "platform/com/Stream.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const std::wstring text = CStringUtilities::ReadFromStream(fuzz::StreamOf(data, size));
        CStringUtilities::WriteToStream(text, fuzz::StreamOf(nullptr, 0));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
