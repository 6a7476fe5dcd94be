// Value-to-text and text-to-value conversions with one fixed set of failure texts.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

// Stateless; any thread. Text-to-value failures are standard exceptions: std::invalid_argument
// "Input is empty" for a null or empty text, std::runtime_error "Input format is not valid" when
// characters remain after the number and "Value is out of range" beyond the target type. A text is
// read up to its first zero character; leading white space, a sign and (radix 16) "0x" are accepted;
// radix 0 takes the radix from the text as the C library does ("0x" 16, a leading "0" 8, else 10).
class CConversions {
public:
    CConversions() = delete;

    static std::wstring to_string(signed char value);
    static std::wstring to_string(int value);
    static std::wstring to_string(long value);
    static std::wstring to_string(unsigned long value);
    static std::wstring to_string(unsigned int value);
    static std::wstring to_string(unsigned char value);
    // 18 significant digits ("%.18g").
    static std::wstring to_string(double value);
    // Fixed notation with exactly that many decimals ("1.000").
    static std::wstring to_string(double value, int decimals);
    // "yyyy-mm-dd", with time "yyyy-mm-ddThh:mm:ss.mmm", in the fields as they are (no time zone).
    // A null date throws std::invalid_argument "Input is empty".
    static std::wstring to_string(const SYSTEMTIME* date, bool withTime);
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
    // The four bytes from the most significant down, dotted.
    static std::wstring to_ip_string(ULONG address);

    static LONG to_long(const wchar_t* text, int radix = 10);
    static LONG to_long(const std::wstring& text, int radix = 10);
    // Text after the number is allowed; *end is where the number stopped. A format error only when
    // no character was taken.
    static LONG to_long(const wchar_t* text, const wchar_t** end, int radix);
    static INT to_int(const wchar_t* text, int radix = 10);
    static INT to_int(const std::wstring& text, int radix = 10);
    static SHORT to_short(const wchar_t* text, int radix = 10);
    static SHORT to_short(const std::wstring& text, int radix = 10);
    static signed char to_char(const wchar_t* text, int radix = 10);
    static signed char to_char(const std::wstring& text, int radix = 10);
    // A leading minus sign is a format error.
    static ULONG to_ulong(const wchar_t* text, int radix = 10);
    static ULONG to_ulong(const std::wstring& text, int radix = 10);
    static UINT to_uint(const wchar_t* text, int radix = 10);
    static UINT to_uint(const std::wstring& text, int radix = 10);
    static USHORT to_ushort(const wchar_t* text, int radix = 10);
    static USHORT to_ushort(const std::wstring& text, int radix = 10);
    static BYTE to_byte(const wchar_t* text, int radix = 10);
    static BYTE to_byte(const std::wstring& text, int radix = 10);
    static UCHAR to_uchar(const wchar_t* text, int radix = 10);
    static UCHAR to_uchar(const std::wstring& text, int radix = 10);
    // Decimal digits after an optional "+" (or, signed, "-") and nothing else: no white space, no
    // radix prefix. A value beyond the type is a format error, not a range error; a lone sign is 0.
    static LONGLONG to_int64(const wchar_t* text);
    static LONGLONG to_int64(const std::wstring& text);
    static ULONGLONG to_uint64(const wchar_t* text);
    static ULONGLONG to_uint64(const std::wstring& text);
    static double to_double(const wchar_t* text);
    static double to_double(const std::wstring& text);
    // Text after the number is allowed, as with to_long.
    static double to_double(const wchar_t* text, const wchar_t** end);
    // "1"/"true" and "0"/"false"/"" exactly; anything else (a null text too) is a format error.
    static bool to_bool(const wchar_t* text);
    static bool to_bool(const std::wstring& text);
    // True exactly for VARIANT_TRUE (-1).
    static bool to_bool(VARIANT_BOOL value);
    // "1"/"TRUE" and "0"/"FALSE"/"" exactly: the lower-case words are format errors here.
    static BOOL to_BOOL(const wchar_t* text);
    static BOOL to_BOOL(const std::wstring& text);
    // Two characters per byte, each pair read in radix 16 as a whole (so "-1" gives 0xFF). An empty
    // text gives no bytes; an odd length throws std::invalid_argument. removeBlanks drops every
    // blank first (remove_spaces).
    static std::vector<BYTE> to_byte_array(const wchar_t* text, bool removeBlanks = false);
    static std::vector<BYTE> to_byte_array(const std::wstring& text, bool removeBlanks = false);
    // Without any U+0020; other white space stays.
    static std::wstring remove_spaces(const std::wstring& text);
    // Four numbers of 0 to 255, each read as to_long with an end position, separated by any one
    // character: "" is 0, a missing number "Input is empty", a number beyond 255 "Value is out of
    // range", text after the fourth std::invalid_argument "Invalid IP address".
    static ULONG to_ip_address(const wchar_t* text);
    static ULONG to_ip_address(const std::wstring& text);
};
