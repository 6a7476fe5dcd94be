#include "common/Conversions.h"

#include "platform/base/Format.h"
#include "platform/base/Parse.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <type_traits>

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

struct LongScan {
    long long value;
    size_t consumed;
    bool outOfRange;
};

LongScan ScanLong(std::wstring_view s, int radix) {
    if (s.empty())
        throw std::invalid_argument(kEmpty);
    text::ParseResult r{};
    const long long value = text::ParseLongLong(s, radix, &r);
    // The system's long is 32 bits wide; a wider native long must not widen what the text may hold.
    return {value, r.consumed, r.overflow || value < INT32_MIN || value > INT32_MAX};
}

LONG ParseLong(std::wstring_view s, int radix) {
    const LongScan scan = ScanLong(s, radix);
    if (scan.consumed != s.size())
        throw std::runtime_error(kFormat);
    if (scan.outOfRange)
        throw std::runtime_error(kRange);
    return static_cast<LONG>(scan.value);
}

// The number at the start of s; *consumed says how far it reached (at least one character).
LONG ParseLongPrefix(std::wstring_view s, int radix, size_t* consumed) {
    const LongScan scan = ScanLong(s, radix);
    if (scan.consumed == 0)
        throw std::runtime_error(kFormat);
    if (scan.outOfRange)
        throw std::runtime_error(kRange);
    *consumed = scan.consumed;
    return static_cast<LONG>(scan.value);
}

template <class Narrow, class Wide> Narrow Narrowed(Wide value) {
    if (value < std::numeric_limits<Narrow>::min() || value > std::numeric_limits<Narrow>::max())
        throw std::runtime_error(kRange);
    return static_cast<Narrow>(value);
}

