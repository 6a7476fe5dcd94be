// printf-style formatting of wide text with exactly the C library's output for the conversions
// %d %i %u %ld %lu %lld %llu %x %X %o %c %s %ls %S %f %F %e %E %g %G %p %%, the flags "-+ 0#",
// width and precision (also '*'), independent of the process locale (always '.' as decimal point).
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
// many arguments throw FormatError instead of reading garbage.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
using FormatArg = std::variant<long long, unsigned long long, double, std::wstring, wchar_t>;
std::wstring FormatChecked(std::wstring_view format, const std::vector<FormatArg>& args);

template <class... Args>
std::wstring FormatSafe(std::wstring_view format, Args&&... args);

} // namespace text

int swprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, ...);
int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
int vswprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);

#include "platform/base/FormatSafe.inl"
