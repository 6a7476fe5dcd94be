#include "platform/base/Format.h"

#include "platform/base/Text.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>

namespace text {
namespace {

enum class Length { None, hh, h, l, ll, j, z, t, L, I32, I64, w };

enum class Kind { Signed, Unsigned, Char, String, Float, Pointer, Percent };

// Widths and precisions beyond this are refused: formats from data could otherwise ask for
// gigabytes of padding.
constexpr int kMaxField = 10000;

// One parsed conversion; width/precision -1 mean "not given".
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alt = false;
    bool widthStar = false;
    bool precisionStar = false;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    wchar_t conv = 0;
    Kind kind = Kind::Percent;
    // Narrow argument (%S, %hs, %C, %hc) rather than wide.
    bool narrow = false;
};

int ReadNumber(std::wstring_view f, size_t& pos) {
    long long v = 0;
    while (pos < f.size() && f[pos] >= L'0' && f[pos] <= L'9') {
        v = v * 10 + (f[pos] - L'0');
        if (v > INT_MAX)
            v = INT_MAX;
        ++pos;
    }
    return static_cast<int>(v);
}

// Parses the conversion after a '%'; pos ends after the conversion character. False when the
// text is no conversion we support (including %n, which the system's printf refuses too).
bool ParseSpec(std::wstring_view f, size_t& pos, Spec& s) {
    for (; pos < f.size(); ++pos) {
        wchar_t c = f[pos];
        if (c == L'-')
            s.left = true;
        else if (c == L'+')
            s.plus = true;
        else if (c == L' ')
            s.space = true;
        else if (c == L'0')
            s.zero = true;
        else if (c == L'#')
            s.alt = true;
        else
            break;
    }
    if (pos < f.size() && f[pos] == L'*') {
        s.widthStar = true;
        ++pos;
    } else if (pos < f.size() && f[pos] >= L'1' && f[pos] <= L'9') {
        s.width = ReadNumber(f, pos);
    }
    if (pos < f.size() && f[pos] == L'.') {
        ++pos;
        if (pos < f.size() && f[pos] == L'*') {
            s.precisionStar = true;
            ++pos;
        } else {
            s.precision = ReadNumber(f, pos);
        }
    }
    auto at = [&](size_t k) { return pos + k < f.size() ? f[pos + k] : L'\0'; };
    switch (at(0)) {
    case L'h':
        if (at(1) == L'h') {
            s.length = Length::hh;
            pos += 2;
        } else {
            s.length = Length::h;
            ++pos;
        }
        break;
    case L'l':
        if (at(1) == L'l') {
            s.length = Length::ll;
            pos += 2;
        } else {
            s.length = Length::l;
            ++pos;
        }
        break;
    case L'q':
        s.length = Length::ll;
        ++pos;
        break;
    case L'L':
        s.length = Length::L;
        ++pos;
        break;
    case L'j':
        s.length = Length::j;
        ++pos;
        break;
    case L'z':
        s.length = Length::z;
        ++pos;
        break;
    case L't':
        s.length = Length::t;
        ++pos;
        break;
    case L'w':
        s.length = Length::w;
        ++pos;
        break;
    case L'I':
        if (at(1) == L'6' && at(2) == L'4') {
            s.length = Length::I64;
            pos += 3;
        } else if (at(1) == L'3' && at(2) == L'2') {
            s.length = Length::I32;
            pos += 3;
        } else {
            s.length = Length::z;
            ++pos;
        }
        break;
    default:
        break;
    }
    if (pos >= f.size())
        return false;
    s.conv = f[pos++];
    switch (s.conv) {
    case L'd':
    case L'i':
        s.kind = Kind::Signed;
        return s.length != Length::w;
    case L'u':
    case L'o':
    case L'x':
    case L'X':
        s.kind = Kind::Unsigned;
        return s.length != Length::w;
    case L'c':
    case L'C':
        s.kind = Kind::Char;
        s.narrow =
            s.length == Length::h || (s.conv == L'C' && s.length != Length::l && s.length != Length::w);
        return true;
    case L's':
    case L'S':
        s.kind = Kind::String;
        s.narrow =
            s.length == Length::h || (s.conv == L'S' && s.length != Length::l && s.length != Length::w);
        return true;
    case L'f':
    case L'F':
    case L'e':
    case L'E':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
        s.kind = Kind::Float;
        return true;
    case L'p':
        s.kind = Kind::Pointer;
        return true;
    case L'%':
        s.kind = Kind::Percent;
        return true;
    default:
        return false;
    }
}

void Pad(std::wstring& out, int count, wchar_t c) {
    if (count > 0)
        out.append(static_cast<size_t>(count), c);
}

// Places body in a field of the conversion's width, padded with spaces on the side the flags say.
void PutField(std::wstring& out, const Spec& s, std::wstring_view body) {
    int fill = s.width - static_cast<int>(body.size());
    if (!s.left)
        Pad(out, fill, L' ');
    out.append(body);
    if (s.left)
        Pad(out, fill, L' ');
}

void PutNumber(std::wstring& out, const Spec& s, bool negative, unsigned long long magnitude) {
    unsigned base = 10;
    const char* digitSet = "0123456789abcdef";
    if (s.conv == L'o')
        base = 8;
    else if (s.conv == L'x' || s.kind == Kind::Pointer)
        base = 16;
    else if (s.conv == L'X') {
        base = 16;
        digitSet = "0123456789ABCDEF";
    }
    wchar_t buffer[72];
    int n = 0;
    for (unsigned long long v = magnitude; v != 0; v /= base)
        buffer[n++] = static_cast<wchar_t>(digitSet[v % base]);
    std::wstring digits;
    int precision = s.precision < 0 ? 1 : s.precision;
    if (precision > n)
        digits.append(static_cast<size_t>(precision - n), L'0');
    while (n > 0)
        digits += buffer[--n];
    if (s.alt && s.conv == L'o' && (digits.empty() || digits[0] != L'0'))
        digits.insert(digits.begin(), L'0');

    std::wstring prefix;
    bool signedKind = s.kind == Kind::Signed || s.kind == Kind::Pointer;
    if (negative)
        prefix = L"-";
    else if (signedKind && s.plus)
        prefix = L"+";
    else if (signedKind && s.space)
        prefix = L" ";
    if (magnitude != 0 && (s.kind == Kind::Pointer || (s.alt && (s.conv == L'x' || s.conv == L'X'))))
        prefix += s.conv == L'X' ? L"0X" : L"0x";

    int fill = s.width - static_cast<int>(prefix.size() + digits.size());
    if (s.zero && !s.left && s.precision < 0) {
        out += prefix;
        Pad(out, fill, L'0');
        out += digits;
    } else {
        if (!s.left)
            Pad(out, fill, L' ');
        out += prefix;
        out += digits;
        if (s.left)
            Pad(out, fill, L' ');
    }
}

void PutSigned(std::wstring& out, const Spec& s, long long v) {
    bool negative = v < 0;
    unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    PutNumber(out, s, negative, magnitude);
}

void PutString(std::wstring& out, const Spec& s, const std::wstring_view* text) {
    if (!text) {
        // The C library prints "(null)" only when the precision leaves room for all of it.
        PutField(out, s,
                 (s.precision < 0 || s.precision >= 6) ? std::wstring_view(L"(null)") : std::wstring_view());
        return;
    }
    std::wstring_view body = *text;
    if (s.precision >= 0 && body.size() > static_cast<size_t>(s.precision))
        body = body.substr(0, static_cast<size_t>(s.precision));
    PutField(out, s, body);
}

void PutChar(std::wstring& out, const Spec& s, wchar_t c) {
    PutField(out, s, std::wstring_view(&c, 1));
}

void PutPointer(std::wstring& out, const Spec& s, unsigned long long address) {
    if (address == 0) {
        PutField(out, s, L"(nil)");
        return;
    }
    PutNumber(out, s, false, address);
}

locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Floating point goes through the C library under a "C" locale object bound to this thread only,
// so the digits are exactly the C library's and the decimal point is always '.'.
template <class F> void PutFloat(std::wstring& out, const Spec& s, F value) {
    char fmt[32];
    int k = 0;
    fmt[k++] = '%';
    if (s.left)
        fmt[k++] = '-';
    if (s.plus)
        fmt[k++] = '+';
    if (s.space)
        fmt[k++] = ' ';
    if (s.zero)
        fmt[k++] = '0';
    if (s.alt)
        fmt[k++] = '#';
    fmt[k++] = '*';
    fmt[k++] = '.';
    fmt[k++] = '*';
    if constexpr (sizeof(F) > sizeof(double))
        fmt[k++] = 'L';
    fmt[k++] = static_cast<char>(s.conv);
    fmt[k] = '\0';
    int width = s.width < 0 ? 0 : s.width;
    int precision = s.precision;
    if (precision < 0)
        precision = (s.conv == L'a' || s.conv == L'A') ? -1 : 6;

    locale_t previous = uselocale(CLocale());
    char small[128];
    int n = std::snprintf(small, sizeof small, fmt, width, precision, value);
    std::string big;
    const char* result = small;
    if (n >= static_cast<int>(sizeof small)) {
        big.resize(static_cast<size_t>(n) + 1);
        std::snprintf(big.data(), big.size(), fmt, width, precision, value);
        result = big.data();
    }
    uselocale(previous);
    for (int i = 0; i < n; ++i)
        out += static_cast<wchar_t>(static_cast<unsigned char>(result[i]));
}

std::wstring NarrowText(const char* p) {
    return FromUtf8(p);
}

wchar_t NarrowChar(int c) {
    auto b = static_cast<unsigned char>(c);
    return b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(0xFFFD);
}

// The formatting loop, shared by the unchecked and the checked forms. Source supplies the
// arguments: Star() for '*' fields and Put() for a conversion; it reports problems by
// returning false (unchecked) or throwing (checked).
template <class Source> bool Run(std::wstring_view f, Source& src, std::wstring& out) {
    bool valid = true;
    size_t i = 0;
    while (i < f.size()) {
        size_t next = f.find(L'%', i);
        if (next == std::wstring_view::npos) {
            out.append(f.substr(i));
            break;
        }
        out.append(f.substr(i, next - i));
        size_t pos = next + 1;
        Spec s;
        if (!ParseSpec(f, pos, s)) {
            src.Invalid(f.substr(next, pos - next));
            out.append(f.substr(next, pos - next));
            valid = false;
            i = pos;
            continue;
        }
        i = pos;
        if (s.kind == Kind::Percent) {
            out += L'%';
            continue;
        }
        if (s.widthStar) {
            int w = src.Star();
            if (w < 0) {
                s.left = true;
                w = w == INT_MIN ? INT_MAX : -w;
            }
            s.width = w;
        }
        if (s.precisionStar) {
            int p = src.Star();
            s.precision = p < 0 ? -1 : p;
        }
        // A string's precision only cuts it short, so any is harmless.
        if (s.width > kMaxField || (s.precision > kMaxField && s.kind != Kind::String)) {
            // Too wide to be meant: refused (checked) or left as written with its argument used up.
            src.Invalid(f.substr(next, pos - next));
            Spec plain = s;
            plain.width = plain.precision = -1;
            std::wstring discarded;
            src.Put(plain, discarded);
            out.append(f.substr(next, pos - next));
            valid = false;
            continue;
        }
        src.Put(s, out);
    }
    src.Finish();
    return valid;
}

// Arguments from a C variable argument list; the caller vouches for their types.
class CVarArgs {
public:
    explicit CVarArgs(va_list args) { va_copy(m_args, args); }
    ~CVarArgs() { va_end(m_args); }
    CVarArgs(const CVarArgs&) = delete;
    CVarArgs& operator=(const CVarArgs&) = delete;

