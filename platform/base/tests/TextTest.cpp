#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

TEST(Utf8, RoundTripsEveryPlane) {
    const std::wstring text = L"A\u00e9\u20ac\U0001F600z";
    const std::string bytes = "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z";
    EXPECT_EQ(text::ToUtf8(text), bytes);
    EXPECT_EQ(text::FromUtf8(bytes), text);
    EXPECT_EQ(text::FromUtf8(std::string_view("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(Utf8, InvalidInputBecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"a\x80z", L"a\uFFFDz"},                           // stray continuation byte
        {"\xc3", L"\uFFFD"},                               // cut off at the end
        {"\xc3z", L"\uFFFDz"},                             // cut off before ASCII, which survives
        {"\xc0\xaf", L"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xe2\x82z", L"\uFFFDz"},                         // one replacement for a cut-off sequence
        {"\xff", L"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::FromUtf8(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    // Wide text that is no Unicode scalar is replaced on the way out.
    EXPECT_EQ(text::ToUtf8(std::wstring{L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}),
              "a\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Utf16, SurrogatePairsAndUnpairedHalves) {
    EXPECT_EQ(text::ToUtf16(L"x\U0001F600"), (std::u16string{u'x', 0xD83D, 0xDE00}));
    EXPECT_EQ(text::FromUtf16(std::u16string{u'x', 0xD83D, 0xDE00}), L"x\U0001F600");
    EXPECT_EQ(text::FromUtf16(std::u16string{0xD83D, u'a'}), L"\uFFFDa");        // high without low
    EXPECT_EQ(text::FromUtf16(std::u16string{0xDE00, 0xD83D}), L"\uFFFD\uFFFD"); // reversed
    EXPECT_EQ(text::FromUtf16(std::u16string{u'a', 0xD83D}), L"a\uFFFD");        // high at the end
    EXPECT_EQ(text::ToUtf16(std::wstring{static_cast<wchar_t>(0xDC00)}), std::u16string{0xFFFD});
}

TEST(Utf16, LittleEndianBytes) {
    EXPECT_EQ(text::ToUtf16LeBytes(L"A\u20ac\U0001F600"), std::string("A\0\xac\x20\x3d\xd8\x00\xde", 8));
    EXPECT_EQ(text::FromUtf16LeBytes(std::string("A\0\xac\x20\x3d\xd8\x00\xde", 8)), L"A\u20ac\U0001F600");
    EXPECT_EQ(text::FromUtf16LeBytes(std::string("A\0B", 3)), L"A\uFFFD"); // odd trailing byte
}

TEST(Ansi, Windows1252HighBlock) {
    // Every byte maps to a character and back, the 0x80-0x9F block included.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(text::ToAnsi(text::FromAnsi(all)), all);
    EXPECT_EQ(text::FromAnsi("\x80\x85\x8a\x92\x99\x9f\x81\xa0\xe9\xff"),
              L"\u20ac\u2026\u0160\u2019\u2122\u0178\u0081\u00a0\u00e9\u00ff");
    EXPECT_EQ(text::ToAnsi(L"\u20ac\u0100\u4e2d\U0001F600\u0080x"), "\x80????x");
}

TEST(CodePageFunctions, SizeQueriesAndTerminators) {
    const wchar_t* wide = L"\u00e9t\u00e9";
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr), 6); // with NUL
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 3, nullptr, 0, nullptr, nullptr), 5);
    char buf[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, buf, 8, nullptr, nullptr), 6);
    EXPECT_STREQ(buf, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, buf, 5, nullptr, nullptr), 0); // too small
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 0, buf, 8, nullptr, nullptr), 0);
    BOOL used = TRUE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, buf, 8, nullptr, &used), 0); // not for UTF-8

    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, buf, 8, nullptr, &used), 4);
    EXPECT_STREQ(buf, "\xe9t\xe9");
    EXPECT_EQ(used, FALSE);
    const char star = '*';
    EXPECT_EQ(WideCharToMultiByte(CP_1252, 0, L"a\u4e2d", 2, buf, 8, &star, &used), 2);
    EXPECT_EQ(std::string(buf, 2), "a*");
    EXPECT_EQ(used, TRUE);
    EXPECT_EQ(WideCharToMultiByte(437, 0, wide, -1, buf, 8, nullptr, nullptr), 0); // unknown code page

    wchar_t out[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xc3\xa9t", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xc3\xa9t", -1, out, 8), 3);
    EXPECT_STREQ(out, L"\u00e9t");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80x", 2, out, 8), 2);
    EXPECT_EQ(std::wstring(out, 2), L"\u20acx");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, out, 2), 0);
}

