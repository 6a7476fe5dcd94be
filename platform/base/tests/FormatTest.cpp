#include "platform/base/Format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

namespace {

// The C library's own wide output for the same format and argument.
template <class... T> std::wstring CFormat(const wchar_t* fmt, T... v) {
    wchar_t buf[1024];
    int n = std::swprintf(buf, 1024, fmt, v...);
    EXPECT_GE(n, 0) << "swprintf failed for the reference";
    return n < 0 ? std::wstring() : std::wstring(buf, static_cast<size_t>(n));
}

template <class T>
void ExpectTable(std::initializer_list<const wchar_t*> formats, std::initializer_list<T> values) {
    for (const wchar_t* f : formats)
        for (T v : values)
            EXPECT_EQ(text::Format(f, v), CFormat(f, v))
                << "format " << testing::PrintToString(std::wstring(f)) << " value "
                << testing::PrintToString(v);
}

TEST(Format, SignedIntegersMatchTheCLibrary) {
    ExpectTable<int>({L"%d", L"%i", L"%5d", L"%-5d|", L"%05d", L"%+d", L"% d", L"%+ d", L"%.3d", L"%.0d",
                      L"%+.0d", L"%8.3d", L"%-+8.3d|", L"%08.3d", L"%-08d|", L"%1d"},
                     {0, 1, -1, 42, -42, 1000, INT_MAX, INT_MIN});
    ExpectTable<long long>({L"%lld", L"%+lld", L"%25lld", L"%.20lld"}, {0LL, -1LL, LLONG_MAX, LLONG_MIN});
    ExpectTable<long>({L"%ld", L"%-22ld|"}, {0L, LONG_MAX, LONG_MIN});
    EXPECT_EQ(text::Format(L"%I64d %I64u %I32d %Iu", LLONG_MIN, ULLONG_MAX, -5, size_t{7}),
              L"-9223372036854775808 18446744073709551615 -5 7");
    // Narrow lengths cut the promoted int as the C library does.
    ExpectTable<int>({L"%hd", L"%hu", L"%hhd", L"%hhu", L"%hx"}, {0, -1, 300, 70000, -32769});
}

TEST(Format, UnsignedIntegersMatchTheCLibrary) {
    ExpectTable<unsigned>({L"%u", L"%x", L"%X", L"%o", L"%#x", L"%#X", L"%#o", L"%#.0o", L"%#.0x", L"%.0u",
                           L"%08x", L"%#08x", L"%-#8x|", L"%.5o", L"%#5.3x", L"%+u", L"% x", L"%#10.4o"},
                          {0u, 1u, 8u, 255u, 0x80000000u, UINT_MAX});
    ExpectTable<unsigned long long>({L"%llu", L"%llx", L"%#llX", L"%llo", L"%zu"}, {0ull, ULLONG_MAX});
}

TEST(Format, FloatingPointMatchesTheCLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExpectTable<double>(
        {L"%f", L"%.0f",  L"%.1f",  L"%#.0f", L"%10.3f", L"%-10.3f|",  L"%+f",   L"% f",  L"%010.2f",
         L"%e", L"%.0e",  L"%#.0e", L"%E",    L"%.3e",   L"%012.4e",   L"%g",    L"%.0g", L"%#g",
         L"%G", L"%.10g", L"%.17g", L"%F",    L"%+.3g",  L"%-+12.3g|", L"%#.3g", L"%08g"},
        {0.0,  -0.0,  0.5,     1.5,    2.5,     -2.5,      0.125, 0.375, 1e-5, 0.0001, 123456.0, 1234567.0,
         1e16, 1e300, -1e-300, 5e-324, DBL_MAX, 9.9999995, 0.1,   2.675, inf,  -inf,   nan,      -nan});
}

TEST(Format, LongDoubleAndHexFloat) {
    ExpectTable<long double>({L"%Lf", L"%.3Le", L"%Lg"}, {0.0L, 1.5L, -1e100L});
    ExpectTable<double>({L"%a", L"%A", L"%.2a"}, {0.0, 1.0, -0.1});
}

TEST(Format, StarWidthAndPrecision) {
    struct Case {
        int width;
        int precision;
    };
    for (Case c : {Case{5, 2}, Case{-5, 2}, Case{0, 0}, Case{12, -1}, Case{-12, -3}, Case{1, 10}}) {
        EXPECT_EQ(text::Format(L"[%*d]", c.width, 42), CFormat(L"[%*d]", c.width, 42)) << c.width;
        EXPECT_EQ(text::Format(L"[%*.*f]", c.width, c.precision, 3.14159),
                  CFormat(L"[%*.*f]", c.width, c.precision, 3.14159))
            << c.width << " " << c.precision;
        EXPECT_EQ(text::Format(L"[%-*.*x]", c.width, c.precision, 255u),
                  CFormat(L"[%-*.*x]", c.width, c.precision, 255u));
        EXPECT_EQ(text::Format(L"[%*.*s]", c.width, c.precision, L"wide"),
                  CFormat(L"[%*.*ls]", c.width, c.precision, L"wide"));
    }
}

TEST(Format, PointersAsTheCLibraryPrintsThem) {
    void* p = reinterpret_cast<void*>(0x1f2e);
    for (const wchar_t* f : {L"%p", L"%20p", L"%-20p|", L"%+p", L"%020p"}) {
        EXPECT_EQ(text::Format(f, p), CFormat(f, p)) << testing::PrintToString(std::wstring(f));
        EXPECT_EQ(text::Format(f, nullptr), CFormat(f, static_cast<void*>(nullptr)));
    }
}

TEST(Format, StringsAndCharactersTakeWideTextByDefault) {
    // %s is wide here; the C library's wide printf spells that %ls.
    for (auto [ours, theirs] : {std::pair{L"[%s]", L"[%ls]"}, std::pair{L"[%10s]", L"[%10ls]"},
                                std::pair{L"[%-10s]", L"[%-10ls]"}, std::pair{L"[%.2s]", L"[%.2ls]"},
                                std::pair{L"[%7.3s]", L"[%7.3ls]"}, std::pair{L"[%05s]", L"[%05ls]"}})
        EXPECT_EQ(text::Format(ours, L"h\u00e9llo"), CFormat(theirs, L"h\u00e9llo"));
    EXPECT_EQ(text::Format(L"%ls|%ws|%S|%hs", L"a", L"b", "c\xc3\xa9", "d"), L"a|b|c\u00e9|d");
    EXPECT_EQ(text::Format(L"[%c][%3c][%-3c][%lc][%C][%hc]", L'x', L'y', L'z', L'\u20ac', 'n', 'm'),
              L"[x][  y][z  ][\u20ac][n][m]");
    EXPECT_EQ(text::Format(L"[%s][%.3s][%8s]", static_cast<const wchar_t*>(nullptr),
                           static_cast<const wchar_t*>(nullptr), static_cast<const wchar_t*>(nullptr)),
              CFormat(L"[%ls][%.3ls][%8ls]", static_cast<const wchar_t*>(nullptr),
                      static_cast<const wchar_t*>(nullptr), static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(text::Format(L"100%% of %d", 3), L"100% of 3");
}

TEST(Format, DecimalPointIgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    std::wstring got = text::Format(L"%.2f %g %e", 1.5, 0.25, 1e10);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(got, L"1.50 0.25 1.000000e+10");
}

TEST(Format, UnsupportedConversionsAreCopied) {
    EXPECT_EQ(text::Format(L"a%yb%", 1), L"a%yb%");
    // An absurd field is left as written; its argument is still used up.
    EXPECT_EQ(text::Format(L"%999999999d/%d", 1, 2), L"%999999999d/2");
    EXPECT_EQ(text::Format(L"%*d/%d", 2000000000, 1, 2), L"%*d/2");
    EXPECT_EQ(text::Format(L"%.*f/%d", 2000000000, 1.5, 2), L"%.*f/2");
    wchar_t buf[32];
    EXPECT_EQ(swprintf_s(buf, 32, L"%.999999999f", 1.5), -1);
    EXPECT_EQ(text::Format(L"[%10000d]", 1).size(), 10002u); // the limit itself still formats
    EXPECT_EQ(
        text::FormatChecked(L"%.999999999s|%.*s", {std::wstring(L"x"), 2000000000LL, std::wstring(L"y")}),
        L"x|y"); // a string's precision only cuts it short
}

TEST(FormatChecked, FormatsLikeTheCLibrary) {
    using text::FormatArg;
    EXPECT_EQ(text::FormatChecked(L"%s=%5.2f (%d, %u, %x, %c)",
                                  {std::wstring(L"p"), 1.234, -7LL, -1LL, 255ull, L'Z'}),
              L"p= 1.23 (-7, 4294967295, ff, Z)");
    // Values beyond 32 bits print whole instead of being cut to an int.
    EXPECT_EQ(text::FormatChecked(L"%d %u %lld", {5000000000LL, 5000000000ull, -5000000000LL}),
              L"5000000000 5000000000 -5000000000");
    EXPECT_EQ(text::FormatChecked(L"%hd %hhu", {70000LL, 300LL}), L"4464 44");
    EXPECT_EQ(text::FormatChecked(L"[%*.*f]", {-8LL, 1LL, 2.25}), L"[2.2     ]");
    EXPECT_EQ(text::FormatChecked(L"%c%c", {65LL, L'b'}), L"Ab");
    EXPECT_EQ(text::FormatChecked(L"100%%", {}), L"100%");
}

TEST(FormatChecked, RejectsWhatWouldReadGarbage) {
    using Args = std::vector<text::FormatArg>;
    struct Case {
        const wchar_t* format;
        Args args;
    };
    const Case cases[] = {
        {L"%d", Args{1.5}},                      // float for an integer
        {L"%f", Args{1LL}},                      // integer for a float
        {L"%s", Args{7LL}},                      // integer for a string
        {L"%d", Args{std::wstring(L"x")}},       // string for an integer
        {L"%c", Args{2.0}},                      // float for a character
        {L"%d %d", Args{1LL}},                   // too few
        {L"%d", Args{1LL, 2LL}},                 // too many
        {L"plain", Args{1LL}},                   // too many, none used
        {L"%*d", Args{std::wstring(L"w"), 1LL}}, // width from a string
        {L"%n", Args{1LL}},                      // never supported
        {L"%y", Args{}},                         // unknown conversion
        {L"%", Args{}},                          // cut off
        {L"%5", Args{1LL}},                      // cut off after the width
        // Fields wider than any real text would allocate gigabytes.
        {L"Command %999999999d/%d", Args{1LL, 2LL}},
        {L"%.999999999f", Args{1.5}},
        {L"%*d", Args{2000000000LL, 1LL}},
        {L"%*d", Args{-2000000000LL, 1LL}},
        {L"%.*f", Args{2000000000LL, 1.5}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(text::FormatChecked(c.format, c.args), text::FormatError)
            << testing::PrintToString(std::wstring(c.format));
}

TEST(FormatSafe, MapsCppTypes) {
    std::wstring name = L"dev";
    std::wstring_view view = L"view";
    enum class Mode : unsigned char { On = 3 };
    EXPECT_EQ(text::FormatSafe(L"%s %s %s %s %d %u %.1f %.1f %c %d %lld %S", name, view, L"lit",
                               static_cast<const wchar_t*>(nullptr), short{-2}, 7u, 2.25f, 0.5, L'q',
                               Mode::On, LLONG_MIN, std::string("n\xc3\xa4")),
              L"dev view lit (null) -2 7 2.2 0.5 q 3 -9223372036854775808 n\u00e4");
    EXPECT_EQ(text::FormatSafe(L"%d %d", true, 'A'), L"1 65");
    EXPECT_THROW(text::FormatSafe(L"%d", name), text::FormatError);
}

TEST(SwprintfS, ReturnsCountOrFailsWithEmptyBuffer) {
    wchar_t buf[8];
    EXPECT_EQ(swprintf_s(buf, 8, L"%d-%s", 12, L"ab"), 5);
    EXPECT_STREQ(buf, L"12-ab");
    EXPECT_EQ(swprintf_s(buf, 8, L"%s", L"1234567"), 7); // exactly fits with the terminator
    EXPECT_EQ(swprintf_s(buf, 8, L"%s", L"12345678"), -1);
    EXPECT_STREQ(buf, L"");
    EXPECT_EQ(swprintf_s(buf, 8, L"ok%n", static_cast<int*>(nullptr)), -1); // refused, not written through
    EXPECT_STREQ(buf, L"");
    EXPECT_EQ(swprintf_s(nullptr, 8, L"x"), -1);
    EXPECT_EQ(swprintf_s(buf, 0, L"x"), -1);
}

TEST(Snwprintf, TerminatesOnlyWhenThereIsRoom) {
    wchar_t buf[6];
    std::wmemset(buf, L'#', 6);
    EXPECT_EQ(_snwprintf(buf, 6, L"%d", 123), 3);
    EXPECT_STREQ(buf, L"123");

    std::wmemset(buf, L'#', 6);
    EXPECT_EQ(_snwprintf(buf, 5, L"%s", L"abcde"), 5);
    EXPECT_EQ(std::wstring(buf, 6), L"abcde#"); // full: no terminator

    std::wmemset(buf, L'#', 6);
    EXPECT_EQ(_snwprintf(buf, 5, L"%s", L"abcdefg"), -1);
    EXPECT_EQ(std::wstring(buf, 6), L"abcde#");

    EXPECT_EQ(_snwprintf(nullptr, 0, L"%d", 12345), 5);
}

} // namespace
