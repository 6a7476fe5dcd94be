// DATE values: calendar conversions and the date texts VariantChangeType reads.
#include "platform/com/Variant.h"

#include "platform/win32/Locale.h"

#include <cmath>
#include <vector>

namespace {

// Days since 0000-03-01 of a proleptic Gregorian date.
constexpr long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe);
}

constexpr long long kEpochOffset = daysFromCivil(1899, 12, 30);

void civilFromDays(long long z, long long* y, unsigned* m, unsigned* d) {
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<long long>(yoe) + era * 400 + (*m <= 2);
}

bool validCalendarDate(long long y, long long m, long long d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool toDate(long long y, long long m, long long d, long long h, long long mi, long long s, DATE* out) {
    if (!validCalendarDate(y, m, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    double days = static_cast<double>(daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) -
                                      kEpochOffset);
    double time = static_cast<double>(h * 3600 + mi * 60 + s) / 86400.0;
    *out = days >= 0 ? days + time : days - time;
    return true;
}

// Reads digits; false when there are none or too many for a date field.
bool readNumber(std::wstring_view t, size_t* i, long long* v, size_t maxDigits = 4) {
    size_t start = *i;
    long long n = 0;
    while (*i < t.size() && t[*i] >= L'0' && t[*i] <= L'9' && *i - start < maxDigits)
        n = n * 10 + (t[(*i)++] - L'0');
    if (*i == start || (*i < t.size() && t[*i] >= L'0' && t[*i] <= L'9'))
        return false;
    *v = n;
    return true;
}

bool readTime(std::wstring_view t, size_t i, long long* h, long long* mi, long long* s) {
    *h = *mi = *s = 0;
    if (i == t.size())
        return true;
    if (t[i] != L' ' && t[i] != L'T')
        return false;
    ++i;
    if (!readNumber(t, &i, h, 2) || i >= t.size() || t[i++] != L':' || !readNumber(t, &i, mi, 2))
        return false;
    if (i < t.size()) {
        if (t[i++] != L':' || !readNumber(t, &i, s, 2))
            return false;
    }
    return i == t.size();
}

bool parseIso(std::wstring_view t, DATE* out) {
    size_t i = 0;
    long long y, m, d, h, mi, s;
    if (!readNumber(t, &i, &y) || i - 0 != 4 || i >= t.size() || t[i++] != L'-')
        return false;
    if (!readNumber(t, &i, &m, 2) || i >= t.size() || t[i++] != L'-' || !readNumber(t, &i, &d, 2))
        return false;
    return readTime(t, i, &h, &mi, &s) && toDate(y, m, d, h, mi, s, out);
}

// The user's short date: its numeric fields in the picture's order, separated as the picture is.
bool parseShortDate(std::wstring_view t, DATE* out) {
    std::wstring picture = win32::UserShortDatePattern();
    std::vector<wchar_t> order;
    std::vector<std::wstring> separators(1);
    for (size_t i = 0; i < picture.size();) {
        wchar_t c = picture[i];
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        if (c == L'd' || c == L'M' || c == L'y') {
            if (run > 2 && c != L'y')
                return false; // names of days or months are not read
            order.push_back(c);
            separators.emplace_back();
        } else {
            separators.back().append(run, c);
        }
        i += run;
    }
    if (order.size() != 3)
        return false;
    long long y = -1, m = -1, d = -1;
    size_t i = 0;
    for (size_t f = 0; f < order.size(); ++f) {
        if (t.substr(i, separators[f].size()) != separators[f])
            return false;
        i += separators[f].size();
        size_t start = i;
        long long v;
        if (!readNumber(t, &i, &v, order[f] == L'y' ? 4 : 2))
            return false;
        if (order[f] == L'y') {
            if (i - start <= 2)
                v += v < 30 ? 2000 : 1900; // two-digit years fall in 1930 to 2029
            y = v;
        } else if (order[f] == L'M') {
            m = v;
        } else {
            d = v;
        }
    }
    if (t.substr(i, separators.back().size()) != separators.back())
        return false;
    i += separators.back().size();
    long long h, mi, s;
    return readTime(t, i, &h, &mi, &s) && toDate(y, m, d, h, mi, s, out);
}

} // namespace

INT VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* st) {
    if (!st || !(vtime >= -657434.0 && vtime < 2958466.0))
        return FALSE;
    double whole = std::trunc(vtime);
    long long seconds = std::llround(std::fabs(vtime - whole) * 86400.0);
    long long day = static_cast<long long>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    long long y;
    unsigned m, d;
    civilFromDays(day + kEpochOffset, &y, &m, &d);
    if (y < 100 || y > 9999)
        return FALSE;
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    st->wDayOfWeek = static_cast<WORD>(((day % 7) + 7 + 6) % 7); // 1899-12-30 was a Saturday
    st->wHour = static_cast<WORD>(seconds / 3600);
    st->wMinute = static_cast<WORD>(seconds / 60 % 60);
    st->wSecond = static_cast<WORD>(seconds % 60);
    st->wMilliseconds = 0;
    return TRUE;
}

INT SystemTimeToVariantTime(SYSTEMTIME* st, DOUBLE* out) {
    if (!st || !out)
        return FALSE;
    return toDate(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, out) ? TRUE : FALSE;
}

namespace com {
bool ParseDateText(std::wstring_view text, DATE* out) {
    while (!text.empty() && text.front() == L' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ')
        text.remove_suffix(1);
    return parseIso(text, out) || parseShortDate(text, out);
}
} // namespace com
