// Text conversions and case rules. The system's wide text is std::wstring (UTF-32 here);
// UTF-16 exists only at binary boundaries, UTF-8 in files and logs.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <string_view>

namespace text {
// Invalid sequences become U+FFFD; never throws.
std::string ToUtf8(std::wstring_view s);
std::wstring FromUtf8(std::string_view s);
// Characters above U+FFFF become surrogate pairs; unpaired surrogates become U+FFFD.
std::u16string ToUtf16(std::wstring_view s);
std::wstring FromUtf16(std::u16string_view s);
// Little-endian UTF-16 byte form, for streams and files.
std::string ToUtf16LeBytes(std::wstring_view s);
std::wstring FromUtf16LeBytes(std::string_view bytes);
// The ANSI code page, fixed to Windows-1252; unmappable characters become '?'.
std::string ToAnsi(std::wstring_view s);
std::wstring FromAnsi(std::string_view s);

// Case mapping for Basic Latin, Latin-1 Supplement and Latin Extended-A (and whatever towupper knows
// beyond that in the C locale); independent of the process locale.
wchar_t ToUpper(wchar_t c);
wchar_t ToLower(wchar_t c);
std::wstring ToUpper(std::wstring_view s);
std::wstring ToLower(std::wstring_view s);
// <0, 0, >0 like _wcsicmp.
int CompareNoCase(std::wstring_view a, std::wstring_view b);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
} // namespace text

// Windows names over the same rules.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_1252 = 1252;
// cchWideChar / cbMultiByte -1 means "terminated, count the terminator"; a zero output size asks for the
// size.
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int cchWideChar, char* multiByte,
                        int cbMultiByte, const char* defaultChar, BOOL* usedDefaultChar);
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int cbMultiByte, wchar_t* wide,
                        int cchWideChar);
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);
wchar_t* CharUpperW(wchar_t* s);
wchar_t* CharLowerW(wchar_t* s);
DWORD CharUpperBuffW(wchar_t* s, DWORD n);
DWORD CharLowerBuffW(wchar_t* s, DWORD n);