TEST(CaseMapping, LatinBlocksBothWays) {
    struct Pair {
        wchar_t lower;
        wchar_t upper;
    };
    const Pair pairs[] = {{L'a', L'A'},           {L'z', L'Z'},           {L'\u00e0', L'\u00c0'},
                          {L'\u00fe', L'\u00de'}, {L'\u00ff', L'\u0178'}, {L'\u0101', L'\u0100'},
                          {L'\u013a', L'\u0139'}, {L'\u0148', L'\u0147'}, {L'\u014b', L'\u014a'},
                          {L'\u0177', L'\u0176'}, {L'\u017e', L'\u017d'}, {L'\u03b1', L'\u0391'},
                          {L'\u0434', L'\u0414'}};
    for (Pair p : pairs) {
        EXPECT_EQ(text::ToUpper(p.lower), p.upper) << static_cast<int>(p.lower);
        EXPECT_EQ(text::ToLower(p.upper), p.lower) << static_cast<int>(p.upper);
    }
    // No case, or no single-character partner: unchanged.
    for (wchar_t c : {L'1', L'_', L'\u00d7', L'\u00f7', L'\u00df', L'\u0138', L'\u4e2d'}) {
        EXPECT_EQ(text::ToUpper(c), c);
        EXPECT_EQ(text::ToLower(c), c);
    }
    EXPECT_EQ(text::ToUpper(L"stra\u00dfe \u00e9t\u00e9"), L"STRA\u00dfE \u00c9T\u00c9");
}

TEST(CaseMapping, IgnoresTheProcessLocale) {
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8"))
        GTEST_SKIP() << "no Turkish locale installed";
    wchar_t upper = text::ToUpper(L'i');
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(upper, L'I');
}

TEST(CompareNoCase, OrdersAsLowerCase) {
    EXPECT_EQ(text::CompareNoCase(L"Hello", L"hELLO"), 0);
    EXPECT_TRUE(text::EqualsNoCase(L"\u00c9T\u00c9", L"\u00e9t\u00e9"));
    EXPECT_FALSE(text::EqualsNoCase(L"abc", L"abcd"));
    EXPECT_LT(text::CompareNoCase(L"abc", L"ABD"), 0);
    EXPECT_LT(text::CompareNoCase(L"ab", L"ABC"), 0);
    EXPECT_GT(text::CompareNoCase(L"b", L"A"), 0);
    EXPECT_LT(text::CompareNoCase(L"_", L"A"), 0); // 'A' compares as 'a' (0x61), above '_'
    EXPECT_EQ(_wcsicmp(L"Key", L"KEY"), 0);
    EXPECT_GT(_wcsicmp(L"KeyB", L"keya"), 0);
    EXPECT_EQ(_wcsnicmp(L"ProgID.1", L"PROGID.2", 6), 0);
    EXPECT_NE(_wcsnicmp(L"ProgID.1", L"PROGID.2", 8), 0);
    EXPECT_EQ(_wcsnicmp(L"a", L"b", 0), 0);
}

TEST(CharUpperLower, InPlaceAndSingleCharacter) {
    wchar_t s[] = L"Gr\u00fc\u00dfe";
    EXPECT_EQ(CharUpperW(s), s);
    EXPECT_STREQ(s, L"GR\u00dc\u00dfE");
    EXPECT_EQ(CharLowerW(s), s);
    EXPECT_STREQ(s, L"gr\u00fc\u00dfe");
    wchar_t b[] = L"abcdef";
    EXPECT_EQ(CharUpperBuffW(b, 3), 3u);
    EXPECT_STREQ(b, L"ABCdef");
    EXPECT_EQ(CharLowerBuffW(b, 2), 2u);
    EXPECT_STREQ(b, L"abCdef");
    // A pointer whose high word is zero carries one character.
    auto asChar = [](wchar_t* r) { return static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(r)); };
    EXPECT_EQ(asChar(CharUpperW(reinterpret_cast<wchar_t*>(static_cast<std::uintptr_t>(L'q')))), L'Q');
    EXPECT_EQ(asChar(CharLowerW(reinterpret_cast<wchar_t*>(static_cast<std::uintptr_t>(L'\u00c4')))),
              L'\u00e4');
}

} // namespace
