// Formats arbitrary text as a language text with a fixed set of arguments: it either formats or
// throws FormatError, and never asks for more than the bounded fields allow.
#include "platform/base/Format.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring format;
    for (size_t i = 0; i < size; ++i)
        format += static_cast<wchar_t>(data[i]);
    try {
        text::FormatChecked(format, {7LL, std::wstring(L"text"), 2.5});
        text::FormatChecked(format, {-1LL, 3ull});
    } catch (const text::FormatError&) {
    }
    return 0;
}