// Digit by digit, so that the limits are exact and nothing but digits passes.
template <class T> T ParseDecimal64(std::wstring_view s) {
    if (s.empty())
        throw std::invalid_argument(kEmpty);
    size_t pos = 0;
    bool negative = false;
    if (s[0] == L'-') {
        if constexpr (std::is_unsigned_v<T>)
            throw std::runtime_error(kFormat);
        negative = true;
        ++pos;
    } else if (s[0] == L'+') {
        ++pos;
    }
    T value = 0;
    for (; pos < s.size(); ++pos) {
        const wchar_t c = s[pos];
        if (c < L'0' || c > L'9')
            throw std::runtime_error(kFormat);
        const T digit = static_cast<T>(c - L'0');
        if (negative) {
            if (value < (std::numeric_limits<T>::min() + digit) / 10)
                throw std::runtime_error(kFormat);
            value = static_cast<T>(value * 10 - digit);
        } else {
            if (value > (std::numeric_limits<T>::max() - digit) / 10)
                throw std::runtime_error(kFormat);
            value = static_cast<T>(value * 10 + digit);
        }
    }
    return value;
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

// The number takes the whole text, or with prefix at least its first character.
double ParseDoubleWith(std::wstring_view s, bool prefix, size_t* consumed) {
    if (s.empty())
        throw std::invalid_argument(kEmpty);
    text::ParseResult r{};
    const double value = text::ParseDouble(s, &r);
    if (prefix ? r.consumed == 0 : r.consumed != s.size())
        throw std::runtime_error(kFormat);
    if (r.overflow)
        throw std::runtime_error(kRange);
    *consumed = r.consumed;
    return value;
}

double ParseDouble(std::wstring_view s) {
    size_t consumed = 0;
    return ParseDoubleWith(s, false, &consumed);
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

BOOL ParseBOOL(std::wstring_view s) {
    if (s == L"0" || s == L"FALSE" || s.empty())
        return FALSE;
    if (s == L"1" || s == L"TRUE")
        return TRUE;
    throw std::runtime_error(kFormat);
}

std::wstring WithoutBlanks(std::wstring_view s) {
    std::wstring result;
    result.reserve(s.size());
    for (wchar_t c : s)
        if (c != L' ')
            result.push_back(c);
    return result;
}

ULONG ParseIpAddress(std::wstring_view s) {
    if (s.empty())
        return 0;
    ULONG address = 0;
    for (int field = 0; field < 4; ++field) {
        // The one character after a number separates it from the next, whatever it is; a text
        // that ends there leaves an empty rest.
        if (field > 0 && !s.empty())
            s.remove_prefix(1);
        size_t consumed = 0;
        const LONG value = ParseLongPrefix(s, 10, &consumed);
        if (value < 0 || value > 255)
            throw std::runtime_error(kRange);
        address = (address << 8) | static_cast<ULONG>(value);
        s.remove_prefix(consumed);
    }
    if (!s.empty())
        throw std::invalid_argument("Invalid IP address");
    return address;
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

std::wstring CConversions::to_string(signed char value) {
    return text::Format(L"%d", static_cast<int>(value));
}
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
std::wstring CConversions::to_string(double value, int decimals) {
    return text::Format(L"%.*f", decimals, value);
}
std::wstring CConversions::to_string(const SYSTEMTIME* date, bool withTime) {
    if (!date)
        throw std::invalid_argument(kEmpty);
    std::wstring result = text::Format(L"%04d-%02d-%02d", date->wYear, date->wMonth, date->wDay);
    if (withTime)
        result += text::Format(L"T%02d:%02d:%02d.%03d", date->wHour, date->wMinute, date->wSecond,
                               date->wMilliseconds);
    return result;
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

std::wstring CConversions::to_ip_string(ULONG address) {
    return text::Format(L"%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                        address & 0xFF);
}

LONG CConversions::to_long(const wchar_t* text, const wchar_t** end, int radix) {
    size_t consumed = 0;
    const LONG value = ParseLongPrefix(Chars(text), radix, &consumed);
    if (end)
        *end = text + consumed;
    return value;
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
SHORT CConversions::to_short(const wchar_t* text, int radix) {
    return Narrowed<SHORT>(ParseLong(Chars(text), radix));
}
SHORT CConversions::to_short(const std::wstring& text, int radix) {
    return Narrowed<SHORT>(ParseLong(Chars(text), radix));
}
signed char CConversions::to_char(const wchar_t* text, int radix) {
    return Narrowed<signed char>(ParseLong(Chars(text), radix));
}
signed char CConversions::to_char(const std::wstring& text, int radix) {
    return Narrowed<signed char>(ParseLong(Chars(text), radix));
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

UCHAR CConversions::to_uchar(const wchar_t* text, int radix) {
    return to_byte(text, radix);
}
UCHAR CConversions::to_uchar(const std::wstring& text, int radix) {
    return to_byte(text.c_str(), radix);
}

LONGLONG CConversions::to_int64(const wchar_t* text) {
    return ParseDecimal64<LONGLONG>(Chars(text));
}
LONGLONG CConversions::to_int64(const std::wstring& text) {
    return ParseDecimal64<LONGLONG>(Chars(text));
}
ULONGLONG CConversions::to_uint64(const wchar_t* text) {
    return ParseDecimal64<ULONGLONG>(Chars(text));
}
ULONGLONG CConversions::to_uint64(const std::wstring& text) {
    return ParseDecimal64<ULONGLONG>(Chars(text));
}

double CConversions::to_double(const wchar_t* text, const wchar_t** end) {
    size_t consumed = 0;
    const double value = ParseDoubleWith(Chars(text), true, &consumed);
    if (end)
        *end = text + consumed;
    return value;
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

bool CConversions::to_bool(VARIANT_BOOL value) {
    return value == VARIANT_TRUE;
}
BOOL CConversions::to_BOOL(const wchar_t* text) {
    if (!text)
        throw std::runtime_error(kFormat);
    return ParseBOOL(Chars(text));
}
BOOL CConversions::to_BOOL(const std::wstring& text) {
    return ParseBOOL(Chars(text));
}

std::vector<BYTE> CConversions::to_byte_array(const wchar_t* text, bool removeBlanks) {
    return removeBlanks ? ParseByteArray(WithoutBlanks(Chars(text))) : ParseByteArray(Chars(text));
}
std::vector<BYTE> CConversions::to_byte_array(const std::wstring& text, bool removeBlanks) {
    return removeBlanks ? ParseByteArray(WithoutBlanks(Chars(text))) : ParseByteArray(Chars(text));
}
std::wstring CConversions::remove_spaces(const std::wstring& text) {
    return WithoutBlanks(text);
}

ULONG CConversions::to_ip_address(const wchar_t* text) {
    return ParseIpAddress(Chars(text));
}
ULONG CConversions::to_ip_address(const std::wstring& text) {
    return ParseIpAddress(Chars(text));
}
