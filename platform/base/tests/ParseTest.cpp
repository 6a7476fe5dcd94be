#include "platform/base/Parse.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cwchar>
#include <string>

namespace {

// Our parser and the C library's over the same text: value, end position and ERANGE agree.
void ExpectLikeC(const wchar_t* s, int base) {
    wchar_t* endC = nullptr;
    wchar_t* endOurs = nullptr;
    errno = 0;
    long c = std::wcstol(s, &endC, base);
    int errC = errno;
    errno = 0;
    long ours = dtm_wcstol(s, &endOurs, base);
    EXPECT_EQ(ours, c) << testing::PrintToString(std::wstring(s)) << " base " << base;
    EXPECT_EQ(endOurs - s, endC - s) << testing::PrintToString(std::wstring(s));
    EXPECT_EQ(errno, errC) << testing::PrintToString(std::wstring(s));

    errno = 0;
    unsigned long cu = std::wcstoul(s, &endC, base);
    errC = errno;
    errno = 0;
    unsigned long oursU = dtm_wcstoul(s, &endOurs, base);
    EXPECT_EQ(oursU, cu) << testing::PrintToString(std::wstring(s)) << " base " << base;
    EXPECT_EQ(endOurs - s, endC - s);
    EXPECT_EQ(errno, errC);
}

TEST(ParseInteger, MatchesTheCLibrary) {
    for (const wchar_t* s : {L"",
                             L"-",
                             L"+",
                             L"  42",
                             L"\t\n-17xyz",
                             L"0x",
                             L"0x1A",
                             L"0X1a",
                             L"0xg",
                             L"-0x10",
                             L"017",
                             L"08",
                             L"0",
                             L"9223372036854775807",
                             L"9223372036854775808",
                             L"-9223372036854775808",
                             L"-9223372036854775809",
                             L"18446744073709551615",
                             L"18446744073709551616",
                             L"-18446744073709551615",
                             L"-1",
                             L"99999999999999999999999",
                             L"12 34",
                             L"+-1",
                             L"- 1",
                             L"1e5",
                             L"zz",
                             L"7\u0663",
                             L"\u0663",
                             L"\u00a012",
                             L"ff"})
        for (int base : {0, 8, 10, 16, 36})
            ExpectLikeC(s, base);
}

TEST(ParseInteger, ResultReportsConsumedAndOverflow) {
    text::ParseResult r{};
    EXPECT_EQ(text::ParseLong(L" -12ab", 10, &r), -12);
    EXPECT_EQ(r.consumed, 4u);
    EXPECT_FALSE(r.overflow);
    EXPECT_EQ(text::ParseLong(L"abc", 10, &r), 0);
    EXPECT_EQ(r.consumed, 0u);
    EXPECT_EQ(text::ParseLongLong(L"-99999999999999999999", 10, &r), LLONG_MIN);
    EXPECT_TRUE(r.overflow);
    EXPECT_EQ(r.consumed, 21u);
    EXPECT_EQ(text::ParseULongLong(L"0xFFFFFFFFFFFFFFFF", 16, &r), ULLONG_MAX);
    EXPECT_FALSE(r.overflow);
    EXPECT_EQ(text::ParseULong(L"-1", 10, &r), ULONG_MAX); // negated in the unsigned type, as C does
    EXPECT_FALSE(r.overflow);
    // The view's end bounds the number even without a terminator.
    EXPECT_EQ(text::ParseLong(std::wstring_view(L"12345", 3), 10, &r), 123);
    EXPECT_EQ(r.consumed, 3u);
}

TEST(ParseInteger, BadBaseIsEinval) {
    wchar_t* end = nullptr;
    const wchar_t* s = L"12";
    errno = 0;
    EXPECT_EQ(dtm_wcstol(s, &end, 1), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(end, s);
}

TEST(ParseDouble, MatchesTheCLibrary) {
    for (const wchar_t* s : {L"",
                             L"-",
                             L".",
                             L"-.5",
                             L"  3.25e2x",
                             L"1e",
                             L"1e+",
                             L"1.5E-3",
                             L"inf",
                             L"-INFINITY",
                             L"infinit",
                             L"NaN",
                             L"nan(123)",
                             L"nan(",
                             L"0x1p4",
                             L"0x",
                             L"1e400",
                             L"-1e400",
                             L"1e-400",
                             L"2.2250738585072014e-308",
                             L"4.9e-324",
                             L"0.1",
                             L"123456789012345678901234567890",
                             L"1,5",
                             L"1.5\u0663",
                             L"\u0661",
                             L"+.e1"}) {
        wchar_t* endC = nullptr;
        wchar_t* endOurs = nullptr;
        errno = 0;
        double c = std::wcstod(s, &endC);
        int errC = errno;
        errno = 0;
        double ours = dtm_wcstod(s, &endOurs);
        if (std::isnan(c))
            EXPECT_TRUE(std::isnan(ours)) << testing::PrintToString(std::wstring(s));
        else
            EXPECT_EQ(ours, c) << testing::PrintToString(std::wstring(s));
        EXPECT_EQ(std::signbit(ours), std::signbit(c));
        EXPECT_EQ(endOurs - s, endC - s) << testing::PrintToString(std::wstring(s));
        EXPECT_EQ(errno, errC) << testing::PrintToString(std::wstring(s));
    }
}

TEST(ParseDouble, DecimalPointIgnoresTheProcessLocale) {
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    text::ParseResult r{}, comma{};
    double v = text::ParseDouble(L"1.5", &r);
    text::ParseDouble(L"1,5", &comma);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(r.consumed, 3u);
    EXPECT_EQ(comma.consumed, 1u);
}

TEST(Swscanf, DateAndMixedFields) {
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(dtm_swscanf(L"2024-03-07", L"%04d-%02d-%02d", &y, &m, &d), 3);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 7);
    // Widths split digits that run together.
    EXPECT_EQ(dtm_swscanf(L"20240307", L"%4d%2d%2d", &y, &m, &d), 3);
    EXPECT_EQ(m, 3);

    unsigned u = 0, x = 0;
    double lf = 0;
    float f = 0;
    wchar_t word[16] = {};
    wchar_t c = 0;
    EXPECT_EQ(dtm_swscanf(L"  17 ff 2.5 -0.25 name=v", L"%u %x %lf %f %s", &u, &x, &lf, &f, word), 5);
    EXPECT_EQ(u, 17u);
    EXPECT_EQ(x, 0xFFu);
    EXPECT_EQ(lf, 2.5);
    EXPECT_EQ(f, -0.25f);
    EXPECT_STREQ(word, L"name=v");
    EXPECT_EQ(dtm_swscanf(L"ab", L"a%c", &c), 1);
    EXPECT_EQ(c, L'b');
}

TEST(Swscanf, FloatFieldsEndAsTheCLibraryEndsThem) {
    // A hexadecimal prefix without digits fails the field, though strtod would read its "0".
    for (const wchar_t* in :
         {L"0x", L"-0X", L"0x ", L"0xg", L"0xp1", L"0x1", L"0x.", L"1e", L"100ergs", L" 2.5"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(in)));
        float f = -7, cf = -7;
        double d = -7, cd = -7;
        EXPECT_EQ(dtm_swscanf(in, L"%f", &f), std::swscanf(in, L"%f", &cf));
        EXPECT_EQ(f, cf);
        EXPECT_EQ(dtm_swscanf(in, L"%lf", &d), std::swscanf(in, L"%lf", &cd));
        EXPECT_EQ(d, cd);
    }
}

TEST(Swscanf, StopsAtTheFirstFailure) {
    int a = -1, b = -1;
    EXPECT_EQ(dtm_swscanf(L"12-x", L"%d-%d", &a, &b), 1); // matching failure counts what came before
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(dtm_swscanf(L"x", L"%d", &a), 0);
    EXPECT_EQ(dtm_swscanf(L"12:", L"%d:%d", &a, &b), 1); // input ends after a conversion
    EXPECT_EQ(dtm_swscanf(L"", L"%d", &a), EOF);         // input ends before the first one
    EXPECT_EQ(dtm_swscanf(L"   ", L"%d", &a), EOF);
    EXPECT_EQ(dtm_swscanf(L"", L"-%d", &a), EOF);
    EXPECT_EQ(dtm_swscanf(L"5", L"%*d"), 0); // suppressed fields are not counted
}

} // namespace
