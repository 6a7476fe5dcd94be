#include "common/Conversions.h"

#include "platform/base/Format.h"
#include "platform/base/Parse.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace {

const char* const kEmpty = "Input is empty";
const char* const kFormat = "Input format is not valid";
const char* const kRange = "Value is out of range";

std::wstring_view Chars(const wchar_t* text) {
    return text ? std::wstring_view(text) : std::wstring_view();
}
std::wstring_view Chars(const std::wstring& text) {
    return std::wstring_view(text.c_str());
}

bool IsSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

LONG ParseLong(std::wstring_view s, int radix) {
    if (s.empty())
        throw std::invalid_argument(kEmpty);
    text::ParseResult r{};
    const long long value = text::ParseLongLong(s, radix, &r);
    if (r.consumed != s.size())
        throw std::runtime_error(kFormat);
    // The system's long is 32 bits wide; a wider native long must not widen what the text may hold.
    if (r.overflow || value < INT32_MIN || value > INT32_MAX)
        throw std::runtime_error(kRange);
    return static_cast<LONG>(value);
}

// The 32-bit string-to-unsigned rules: a magnitude beyond 32 bits is a range error, a sign after
// white space negates modulo 2^32.
ULONG ParseULong(std::wstring_view s, int radix) {
    if (s.empty())
        throw std::invalid_argument(kEmpty);
    if (s.front() == L'-')
        throw std::runtime_error(kFormat);
    size_t pos = 0;
    while (pos < s.size() && IsSpace(s[pos]))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == L'-' || s[pos] == L'+')) {
        negative = s[pos] == L'-';
        ++pos;
    }
    std::wstring_view digits = s.substr(pos);
    if (digits.empty() || IsSpace(digits.front()) || digits.front() == L'-' || digits.front() == L'+')
        throw std::runtime_error(kFormat);
    text::ParseResult r{};
    const unsigned long long magnitude = text::ParseULongLong(digits, radix, &r);
    if (r.consumed != digits.size())
        throw std::runtime_error(kFormat);
    if (r.overflow || magnitude > UINT32_MAX)
        throw std::runtime_error(kRange);
    const auto value = static_cast<ULONG>(magnitude);
    return negative ? static_cast<ULONG>(0u - value) : value;
}

double ParseDouble(std::wstring_view s) {
    if (s.empty())
        throw std::invalid_argument(kEmpty);
    text::ParseResult r{};
    const double value = text::ParseDouble(s, &r);
    if (r.consumed != s.size())
        throw std::runtime_error(kFormat);
    if (r.overflow)
        throw std::runtime_error(kRange);
    return value;
}

bool ParseBool(std::wstring_view s) {
    if (s == L"0")
        return false;
    if (s == L"1")
        return true;
    if (s == L"true")
        return true;
    if (s == L"false")
        return false;
    if (s.empty())
        return false;
    throw std::runtime_error(kFormat);
}

std::vector<BYTE> ParseByteArray(std::wstring_view s) {
    std::vector<BYTE> bytes;
    if (s.empty())
        return bytes;
    if (s.size() % 2 != 0)
        throw std::invalid_argument("Invalid argument at CConversions::to_byte_array");
    bytes.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
        const std::wstring_view pair = s.substr(i, 2);
        text::ParseResult r{};
        const long long value = text::ParseLongLong(pair, 16, &r);
        if (r.consumed != pair.size())
            throw std::runtime_error(kFormat);
        bytes.push_back(static_cast<BYTE>(value));
    }
    return bytes;
}

} // namespace

std::wstring CConversions::to_string(int value) {
    return text::Format(L"%d", value);
}
std::wstring CConversions::to_string(long value) {
    return text::Format(L"%ld", value);
}
std::wstring CConversions::to_string(unsigned long value) {
    return text::Format(L"%lu", value);
}
std::wstring CConversions::to_string(unsigned int value) {
    return text::Format(L"%u", value);
}
std::wstring CConversions::to_string(unsigned char value) {
    return text::Format(L"%d", static_cast<int>(value));
}
std::wstring CConversions::to_string(double value) {
    return text::Format(L"%.18g", value);
}
std::wstring CConversions::to_string(bool value) {
    return value ? L"1" : L"0";
}
std::wstring CConversions::to_string(VARIANT_BOOL value) {
    return value == VARIANT_TRUE ? L"VARIANT_TRUE" : L"VARIANT_FALSE";
}
std::wstring CConversions::to_string(const std::wstring& value) {
    return value;
}
std::wstring CConversions::to_string(const wchar_t* value) {
    return value ? value : L"";
}
VARIANT_BOOL CConversions::to_VARIANT_BOOL(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

std::wstring CConversions::to_hex_string(const BYTE* bytes, size_t count) {
    if (count == 0 && !bytes)
        return std::wstring();
    if (count == 0 || !bytes)
        throw std::invalid_argument("Input values are inconsistent");
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring result(count * 2, L'0');
    for (size_t i = 0; i < count; ++i) {
        result[2 * i] = digits[bytes[i] >> 4];
        result[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return result;
}

LONG CConversions::to_long(const wchar_t* text, int radix) {
    return ParseLong(Chars(text), radix);
}
LONG CConversions::to_long(const std::wstring& text, int radix) {
    return ParseLong(Chars(text), radix);
}
INT CConversions::to_int(const wchar_t* text, int radix) {
    return ParseLong(Chars(text), radix);
}
INT CConversions::to_int(const std::wstring& text, int radix) {
    return ParseLong(Chars(text), radix);
}
ULONG CConversions::to_ulong(const wchar_t* text, int radix) {
    return ParseULong(Chars(text), radix);
}
ULONG CConversions::to_ulong(const std::wstring& text, int radix) {
    return ParseULong(Chars(text), radix);
}
UINT CConversions::to_uint(const wchar_t* text, int radix) {
    return ParseULong(Chars(text), radix);
}
UINT CConversions::to_uint(const std::wstring& text, int radix) {
    return ParseULong(Chars(text), radix);
}

USHORT CConversions::to_ushort(const wchar_t* text, int radix) {
    const ULONG value = ParseULong(Chars(text), radix);
    if (value > 0xFFFF)
        throw std::runtime_error(kRange);
    return static_cast<USHORT>(value);
}
USHORT CConversions::to_ushort(const std::wstring& text, int radix) {
    return to_ushort(text.c_str(), radix);
}

BYTE CConversions::to_byte(const wchar_t* text, int radix) {
    const ULONG value = ParseULong(Chars(text), radix);
    if (value > 0xFF)
        throw std::runtime_error(kRange);
    return static_cast<BYTE>(value);
}
BYTE CConversions::to_byte(const std::wstring& text, int radix) {
    return to_byte(text.c_str(), radix);
}

double CConversions::to_double(const wchar_t* text) {
    return ParseDouble(Chars(text));
}
double CConversions::to_double(const std::wstring& text) {
    return ParseDouble(Chars(text));
}

bool CConversions::to_bool(const wchar_t* text) {
    if (!text)
        throw std::runtime_error(kFormat);
    return ParseBool(Chars(text));
}
bool CConversions::to_bool(const std::wstring& text) {
    return ParseBool(Chars(text));
}

std::vector<BYTE> CConversions::to_byte_array(const wchar_t* text) {
    return ParseByteArray(Chars(text));
}
std::vector<BYTE> CConversions::to_byte_array(const std::wstring& text) {
    return ParseByteArray(Chars(text));
}