    void Invalid(std::wstring_view) {}
    void Finish() {}
    int Star() { return va_arg(m_args, int); }

    void Put(const Spec& s, std::wstring& out) {
        switch (s.kind) {
        case Kind::Signed:
            PutSigned(out, s, ReadSigned(s.length));
            break;
        case Kind::Unsigned: {
            unsigned long long v = ReadUnsigned(s.length);
            PutNumber(out, s, false, v);
            break;
        }
        case Kind::Char: {
            int c = va_arg(m_args, int);
            PutChar(out, s, s.narrow ? NarrowChar(c) : static_cast<wchar_t>(c));
            break;
        }
        case Kind::String:
            if (s.narrow) {
                const char* p = va_arg(m_args, const char*);
                if (p) {
                    std::wstring w = NarrowText(p);
                    std::wstring_view v = w;
                    PutString(out, s, &v);
                } else {
                    PutString(out, s, nullptr);
                }
            } else {
                const wchar_t* p = va_arg(m_args, const wchar_t*);
                if (p) {
                    std::wstring_view v = p;
                    PutString(out, s, &v);
                } else {
                    PutString(out, s, nullptr);
                }
            }
            break;
        case Kind::Float:
            if (s.length == Length::L)
                PutFloat(out, s, va_arg(m_args, long double));
            else
                PutFloat(out, s, va_arg(m_args, double));
            break;
        case Kind::Pointer:
            PutPointer(out, s, reinterpret_cast<std::uintptr_t>(va_arg(m_args, void*)));
            break;
        case Kind::Percent:
            break;
        }
    }

private:
    long long ReadSigned(Length l) {
        switch (l) {
        case Length::hh:
            return static_cast<signed char>(va_arg(m_args, int));
        case Length::h:
            return static_cast<short>(va_arg(m_args, int));
        case Length::l:
            return va_arg(m_args, long);
        case Length::ll:
        case Length::L:
        case Length::I64:
        case Length::j:
            return va_arg(m_args, long long);
        case Length::z:
        case Length::t:
            return va_arg(m_args, std::ptrdiff_t);
        default:
            return va_arg(m_args, int);
        }
    }
    unsigned long long ReadUnsigned(Length l) {
        switch (l) {
        case Length::hh:
            return static_cast<unsigned char>(va_arg(m_args, unsigned));
        case Length::h:
            return static_cast<unsigned short>(va_arg(m_args, unsigned));
        case Length::l:
            return va_arg(m_args, unsigned long);
        case Length::ll:
        case Length::L:
        case Length::I64:
        case Length::j:
            return va_arg(m_args, unsigned long long);
        case Length::z:
        case Length::t:
            return va_arg(m_args, std::size_t);
        default:
            return va_arg(m_args, unsigned);
        }
    }

