#include "platform/base/Text.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale.h>

namespace text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
bool IsScalar(char32_t c) {
    return c <= 0x10FFFF && !IsSurrogate(c);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalar(c))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one code point at s[i]; a malformed sequence yields U+FFFD for its longest valid
// prefix (at least one byte), so that one bad byte never swallows the good text after it.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = b(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int need;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        c = lead & 0x0F;
        if (lead == 0xE0)
            lo = 0xA0; // overlong
        if (lead == 0xED)
            hi = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            lo = 0x90; // overlong
        if (lead == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        ++i;
        return kReplacement;
    }
    ++i;
    for (int k = 0; k < need; ++k) {
        if (i >= s.size())
            return kReplacement;
        unsigned char t = b(i);
        if (t < lo || t > hi)
            return kReplacement;
        lo = 0x80;
        hi = 0xBF;
        c = (c << 6) | (t & 0x3F);
        ++i;
    }
    return c;
}

// Windows-1252 in the 0x80-0x9F block; the five holes map to the C1 controls of the same value,
// as the system's converter does, so that every byte survives a round trip.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t AnsiToWide(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F)
        return static_cast<wchar_t>(kCp1252High[b - 0x80]);
    return static_cast<wchar_t>(b);
}

// Returns -1 when the character has no Windows-1252 byte.
int WideToAnsi(wchar_t c) {
    auto u = static_cast<char32_t>(c);
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<int>(u);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == u)
            return 0x80 + k;
    return -1;
}

// A fixed UTF-8 C locale for case mapping beyond Latin Extended-A, so that the process locale
// never changes how names compare.
locale_t CaseLocale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!l)
            l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

} // namespace

