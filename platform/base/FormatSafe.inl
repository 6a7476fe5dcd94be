// Maps C++ argument types onto FormatArg for FormatSafe; included by Format.h.
#pragma once

#include "platform/base/Text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace text {
namespace format_detail {

template <class T> FormatArg ToFormatArg(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, wchar_t>) {
        return FormatArg(std::in_place_type<wchar_t>, v);
    } else if constexpr (std::is_same_v<U, bool>) {
        return FormatArg(std::in_place_type<long long>, v ? 1 : 0);
    } else if constexpr (std::is_enum_v<U>) {
        return ToFormatArg(static_cast<std::underlying_type_t<U>>(v));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        return FormatArg(std::in_place_type<long long>, static_cast<long long>(v));
    } else if constexpr (std::is_integral_v<U>) {
        return FormatArg(std::in_place_type<unsigned long long>, static_cast<unsigned long long>(v));
    } else if constexpr (std::is_floating_point_v<U>) {
        return FormatArg(std::in_place_type<double>, static_cast<double>(v));
    } else if constexpr (std::is_same_v<U, std::wstring>) {
        return FormatArg(std::in_place_type<std::wstring>, v);
    } else if constexpr (std::is_same_v<U, std::wstring_view>) {
        return FormatArg(std::in_place_type<std::wstring>, std::wstring(v));
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        return FormatArg(std::in_place_type<std::wstring>, FromUtf8(v)); // narrow text is UTF-8
    } else if constexpr (std::is_convertible_v<const T&, const char*>) {
        const char* p = v;
        return FormatArg(std::in_place_type<std::wstring>, p ? FromUtf8(p) : std::wstring(L"(null)"));
    } else if constexpr (std::is_convertible_v<const T&, const wchar_t*>) {
        const wchar_t* p = v;
        return FormatArg(std::in_place_type<std::wstring>, p ? std::wstring(p) : std::wstring(L"(null)"));
    } else if constexpr (std::is_pointer_v<U> || std::is_null_pointer_v<U>) {
        // Other pointers only make sense for %p, which takes the address as an integer.
        return FormatArg(std::in_place_type<unsigned long long>,
                         static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(v)));
    } else {
        static_assert(sizeof(U) == 0, "FormatSafe: unsupported argument type");
    }
}

} // namespace format_detail

template <class... Args> std::wstring FormatSafe(std::wstring_view format, Args&&... args) {
    return FormatChecked(format, std::vector<FormatArg>{format_detail::ToFormatArg(args)...});
}

} // namespace text
