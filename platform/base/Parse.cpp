#include "platform/base/Parse.h"

#include "platform/base/Text.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <locale.h>
#include <string>

namespace {

bool IsSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

int DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    return 99;
}

// The integer scan every strto* shares: the magnitude saturates at ULLONG_MAX and the caller
// clamps it to its type.
struct IntegerScan {
    size_t consumed = 0; // 0: no number
    bool negative = false;
    bool tooBig = false; // beyond unsigned long long
    unsigned long long magnitude = 0;
    bool badBase = false;
};

IntegerScan ScanInteger(std::wstring_view s, int base) {
    IntegerScan r;
    if (base < 0 || base == 1 || base > 36) {
        r.badBase = true;
        return r;
    }
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) {
        r.negative = s[i] == L'-';
        ++i;
    }
    auto hasHexPrefix = [&] {
        return i + 2 < s.size() && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X') &&
               DigitValue(s[i + 2]) < 16;
    };
    if ((base == 0 || base == 16) && hasHexPrefix()) {
        // "0x" counts only when a hex digit follows; otherwise the number is the "0".
        base = 16;
        i += 2;
    } else if (base == 0) {
        base = (i < s.size() && s[i] == L'0') ? 8 : 10;
    }
    size_t digitsStart = i;
    const unsigned long long limit = std::numeric_limits<unsigned long long>::max();
    for (; i < s.size(); ++i) {
        int d = DigitValue(s[i]);
        if (d >= base)
            break;
        if (!r.tooBig) {
            auto b = static_cast<unsigned long long>(base);
            if (r.magnitude > (limit - static_cast<unsigned>(d)) / b)
                r.tooBig = true;
            else
                r.magnitude = r.magnitude * b + static_cast<unsigned>(d);
        }
    }
    if (i == digitsStart) {
        r = IntegerScan{};
        return r;
    }
    r.consumed = i;
    return r;
}

template <class T> T ToSigned(const IntegerScan& scan, text::ParseResult* r) {
    using U = std::make_unsigned_t<T>;
    const auto maxMagnitude = static_cast<unsigned long long>(std::numeric_limits<T>::max());
    bool overflow = false;
    T value;
    if (scan.negative) {
        if (scan.tooBig || scan.magnitude > maxMagnitude + 1) {
            overflow = true;
            value = std::numeric_limits<T>::min();
        } else {
            value = static_cast<T>(U{0} - static_cast<U>(scan.magnitude));
        }
    } else if (scan.tooBig || scan.magnitude > maxMagnitude) {
        overflow = true;
        value = std::numeric_limits<T>::max();
    } else {
        value = static_cast<T>(scan.magnitude);
    }
    if (r)
        *r = {scan.consumed, overflow};
    return value;
}

template <class T> T ToUnsigned(const IntegerScan& scan, text::ParseResult* r) {
    bool overflow = scan.tooBig || scan.magnitude > std::numeric_limits<T>::max();
    T value = std::numeric_limits<T>::max();
    // As in C, a minus sign negates the value in the unsigned type.
    if (!overflow)
        value = scan.negative ? static_cast<T>(T{0} - static_cast<T>(scan.magnitude))
                              : static_cast<T>(scan.magnitude);
    if (r)
        *r = {scan.consumed, overflow};
    return value;
}

locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool MayBeInFloat(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'.' ||
           c == L'+' || c == L'-' || c == L'(' || c == L')' || c == L'_';
}

void Finish(const text::ParseResult& r, const wchar_t* s, wchar_t** end) {
    if (end)
        *end = const_cast<wchar_t*>(s) + r.consumed;
    if (r.overflow)
        errno = ERANGE;
}

} // namespace

