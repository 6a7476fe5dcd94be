#include "platform/win32/Locale.h"

#include "platform/win32/Error.h"
#include "platform/win32/Time.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct LocaleDate {
    const char* name; // language, or language_TERRITORY
    const wchar_t* shortDate;
};

// Territory entries first, so that a territory of its own wins over its language's default.
constexpr LocaleDate kShortDates[] = {
    {"en_US", L"M/d/yyyy"},   {"en_GB", L"dd/MM/yyyy"}, {"en_AU", L"d/MM/yyyy"},  {"en_CA", L"yyyy-MM-dd"},
    {"de_CH", L"dd.MM.yyyy"}, {"fr_CA", L"yyyy-MM-dd"}, {"fr_CH", L"dd.MM.yyyy"}, {"zh_TW", L"yyyy/M/d"},
    {"pt_BR", L"dd/MM/yyyy"}, {"en", L"M/d/yyyy"},      {"de", L"dd.MM.yyyy"},    {"fr", L"dd/MM/yyyy"},
    {"it", L"dd/MM/yyyy"},    {"es", L"dd/MM/yyyy"},    {"pt", L"dd/MM/yyyy"},    {"nl", L"d-M-yyyy"},
    {"sv", L"yyyy-MM-dd"},    {"da", L"dd-MM-yyyy"},    {"fi", L"d.M.yyyy"},      {"nb", L"dd.MM.yyyy"},
    {"pl", L"dd.MM.yyyy"},    {"cs", L"dd.MM.yyyy"},    {"ru", L"dd.MM.yyyy"},    {"tr", L"dd.MM.yyyy"},
    {"ja", L"yyyy/MM/dd"},    {"zh", L"yyyy/M/d"},      {"ko", L"yyyy-MM-dd"},
};

std::string localeName() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return v;
    }
    return {};
}

const wchar_t* kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                            L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* kDays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                          L"Thursday", L"Friday", L"Saturday"};

std::wstring twoDigits(int v) {
    std::wstring s = std::to_wstring(v);
    return s.size() < 2 ? L"0" + s : s;
}

// Day of the week of a Gregorian date, 0 = Sunday.
int dayOfWeek(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

bool validDate(const SYSTEMTIME& st) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wYear > 9999)
        return false;
    bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
    int limit = days[st.wMonth - 1] + (st.wMonth == 2 && leap ? 1 : 0);
    return st.wDay <= limit;
}

std::wstring formatDate(const SYSTEMTIME& st, std::wstring_view picture) {
    std::wstring out;
    for (size_t i = 0; i < picture.size();) {
        wchar_t c = picture[i];
        if (c == L'\'') {
            size_t end = picture.find(L'\'', i + 1);
            if (end == std::wstring_view::npos)
                end = picture.size();
            if (end == i + 1 && end < picture.size())
                out += L'\''; // '' is a quote
            else
                out.append(picture.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        switch (c) {
        case L'd':
            if (run == 1)
                out += std::to_wstring(st.wDay);
            else if (run == 2)
                out += twoDigits(st.wDay);
            else if (run == 3)
                out += std::wstring(kDays[dayOfWeek(st.wYear, st.wMonth, st.wDay)]).substr(0, 3);
            else
                out += kDays[dayOfWeek(st.wYear, st.wMonth, st.wDay)];
            break;
        case L'M':
            if (run == 1)
                out += std::to_wstring(st.wMonth);
            else if (run == 2)
                out += twoDigits(st.wMonth);
            else if (run == 3)
                out += std::wstring(kMonths[st.wMonth - 1]).substr(0, 3);
            else
                out += kMonths[st.wMonth - 1];
            break;
        case L'y':
            if (run == 1)
                out += std::to_wstring(st.wYear % 100);
            else if (run == 2)
                out += twoDigits(st.wYear % 100);
            else
                out += std::to_wstring(st.wYear);
            break;
        case L'g':
            out += L"A.D.";
            break;
        default:
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}

} // namespace

namespace win32 {
std::wstring UserShortDatePattern() {
    std::string name = localeName();
    name = name.substr(0, name.find_first_of(".@"));
    for (const auto& entry : kShortDates) {
        if (name == entry.name)
            return entry.shortDate;
    }
    std::string language = name.substr(0, name.find('_'));
    for (const auto& entry : kShortDates) {
        if (language == entry.name)
            return entry.shortDate;
    }
    return L"M/d/yyyy";
}
} // namespace win32

int GetDateFormatW(LCID, DWORD dwFlags, const SYSTEMTIME* lpDate, const wchar_t* lpFormat, wchar_t* lpDateStr,
                   int cchDate) {
    if (cchDate < 0 || (cchDate > 0 && !lpDateStr) ||
        (lpFormat && (dwFlags & (DATE_SHORTDATE | DATE_LONGDATE)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEMTIME st{};
    if (lpDate) {
        st = *lpDate;
    } else {
        GetLocalTime(&st);
    }
    if (!validDate(st)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring picture = lpFormat                    ? std::wstring(lpFormat)
                           : (dwFlags & DATE_LONGDATE) ? L"dddd, MMMM d, yyyy"
                                                       : win32::UserShortDatePattern();
    std::wstring text = formatDate(st, picture);
    int needed = static_cast<int>(text.size()) + 1;
    if (cchDate == 0)
        return needed;
    if (cchDate < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpDateStr, text.c_str(), needed * sizeof(wchar_t));
    return needed;
}