std::string ToUtf8(std::wstring_view s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::wstring FromUtf8(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out += static_cast<wchar_t>(DecodeUtf8(s, i));
    return out;
}

std::u16string ToUtf16(std::wstring_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (wchar_t wc : s) {
        auto c = static_cast<char32_t>(wc);
        if (!IsScalar(c))
            c = kReplacement;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::wstring FromUtf16(std::u16string_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += static_cast<wchar_t>(kReplacement);
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

std::string ToUtf16LeBytes(std::wstring_view s) {
    std::u16string units = ToUtf16(s);
    std::string out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::wstring FromUtf16LeBytes(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    std::wstring out = FromUtf16(units);
    if (bytes.size() % 2 != 0)
        out += static_cast<wchar_t>(kReplacement);
    return out;
}

std::string ToAnsi(std::wstring_view s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        int b = WideToAnsi(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::wstring FromAnsi(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (char c : s)
        out += AnsiToWide(static_cast<unsigned char>(c));
    return out;
}

wchar_t ToUpper(wchar_t wc) {
    auto c = static_cast<char32_t>(wc);
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? static_cast<wchar_t>(c - 32) : wc;
    if (c < 0x100) {
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            return static_cast<wchar_t>(c - 32);
        if (c == 0xFF)
            return static_cast<wchar_t>(0x178);
        return wc; // sharp s and micro sign keep their form, as the system's upper-casing does
    }
    if (c < 0x180) {
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return static_cast<wchar_t>(c & ~1u);
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return static_cast<wchar_t>((c & 1u) ? c : c - 1);
        if (c == 0x131)
            return L'I';
        if (c == 0x17F)
            return L'S';
        return wc;
    }
    if (wc < 0 || !IsScalar(c))
        return wc;
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(wc), CaseLocale()));
}

wchar_t ToLower(wchar_t wc) {
    auto c = static_cast<char32_t>(wc);
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? static_cast<wchar_t>(c + 32) : wc;
    if (c < 0x100) {
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            return static_cast<wchar_t>(c + 32);
        return wc;
    }
    if (c < 0x180) {
        if (c == 0x130)
            return L'i';
        if (c == 0x178)
            return static_cast<wchar_t>(0xFF);
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return static_cast<wchar_t>(c | 1u);
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return static_cast<wchar_t>((c & 1u) ? c + 1 : c);
        return wc;
    }
    if (wc < 0 || !IsScalar(c))
        return wc;
    return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(wc), CaseLocale()));
}

std::wstring ToUpper(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out)
        c = ToUpper(c);
    return out;
}

std::wstring ToLower(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out)
        c = ToLower(c);
    return out;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Both sides go to lower case, so '_' sorts before letters as it does on the system.
        auto x = static_cast<char32_t>(ToLower(a[i]));
        auto y = static_cast<char32_t>(ToLower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

} // namespace text

namespace {

bool KnownCodePage(UINT cp) {
    return cp == CP_ACP || cp == CP_1252 || cp == CP_UTF8;
}

// Copies a converted result into the caller's buffer by the Win32 size rules: a zero size asks
// for the length, a short buffer fails with 0.
template <class Out, class Str> int Deliver(const Str& result, Out* out, int outSize) {
    if (result.size() > 0x7FFFFFFF)
        return 0;
    int n = static_cast<int>(result.size());
    if (outSize == 0)
        return n;
    if (!out || outSize < n)
        return 0;
    std::memcpy(out, result.data(), result.size() * sizeof(Out));
    return n;
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* wide, int cchWideChar, char* multiByte,
                        int cbMultiByte, const char* defaultChar, BOOL* usedDefaultChar) {
    if (!KnownCodePage(codePage) || !wide || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0)
        return 0;
    if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))
        return 0;
    size_t len = cchWideChar == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(cchWideChar);
    std::wstring_view in(wide, len);
    std::string result;
    if (codePage == CP_UTF8) {
        result = text::ToUtf8(in);
    } else {
        char fallback = defaultChar ? *defaultChar : '?';
        bool used = false;
        result.reserve(len);
        for (wchar_t c : in) {
            int b = text::WideToAnsi(c);
            if (b < 0) {
                used = true;
                result += fallback;
            } else {
                result += static_cast<char>(b);
            }
        }
        if (usedDefaultChar)
            *usedDefaultChar = used ? TRUE : FALSE;
    }
    return Deliver(result, multiByte, cbMultiByte);
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* multiByte, int cbMultiByte, wchar_t* wide,
                        int cchWideChar) {
    if (!KnownCodePage(codePage) || !multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0)
        return 0;
    size_t len = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
    std::string_view in(multiByte, len);
    std::wstring result = codePage == CP_UTF8 ? text::FromUtf8(in) : text::FromAnsi(in);
    return Deliver(result, wide, cchWideChar);
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) {
    if (!a || !b)
        return 0x7FFFFFFF; // _NLSCMPERROR
    return text::CompareNoCase(a, b);
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) {
    if (n == 0)
        return 0;
    if (!a || !b)
        return 0x7FFFFFFF;
    std::wstring_view x(a), y(b);
    return text::CompareNoCase(x.substr(0, n), y.substr(0, n));
}

namespace {
// A pointer whose high word is zero carries a single character in its low word.
bool IsCharInPointer(const wchar_t* s) {
    return (reinterpret_cast<std::uintptr_t>(s) >> 16) == 0;
}
} // namespace

wchar_t* CharUpperW(wchar_t* s) {
    if (IsCharInPointer(s))
        return reinterpret_cast<wchar_t*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(
            text::ToUpper(static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(s))))));
    for (wchar_t* p = s; *p; ++p)
        *p = text::ToUpper(*p);
    return s;
}

wchar_t* CharLowerW(wchar_t* s) {
    if (IsCharInPointer(s))
        return reinterpret_cast<wchar_t*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(
            text::ToLower(static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(s))))));
    for (wchar_t* p = s; *p; ++p)
        *p = text::ToLower(*p);
    return s;
}

DWORD CharUpperBuffW(wchar_t* s, DWORD n) {
    if (!s)
        return 0;
    for (DWORD i = 0; i < n; ++i)
        s[i] = text::ToUpper(s[i]);
    return n;
}

DWORD CharLowerBuffW(wchar_t* s, DWORD n) {
    if (!s)
        return 0;
    for (DWORD i = 0; i < n; ++i)
        s[i] = text::ToLower(s[i]);
    return n;
}