namespace text {

long ParseLong(std::wstring_view s, int base, ParseResult* r) {
    return ToSigned<long>(ScanInteger(s, base), r);
}

unsigned long ParseULong(std::wstring_view s, int base, ParseResult* r) {
    return ToUnsigned<unsigned long>(ScanInteger(s, base), r);
}

long long ParseLongLong(std::wstring_view s, int base, ParseResult* r) {
    return ToSigned<long long>(ScanInteger(s, base), r);
}

unsigned long long ParseULongLong(std::wstring_view s, int base, ParseResult* r) {
    return ToUnsigned<unsigned long long>(ScanInteger(s, base), r);
}

double ParseDouble(std::wstring_view s, ParseResult* r) {
    // The number's characters are all ASCII, so a narrow copy of the plausible prefix maps one
    // to one onto the input, and the C library's own conversion under a "C" locale object gives
    // correctly rounded results, hex floats and inf/nan without touching the process locale.
    std::string narrow;
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        narrow += static_cast<char>(s[i++]);
    while (i < s.size() && MayBeInFloat(s[i]))
        narrow += static_cast<char>(s[i++]);
    char* end = nullptr;
    int savedErrno = errno;
    errno = 0;
    double value = strtod_l(narrow.c_str(), &end, CLocale());
    bool range = errno == ERANGE;
    errno = savedErrno;
    size_t consumed = static_cast<size_t>(end - narrow.c_str());
    if (r)
        *r = {consumed, range && consumed != 0};
    return value;
}

} // namespace text

long dtm_wcstol(const wchar_t* s, wchar_t** end, int base) {
    text::ParseResult r{};
    auto scan = ScanInteger(s, base);
    long v = ToSigned<long>(scan, &r);
    if (scan.badBase)
        errno = EINVAL;
    Finish(r, s, end);
    return v;
}

unsigned long dtm_wcstoul(const wchar_t* s, wchar_t** end, int base) {
    text::ParseResult r{};
    auto scan = ScanInteger(s, base);
    unsigned long v = ToUnsigned<unsigned long>(scan, &r);
    if (scan.badBase)
        errno = EINVAL;
    Finish(r, s, end);
    return v;
}

double dtm_wcstod(const wchar_t* s, wchar_t** end) {
    text::ParseResult r{};
    double v = text::ParseDouble(s, &r);
    Finish(r, s, end);
    return v;
}

namespace {

// Reads the integer of a %d/%u/%x field of at most width characters (after white space).
bool ScanField(std::wstring_view in, size_t& pos, int width, int base, bool isSigned,
               unsigned long long& out) {
    std::wstring_view field = in.substr(pos);
    if (width > 0 && field.size() > static_cast<size_t>(width))
        field = field.substr(0, static_cast<size_t>(width));
    auto scan = ScanInteger(field, base);
    if (scan.consumed == 0)
        return false;
    pos += scan.consumed;
    if (isSigned)
        out = static_cast<unsigned long long>(ToSigned<long long>(scan, nullptr));
    else
        out = ToUnsigned<unsigned long long>(scan, nullptr);
    return true;
}

// "0x" that no hexadecimal digit (or point) follows: strtod reads the "0", but scanf has already
// taken the "x" as the start of a hexadecimal float and fails the field.
bool HexPrefixWithoutDigits(std::wstring_view field) {
    size_t i = 0;
    if (i < field.size() && (field[i] == L'+' || field[i] == L'-'))
        ++i;
    if (i + 1 >= field.size() || field[i] != L'0' || (field[i + 1] != L'x' && field[i + 1] != L'X'))
        return false;
    if (i + 2 >= field.size())
        return true;
    wchar_t c = field[i + 2];
    bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
    return !hex && c != L'.';
}

} // namespace