    va_list m_args;
};

const char* KindName(const FormatArg& a) {
    switch (a.index()) {
    case 0:
        return "a signed integer";
    case 1:
        return "an unsigned integer";
    case 2:
        return "a floating-point value";
    case 3:
        return "a string";
    default:
        return "a character";
    }
}

// Typed arguments, checked against each conversion.
class CCheckedArgs {
public:
    CCheckedArgs(std::wstring_view format, const std::vector<FormatArg>& args)
        : m_format(format), m_args(args) {}

    [[noreturn]] void Fail(const std::string& why) const {
        throw FormatError("format \"" + ToUtf8(m_format) + "\": " + why);
    }
    void Invalid(std::wstring_view conversion) { Fail("invalid conversion \"" + ToUtf8(conversion) + "\""); }
    void Finish() {
        if (m_next != m_args.size())
            Fail(std::to_string(m_args.size()) + " arguments given, " + std::to_string(m_next) + " used");
    }

    int Star() {
        const FormatArg& a = Next("'*'");
        if (auto* v = std::get_if<long long>(&a))
            return static_cast<int>(*v < INT_MIN ? INT_MIN : *v > INT_MAX ? INT_MAX : *v);
        if (auto* v = std::get_if<unsigned long long>(&a))
            return static_cast<int>(*v > INT_MAX ? INT_MAX : *v);
        Mismatch("'*'", a);
    }

