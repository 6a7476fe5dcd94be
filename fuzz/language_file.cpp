// The language file in both forms: the first byte picks the XML text or the binary file, the rest
// is its content. A failed load throws and leaves the table usable.
#include "common/LanguageSupportImpl.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"

#include <exception>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view content = fuzz::Bytes(data + 1, size - 1);
    CLanguageSupportImpl language;
    try {
        if (data[0] & 1) {
            static const std::filesystem::path file =
                std::filesystem::temp_directory_path() /
                ("dtm-fuzz-language-" + std::to_string(getpid()) + ".bin");
            std::ofstream(file, std::ios::binary | std::ios::trunc).write(content.data(), content.size());
            language.SetLanguageFromBinaryFile(text::FromUtf8(file.string()), false);
        } else {
            language.SetLanguageFromString(text::FromUtf8(content), L"en", false);
        }
    } catch (...) {
        // Refusals are the documented answer to damaged files.
    }
    language.GetText(L"HELLO");
    language.GetErrorTextKey(512);
    return 0;
}
