// Locale-dependent date formatting: the user's short date, after the locale environment.
#pragma once

#include "platform/base/Types.h"

#include <string>

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr DWORD DATE_SHORTDATE = 0x00000001;
constexpr DWORD DATE_LONGDATE = 0x00000002;

// Writes the date of lpDate (the current local date when null) in lpFormat's picture (d, dd, ddd,
// dddd, M, MM, MMM, MMMM, y, yy, yyyy, text in single quotes) or, without a picture, in the
// locale's short date. Answers the characters written including the terminating zero, the size
// needed when cchDate is 0, and 0 with ERROR_INSUFFICIENT_BUFFER or ERROR_INVALID_PARAMETER.
int GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, const wchar_t* lpFormat,
                   wchar_t* lpDateStr, int cchDate);

namespace win32 {
// The short-date picture of the user's locale: LC_ALL, else LC_TIME, else LANG names the locale
// ("de_DE.UTF-8"); a locale outside the table, or none, gives "M/d/yyyy".
std::wstring UserShortDatePattern();
} // namespace win32