int dtm_swscanf(const wchar_t* input, const wchar_t* format, ...) {
    if (!input || !format)
        return EOF;
    std::wstring_view in(input), f(format);
    va_list args;
    va_start(args, format);
    int assigned = 0;
    bool converted = false; // any conversion reached, for the EOF rule
    size_t ip = 0;
    auto skipSpace = [&] {
        while (ip < in.size() && IsSpace(in[ip]))
            ++ip;
    };
    int result = -2;
    for (size_t fp = 0; fp < f.size() && result == -2;) {
        wchar_t fc = f[fp];
        if (IsSpace(fc)) {
            skipSpace();
            ++fp;
            continue;
        }
        if (fc != L'%' || (fp + 1 < f.size() && f[fp + 1] == L'%')) {
            if (fc == L'%') {
                skipSpace();
                ++fp;
            }
            if (ip >= in.size()) {
                result = converted ? assigned : EOF;
                break;
            }
            if (in[ip] != fc) {
                result = assigned;
                break;
            }
            ++ip;
            ++fp;
            continue;
        }
        ++fp;
        bool suppress = false;
        if (fp < f.size() && f[fp] == L'*') {
            suppress = true;
            ++fp;
        }
        int width = 0;
        while (fp < f.size() && f[fp] >= L'0' && f[fp] <= L'9')
            width = width * 10 + (f[fp++] - L'0');
        int size = 0; // -2 hh, -1 h, 0 int, 1 l, 2 ll, 3 L
        bool narrow = false;
        while (fp < f.size()) {
            wchar_t m = f[fp];
            if (m == L'h') {
                size = size == -1 ? -2 : -1;
                narrow = true;
            } else if (m == L'l') {
                size = size == 1 ? 2 : 1;
            } else if (m == L'L' || m == L'q') {
                size = 3;
            } else if (m == L'I' && fp + 2 < f.size() && f[fp + 1] == L'6' && f[fp + 2] == L'4') {
                size = 2;
                fp += 2;
            } else {
                break;
            }
            ++fp;
        }
        if (fp >= f.size()) {
            result = assigned;
            break;
        }
        wchar_t conv = f[fp++];
        if (conv == L'n') {
            if (!suppress)
                *va_arg(args, int*) = static_cast<int>(ip);
            continue;
        }
        if (conv != L'c')
            skipSpace();
        if (ip >= in.size()) {
            result = converted ? assigned : EOF;
            break;
        }
        converted = true;
        switch (conv) {
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
        case L'o': {
            int base = conv == L'd' || conv == L'u' ? 10 : conv == L'i' ? 0 : conv == L'o' ? 8 : 16;
            unsigned long long v = 0;
            if (!ScanField(in, ip, width, base, conv == L'd' || conv == L'i', v)) {
                result = assigned;
                break;
            }
            if (suppress)
                break;
            if (size == -2)
                *va_arg(args, char*) = static_cast<char>(v);
            else if (size == -1)
                *va_arg(args, short*) = static_cast<short>(v);
            else if (size == 1)
                *va_arg(args, long*) = static_cast<long>(v);
            else if (size >= 2)
                *va_arg(args, long long*) = static_cast<long long>(v);
            else
                *va_arg(args, int*) = static_cast<int>(v);
            ++assigned;
            break;
        }
        case L'f':
        case L'e':
        case L'g':
        case L'E':
        case L'G':
        case L'a': {
            std::wstring_view field = in.substr(ip);
            if (width > 0 && field.size() > static_cast<size_t>(width))
                field = field.substr(0, static_cast<size_t>(width));
            text::ParseResult r{};
            double v = text::ParseDouble(field, &r);
            if (r.consumed == 0 || HexPrefixWithoutDigits(field)) {
                result = assigned;
                break;
            }
            ip += r.consumed;
            if (suppress)
                break;
            if (size == 1)
                *va_arg(args, double*) = v;
            else if (size == 3)
                *va_arg(args, long double*) = v;
            else
                *va_arg(args, float*) = static_cast<float>(v);
            ++assigned;
            break;
        }
        case L's':
        case L'S': {
            size_t start = ip;
            while (ip < in.size() && !IsSpace(in[ip]) &&
                   (width == 0 || ip - start < static_cast<size_t>(width)))
                ++ip;
            if (suppress)
                break;
            std::wstring_view word = in.substr(start, ip - start);
            // As in the system's wide scanf, %s fills wide text and %S (or %hs) narrow UTF-8.
            if (conv == L'S' ? size != 1 : narrow) {
                std::string u = text::ToUtf8(word);
                char* out = va_arg(args, char*);
                u.copy(out, u.size());
                out[u.size()] = '\0';
            } else {
                wchar_t* out = va_arg(args, wchar_t*);
                word.copy(out, word.size());
                out[word.size()] = L'\0';
            }
            ++assigned;
            break;
        }
        case L'c': {
            size_t n = width == 0 ? 1 : static_cast<size_t>(width);
            if (in.size() - ip < n) {
                result = assigned;
                break;
            }
            std::wstring_view chars = in.substr(ip, n);
            ip += n;
            if (suppress)
                break;
            if (narrow) {
                char* out = va_arg(args, char*);
                for (wchar_t c : chars)
                    *out++ = static_cast<char>(c);
            } else {
                wchar_t* out = va_arg(args, wchar_t*);
                chars.copy(out, n);
            }
            ++assigned;
            break;
        }
        default:
            result = assigned;
            break;
        }
    }
    va_end(args);
    return result == -2 ? assigned : result;
}
