// Typed values: a text (UTF-8) through every parser of the conversions and through the four
// validators. Parsers raise only their documented exceptions with their fixed messages, and what
// they accept writes back to the same value; validators never raise.
#include "common/Conversions.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/Variant.h"
#include "userinterface/textprovider.h"
#include "userinterface/validators.h"

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

bool IsDocumented(const char* message, std::initializer_list<const char*> messages) {
    for (const char* documented : messages)
        if (std::strcmp(message, documented) == 0)
            return true;
    return false;
}

// Runs one parse; a refusal must be one of the documented ones.
void Parse(const std::function<void()>& parse) {
    try {
        parse();
    } catch (const std::invalid_argument& e) {
        fuzz::Require(
            IsDocumented(e.what(), {"Input is empty", "Invalid argument at CConversions::to_byte_array",
                                    "Invalid IP address"}));
    } catch (const std::runtime_error& e) {
        fuzz::Require(IsDocumented(e.what(), {"Input format is not valid", "Value is out of range"}));
    }
}

void ParseEverything(const std::wstring& text) {
    using C = CConversions;
    const wchar_t* chars = text.c_str();
    for (int radix : {0, 2, 10, 16}) {
        Parse([&] { C::to_long(chars, radix); });
        Parse([&] {
            const wchar_t* end = nullptr;
            C::to_long(chars, &end, radix);
            fuzz::Require(end > chars && end <= chars + std::wcslen(chars));
        });
        Parse([&] { C::to_int(text, radix); });
        Parse([&] { C::to_short(text, radix); });
        Parse([&] { C::to_char(text, radix); });
        Parse([&] { C::to_ulong(chars, radix); });
        Parse([&] { C::to_uint(text, radix); });
        Parse([&] { C::to_ushort(text, radix); });
        Parse([&] { C::to_uchar(text, radix); });
        Parse([&] { C::to_byte(text, radix); });
    }
    Parse([&] { fuzz::Require(C::to_int64(C::to_string(C::to_int64(text))) == C::to_int64(text)); });
    Parse([&] { fuzz::Require(C::to_uint64(C::to_string(C::to_uint64(chars))) == C::to_uint64(chars)); });
    Parse([&] { C::to_double(text); });
    Parse([&] {
        const wchar_t* end = nullptr;
        C::to_double(chars, &end);
        fuzz::Require(end > chars && end <= chars + std::wcslen(chars));
    });
    Parse([&] { C::to_bool(text); });
    Parse([&] { C::to_BOOL(chars); });
    for (bool removeBlanks : {false, true})
        Parse([&] {
            const std::vector<BYTE> bytes = C::to_byte_array(text, removeBlanks);
            if (!bytes.empty())
                fuzz::Require(C::to_byte_array(C::to_hex_string(bytes.data(), bytes.size())) == bytes);
        });
    fuzz::Require(C::remove_spaces(text).find(L' ') == std::wstring::npos);
    Parse([&] {
        const ULONG address = C::to_ip_address(text);
        fuzz::Require(C::to_ip_address(C::to_ip_string(address)) == address);
    });
}

void ValidateEverywhere(const std::wstring& text) {
    static const auto texts = std::make_shared<CTextProvider>();
    std::unique_ptr<IValidator> validators[] = {
        std::make_unique<CValidatorNumericRange>(-100, 100, 5, texts),
        std::make_unique<CValidatorNumericRangeUnsigned>(0, 100, 5, texts),
        std::make_unique<CValidatorNumericRange_double>(-1.5, 2.5, texts),
        std::make_unique<CValidatorNumericRangeBase2>(0, 15, L"0", L"1111", texts),
    };
    const CComVariant value(text);
    for (auto& validator : validators)
        fuzz::Require(validator->Validate(value) == validator->GetErrorText().empty());

    // The same text as a description's bounds: no validator when they do not convert.
    CValidatorFactory& factory = CValidatorFactory::GetInstance();
    Parse([&] { factory.CreateSignedValidator(text, L"", text); });
    Parse([&] { factory.CreateUnsignedValidator(L"", text, L""); });
    Parse([&] { factory.CreateDoubleValidator(text, L""); });
    Parse([&] { factory.CreateBinaryValidator(L"", text); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = text::FromUtf8(fuzz::Bytes(data, size));
    ParseEverything(text);
    ValidateEverywhere(text);
    return 0;
}
