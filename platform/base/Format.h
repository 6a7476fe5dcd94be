// printf-style formatting of wide text with exactly the C library's output for the conversions
// %d %i %u %ld %lu %lld %llu %hd %hu %x %X %o %c %s %ls %S %f %F %e %E %g %G %a %A %p %%, the flags
// "-+ 0#", width and precision (also '*'), independent of the process locale ('.' is always the
// decimal point).
//
// String and character arguments follow the wide printf of the system the code was written for,
// not the C standard: %s and %c take wide text (wchar_t*, wchar_t), %S and %C take narrow text
// (char*, char), and %ls/%ws/%lc/%wc are always wide, %hs/%hc always narrow. Narrow text is
// decoded as UTF-8. A null string prints "(null)"; %p prints as the C library does ("0x1f",
// "(nil)"). %n is not supported. Length modifiers: hh h l ll L j z t q, and I I32 I64.
// In the C-varargs form, %ld reads a C++ long (64 bits here); a LONG (32 bits) wants %d.
#pragma once

#include <cstdarg>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace text {

// C-varargs form: the caller vouches for the arguments, as with swprintf. %s takes a wide string.
std::wstring FormatV(const wchar_t* format, va_list args);
std::wstring Format(const wchar_t* format, ...);

// Type-checked form for formats that come from data (language files, generated edit formats).
// Each argument carries its type; a conversion that does not fit its argument, too few or too
// many arguments, or an unsupported conversion throw FormatError instead of reading garbage.
// Integer conversions take long long, unsigned long long or wchar_t; plain and 'l' ones read 32
// bits when the value fits in 32 bits (so -1 prints as %u 4294967295, as the formats' authors
// expect) and the whole value otherwise; %c takes wchar_t or an integer; %s and %S a string;
// floating-point conversions a double; %p and '*' an integer.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
using FormatArg = std::variant<long long, unsigned long long, double, std::wstring, wchar_t>;
std::wstring FormatChecked(std::wstring_view format, const std::vector<FormatArg>& args);

template <class... Args> std::wstring FormatSafe(std::wstring_view format, Args&&... args);

} // namespace text

// Characters written without the terminator; -1 with an empty buffer when it is too small or the
// format is not supported.
int swprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, ...);
// len < count: terminated, returns len; len == count: not terminated, returns len; longer: count
// characters, not terminated, returns -1. A null buffer with count 0 returns the length needed.
int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
int vswprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);

#include "platform/base/FormatSafe.inl"