    void Put(const Spec& s, std::wstring& out) {
        std::string conv(1, static_cast<char>(s.conv));
        const FormatArg& a = Next("%" + conv);
        switch (s.kind) {
        case Kind::Signed:
        case Kind::Unsigned: {
            unsigned long long bits;
            if (!IntegerBits(a, s.length, s.kind == Kind::Signed, bits))
                Mismatch("%" + conv, a);
            if (s.kind == Kind::Signed)
                PutSigned(out, s, static_cast<long long>(bits));
            else
                PutNumber(out, s, false, bits);
            break;
        }
        case Kind::Char:
            if (auto* c = std::get_if<wchar_t>(&a))
                PutChar(out, s, *c);
            else if (auto* v = std::get_if<long long>(&a))
                PutChar(out, s, static_cast<wchar_t>(*v));
            else if (auto* u = std::get_if<unsigned long long>(&a))
                PutChar(out, s, static_cast<wchar_t>(*u));
            else
                Mismatch("%" + conv, a);
            break;
        case Kind::String:
            if (auto* t = std::get_if<std::wstring>(&a)) {
                std::wstring_view v = *t;
                PutString(out, s, &v);
            } else {
                Mismatch("%" + conv, a);
            }
            break;
        case Kind::Float:
            if (auto* d = std::get_if<double>(&a))
                PutFloat(out, s, *d);
            else
                Mismatch("%" + conv, a);
            break;
        case Kind::Pointer:
            if (auto* u = std::get_if<unsigned long long>(&a))
                PutPointer(out, s, *u);
            else if (auto* v = std::get_if<long long>(&a))
                PutPointer(out, s, static_cast<unsigned long long>(*v));
            else
                Mismatch("%p", a);
            break;
        case Kind::Percent:
            break;
        }
    }

private:
    const FormatArg& Next(const std::string& what) {
        if (m_next >= m_args.size())
            Fail("too few arguments: nothing left for " + what);
        return m_args[m_next++];
    }
    [[noreturn]] void Mismatch(const std::string& what, const FormatArg& a) const {
        Fail(what + " does not take " + KindName(a) + " (argument " + std::to_string(m_next) + ")");
    }

