#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Bstr, LengthPrefixAndTerminator) {
    BSTR s = SysAllocStringLen(L"ab\0cd", 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(SysStringByteLen(s), 5 * sizeof(wchar_t));
    UINT prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - sizeof(UINT), sizeof prefix);
    EXPECT_EQ(prefix, 5 * sizeof(wchar_t)); // byte count right in front of the characters
    EXPECT_EQ(s[5], L'\0');
    EXPECT_EQ(com::BstrView(s), std::wstring_view(L"ab\0cd", 5)); // embedded zero kept
    SysFreeString(s);
}

TEST(Bstr, NullHandling) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_TRUE(com::BstrView(nullptr).empty());

    BSTR empty = SysAllocString(L"");
    ASSERT_NE(empty, nullptr); // empty is not null
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);

    BSTR zeros = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(SysStringLen(zeros), 3u);
    EXPECT_EQ(zeros[0] | zeros[1] | zeros[2] | zeros[3], L'\0');
    SysFreeString(zeros);
}

TEST(Bstr, ByteLengthStringsKeepTheirExactSize) {
    BSTR s = SysAllocStringByteLen("abcde", 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringByteLen(s), 5u);
    EXPECT_EQ(SysStringLen(s), 5 / sizeof(wchar_t));
    EXPECT_EQ(std::memcmp(s, "abcde", 5), 0);
    SysFreeString(s);
}

TEST(Bstr, ReAllocFromItsOwnText) {
    BSTR s = SysAllocString(L"hello world");
    ASSERT_TRUE(SysReAllocString(&s, s + 6));
    EXPECT_EQ(com::BstrView(s), L"world");
    ASSERT_TRUE(SysReAllocStringLen(&s, s, 3));
    EXPECT_EQ(com::BstrView(s), L"wor");
    ASSERT_TRUE(SysReAllocString(&s, nullptr));
    EXPECT_EQ(s, nullptr);
}

TEST(CComBSTR, OwnershipAndOutSlot) {
    CComBSTR a(L"text");
    CComBSTR b = a;
    EXPECT_NE(a.m_str, b.m_str);
    EXPECT_TRUE(a == b);

    BSTR* slot = &b; // frees what b held
    EXPECT_EQ(*slot, nullptr);
    *slot = SysAllocString(L"out");
    EXPECT_EQ(b.str(), L"out");

    CComBSTR moved(std::move(b));
    EXPECT_EQ(b.m_str, nullptr);
    EXPECT_EQ(moved.str(), L"out");

    CComBSTR& alias = a;
    a = alias; // self-assignment keeps the text
    EXPECT_EQ(a.str(), L"text");
    a = a.m_str + 2; // assigning part of itself
    EXPECT_EQ(a.str(), L"xt");
}

TEST(CComBSTR, CopyAppendAndNull) {
    CComBSTR n;
    EXPECT_TRUE(!n);
    EXPECT_EQ(n.Copy(), nullptr);
    EXPECT_TRUE(n == L"");
    EXPECT_TRUE(n == nullptr);
    EXPECT_EQ(n.CopyTo(nullptr), E_POINTER);

    n += L"ab";
    n += std::wstring_view(L"");
    n += L"cd";
    EXPECT_EQ(n.str(), L"abcd");
    EXPECT_EQ(n.Length(), 4u);

    BSTR out = nullptr;
    ASSERT_EQ(n.CopyTo(&out), S_OK);
    EXPECT_EQ(com::BstrView(out), L"abcd");
    CComBSTR attached;
    attached.Attach(out);
    BSTR detached = attached.Detach();
    EXPECT_EQ(attached.m_str, nullptr);
    SysFreeString(detached);
}

TEST(BstrT, CopiesShareOneString) {
    _bstr_t a(L"shared");
    _bstr_t b = a;
    EXPECT_EQ(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b));
    b += L"!";
    EXPECT_EQ(a.str(), L"shared"); // b now has its own string
    EXPECT_EQ(b.str(), L"shared!");
    EXPECT_EQ(b.length(), 7u);

    _bstr_t c = a;
    BSTR mine = c.Detach(); // shared: the caller gets a copy, a keeps its text
    EXPECT_EQ(a.str(), L"shared");
    EXPECT_NE(mine, static_cast<wchar_t*>(a));
    SysFreeString(mine);

    _bstr_t d = a;
    d.GetBSTR()[0] = L'S'; // writes through its own copy only
    EXPECT_EQ(a.str(), L"shared");
    EXPECT_EQ(d.str(), L"Shared");
}

TEST(BstrT, AttachCopyAndOutSlot) {
    BSTR raw = SysAllocString(L"owned");
    _bstr_t taken(raw, false);
    EXPECT_EQ(static_cast<wchar_t*>(taken), raw);
    _bstr_t copied(raw, true);
    EXPECT_NE(static_cast<wchar_t*>(copied), raw);
    EXPECT_TRUE(copied == taken);

    BSTR c = taken.copy();
    EXPECT_NE(c, raw);
    SysFreeString(c);
    EXPECT_EQ(taken.copy(false), raw);

    BSTR* slot = taken.GetAddress();
    EXPECT_EQ(*slot, nullptr);
    *slot = SysAllocString(L"filled");
    EXPECT_EQ(taken.str(), L"filled");

    _bstr_t attached;
    attached.Attach(SysAllocString(L"x"));
    EXPECT_EQ(attached.str(), L"x");
}

TEST(BstrT, AnsiTextIsWindows1252) {
    _bstr_t t("caf\xE9 \x80");
    EXPECT_EQ(t.str(), L"caf\u00E9 \u20AC");
    EXPECT_STREQ(static_cast<const char*>(t), "caf\xE9 \x80");
    _bstr_t n(static_cast<const char*>(nullptr));
    EXPECT_EQ(static_cast<const char*>(n), nullptr);
    EXPECT_EQ(static_cast<const wchar_t*>(n), nullptr);
}

TEST(BstrT, ComparisonsTreatNullAsEmpty) {
    _bstr_t null;
    _bstr_t empty(L"");
    EXPECT_TRUE(!null);
    EXPECT_FALSE(!empty);
    EXPECT_TRUE(null == empty);
    EXPECT_TRUE(null == L"");
    EXPECT_TRUE(empty == nullptr);
    EXPECT_FALSE(null < empty);

    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int order;
    } cases[] = {{L"a", L"b", -1},    {L"b", L"a", 1},     {L"abc", L"abc", 0},
                 {L"ab", L"abc", -1}, {nullptr, L"a", -1}, {L"B", L"a", -1}};
    for (const Case& c : cases) {
        _bstr_t a(c.a), b(c.b);
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : L"(null)") << " vs " << c.b);
        EXPECT_EQ(a == b, c.order == 0);
        EXPECT_EQ(a != b, c.order != 0);
        EXPECT_EQ(a < b, c.order < 0);
        EXPECT_EQ(a > b, c.order > 0);
        EXPECT_EQ(a <= b, c.order <= 0);
    }
}

TEST(BstrT, Concatenation) {
    _bstr_t a(L"ab");
    EXPECT_EQ((a + _bstr_t(L"cd")).str(), L"abcd");
    EXPECT_EQ((L"x" + a).str(), L"xab");
    EXPECT_EQ(("y" + a).str(), L"yab");
    EXPECT_EQ((_bstr_t() + a).str(), L"ab");
    EXPECT_TRUE(!(_bstr_t() + _bstr_t()));
    _bstr_t s;
    s += a;
    s += s;
    EXPECT_EQ(s.str(), L"abab");
}
