// Number parsing with C-locale rules whatever the process locale: leading white space, sign,
// "0x"/"0X" for base 16 (and base 0 detection), inf/infinity/nan for floating point, the end
// position, and ERANGE in errno on overflow (with the clamped value, as the C library gives).
#pragma once

#include <cstddef>
#include <string_view>

namespace text {
struct ParseResult {
    size_t consumed; // characters used; 0 when no number was found
    bool overflow;   // the value was clamped (errno ERANGE)
};
long ParseLong(std::wstring_view s, int base, ParseResult* r = nullptr);
unsigned long ParseULong(std::wstring_view s, int base, ParseResult* r = nullptr);
long long ParseLongLong(std::wstring_view s, int base, ParseResult* r = nullptr);
unsigned long long ParseULongLong(std::wstring_view s, int base, ParseResult* r = nullptr);
double ParseDouble(std::wstring_view s, ParseResult* r = nullptr);
} // namespace text

// The C names, locale-independent; they set errno to ERANGE on overflow.
long dtm_wcstol(const wchar_t* s, wchar_t** end, int base);
unsigned long dtm_wcstoul(const wchar_t* s, wchar_t** end, int base);
double dtm_wcstod(const wchar_t* s, wchar_t** end);
// swscanf for the forms the system uses: %d with optional width (e.g. "%04d-%02d-%02d"), %u, %x,
// %lf/%f, %s, %c and literal characters. Returns the count of assigned fields, EOF (-1) when the
// input ended before the first conversion.
int dtm_swscanf(const wchar_t* input, const wchar_t* format, ...);
