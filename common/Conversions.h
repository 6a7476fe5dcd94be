// Value-to-text and text-to-value conversions with one fixed set of failure texts.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

// Stateless; any thread. Text-to-value failures are standard exceptions: std::invalid_argument
// "Input is empty" for a null or empty text, std::runtime_error "Input format is not valid" when
// characters remain after the number and "Value is out of range" beyond the target type. A text is
// read up to its first zero character; leading white space, a sign and (radix 16) "0x" are accepted.
class CConversions {
public:
    CConversions() = delete;

    static std::wstring to_string(int value);
    static std::wstring to_string(long value);
    static std::wstring to_string(unsigned long value);
    static std::wstring to_string(unsigned int value);
    static std::wstring to_string(unsigned char value);
    // 18 significant digits ("%.18g").
    static std::wstring to_string(double value);
    static std::wstring to_string(bool value);
    // "VARIANT_TRUE" for -1, "VARIANT_FALSE" for anything else.
    static std::wstring to_string(VARIANT_BOOL value);
    static std::wstring to_string(const std::wstring& value);
    // Keeps a pointer argument from binding to the bool form.
    static std::wstring to_string(const wchar_t* value);
    static VARIANT_BOOL to_VARIANT_BOOL(bool value);
    // Two upper-case digits per byte. No bytes with a count, or bytes with count 0, throw
    // std::invalid_argument "Input values are inconsistent".
    static std::wstring to_hex_string(const BYTE* bytes, size_t count);

    static LONG to_long(const wchar_t* text, int radix = 10);
    static LONG to_long(const std::wstring& text, int radix = 10);
    static INT to_int(const wchar_t* text, int radix = 10);
    static INT to_int(const std::wstring& text, int radix = 10);
    // A leading minus sign is a format error.
    static ULONG to_ulong(const wchar_t* text, int radix = 10);
    static ULONG to_ulong(const std::wstring& text, int radix = 10);
    static UINT to_uint(const wchar_t* text, int radix = 10);
    static UINT to_uint(const std::wstring& text, int radix = 10);
    static USHORT to_ushort(const wchar_t* text, int radix = 10);
    static USHORT to_ushort(const std::wstring& text, int radix = 10);
    static BYTE to_byte(const wchar_t* text, int radix = 10);
    static BYTE to_byte(const std::wstring& text, int radix = 10);
    static double to_double(const wchar_t* text);
    static double to_double(const std::wstring& text);
    // "1"/"true" and "0"/"false"/"" exactly; anything else (a null text too) is a format error.
    static bool to_bool(const wchar_t* text);
    static bool to_bool(const std::wstring& text);
    // Two characters per byte, each pair read in radix 16 as a whole (so "-1" gives 0xFF). An empty
    // text gives no bytes; an odd length throws std::invalid_argument.
    static std::vector<BYTE> to_byte_array(const wchar_t* text);
    static std::vector<BYTE> to_byte_array(const std::wstring& text);
};