    // The argument at the width the conversion reads, sign-extended for signed conversions.
    // Formats from data were written for a 32-bit long, so plain and 'l' conversions read 32
    // bits when the value fits there, and the full value otherwise rather than a cut one.
    static bool IntegerBits(const FormatArg& a, Length l, bool signedConv, unsigned long long& bits) {
        bool fits32;
        if (auto* v = std::get_if<long long>(&a)) {
            bits = static_cast<unsigned long long>(*v);
            fits32 = *v >= INT_MIN && *v <= INT_MAX;
        } else if (auto* u = std::get_if<unsigned long long>(&a)) {
            bits = *u;
            fits32 = *u <= UINT_MAX;
        } else if (auto* c = std::get_if<wchar_t>(&a)) {
            bits = static_cast<std::uint32_t>(*c);
            fits32 = true;
        } else {
            return false;
        }
        int width = 64;
        if (l == Length::hh)
            width = 8;
        else if (l == Length::h)
            width = 16;
        else if ((l == Length::None || l == Length::l || l == Length::I32) && fits32)
            width = 32;
        if (width < 64) {
            unsigned long long mask = (1ull << width) - 1;
            bits &= mask;
            if (signedConv && (bits >> (width - 1)) != 0)
                bits |= ~mask;
        }
        return true;
    }

    std::wstring_view m_format;
    const std::vector<FormatArg>& m_args;
    size_t m_next = 0;
};

} // namespace

// Formats into a string; false when the format held a conversion we do not support (copied as is).
static bool FormatInto(std::wstring& out, const wchar_t* format, va_list args) {
    CVarArgs src(args);
    return Run(format, src, out);
}

std::wstring FormatV(const wchar_t* format, va_list args) {
    std::wstring out;
    if (format)
        FormatInto(out, format, args);
    return out;
}

std::wstring Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring out = FormatV(format, args);
    va_end(args);
    return out;
}

std::wstring FormatChecked(std::wstring_view format, const std::vector<FormatArg>& args) {
    CCheckedArgs src(format, args);
    std::wstring out;
    Run(format, src, out);
    return out;
}

} // namespace text

int vswprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, va_list args) {
    if (!buffer || count == 0)
        return -1;
    buffer[0] = L'\0';
    if (!format)
        return -1;
    std::wstring out;
    // An unsupported conversion or a short buffer is the invalid-parameter case: empty result, -1.
    if (!text::FormatInto(out, format, args) || out.size() + 1 > count || out.size() > INT_MAX)
        return -1;
    std::wmemcpy(buffer, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}

int swprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vswprintf_s(buffer, count, format, args);
    va_end(args);
    return n;
}

int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
    if (!format)
        return -1;
    std::wstring out;
    va_list args;
    va_start(args, format);
    text::FormatInto(out, format, args);
    va_end(args);
    if (out.size() > INT_MAX)
        return -1;
    int len = static_cast<int>(out.size());
    if (!buffer)
        return count == 0 ? len : -1;
    if (out.size() < count) {
        std::wmemcpy(buffer, out.c_str(), out.size() + 1);
        return len;
    }
    // Exactly full or truncated: no terminator, and -1 when something did not fit.
    std::wmemcpy(buffer, out.data(), count);
    return out.size() == count ? len : -1;
}
