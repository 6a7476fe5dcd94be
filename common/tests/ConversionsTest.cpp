#include "common/Conversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <typeinfo>

namespace {

// Runs f and answers "value:<n>" or "<exception kind>:<text>", so that one table covers both.
template <class F> std::string Outcome(F f) {
    try {
        return "value:" + std::to_string(f());
    } catch (const std::invalid_argument& e) {
        return std::string("invalid_argument:") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error:") + e.what();
    }
}

const std::string kEmpty = "invalid_argument:Input is empty";
const std::string kFormat = "runtime_error:Input format is not valid";
const std::string kRange = "runtime_error:Value is out of range";

} // namespace

TEST(Conversions, ValueToText) {
    EXPECT_EQ(L"-17", CConversions::to_string(-17));
    EXPECT_EQ(L"-9000000000", CConversions::to_string(-9000000000L));
    EXPECT_EQ(L"4294967295", CConversions::to_string(4294967295u));
    EXPECT_EQ(L"18446744073709551615", CConversions::to_string(18446744073709551615ul));
    EXPECT_EQ(L"255", CConversions::to_string(static_cast<unsigned char>(255)));
    EXPECT_EQ(L"0.100000000000000006", CConversions::to_string(0.1));
    EXPECT_EQ(L"1", CConversions::to_string(true));
    EXPECT_EQ(L"0", CConversions::to_string(false));
    EXPECT_EQ(L"VARIANT_TRUE", CConversions::to_string(VARIANT_TRUE));
    EXPECT_EQ(L"VARIANT_FALSE", CConversions::to_string(static_cast<VARIANT_BOOL>(1)));
    EXPECT_EQ(L"text", CConversions::to_string(L"text"));
    EXPECT_EQ(L"text", CConversions::to_string(std::wstring(L"text")));
    EXPECT_EQ(VARIANT_TRUE, CConversions::to_VARIANT_BOOL(true));
    EXPECT_EQ(VARIANT_FALSE, CConversions::to_VARIANT_BOOL(false));
}

TEST(Conversions, TextToSignedLong) {
    struct Case {
        const wchar_t* text;
        int radix;
        std::string outcome;
    } cases[] = {
        {L"42", 10, "value:42"},
        {L" 42", 10, "value:42"},
        {L"-2147483648", 10, "value:-2147483648"},
        {L"2147483647", 10, "value:2147483647"},
        {L"+7", 10, "value:7"},
        {L"ff", 16, "value:255"},
        {L"0x1F", 16, "value:31"},
        {L"42 ", 10, kFormat},
        {L"4x", 10, kFormat},
        {L"  ", 10, kFormat},
        {L"-", 10, kFormat},
        {L"2147483648", 10, kRange},
        {L"-2147483649", 10, kRange},
        {L"99999999999999999999999", 10, kRange},
        {L"", 10, kEmpty},
        {nullptr, 10, kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"(null)");
        EXPECT_EQ(c.outcome, Outcome([&] { return CConversions::to_long(c.text, c.radix); }));
        EXPECT_EQ(c.outcome, Outcome([&] { return CConversions::to_int(c.text, c.radix); }));
    }
    // The text ends at its first zero character.
    EXPECT_EQ(12, CConversions::to_long(std::wstring(L"12\0x", 4)));
}

TEST(Conversions, TextToUnsigned) {
    struct Case {
        const wchar_t* text;
        std::string ulongOutcome;
        std::string ushortOutcome;
        std::string byteOutcome;
    } cases[] = {
        {L"255", "value:255", "value:255", "value:255"},
        {L"256", "value:256", "value:256", kRange},
        {L"65536", "value:65536", kRange, kRange},
        {L"4294967295", "value:4294967295", kRange, kRange},
        {L"4294967296", kRange, kRange, kRange},
        {L"-1", kFormat, kFormat, kFormat},
        // A sign after white space is the conversion's own: it negates modulo 2^32.
        {L" -1", "value:4294967295", kRange, kRange},
        {L" -4294967296", kRange, kRange, kRange},
        {L"- 1", kFormat, kFormat, kFormat},
        {L" --1", kFormat, kFormat, kFormat},
        {L"12a", kFormat, kFormat, kFormat},
        {L"", kEmpty, kEmpty, kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.ulongOutcome, Outcome([&] { return CConversions::to_ulong(c.text); }));
        EXPECT_EQ(c.ulongOutcome, Outcome([&] { return CConversions::to_uint(std::wstring(c.text)); }));
        EXPECT_EQ(c.ushortOutcome, Outcome([&] { return CConversions::to_ushort(c.text); }));
        EXPECT_EQ(c.byteOutcome, Outcome([&] { return CConversions::to_byte(c.text); }));
        EXPECT_EQ(c.byteOutcome, Outcome([&] { return CConversions::to_byte(std::wstring(c.text)); }));
    }
    EXPECT_EQ(0xABCDu, CConversions::to_ushort(L"0xabcd", 16));
}

TEST(Conversions, TextToDouble) {
    EXPECT_DOUBLE_EQ(-1.5e3, CConversions::to_double(L" -1.5e3"));
    EXPECT_EQ(kFormat, Outcome([] { return CConversions::to_double(L"1.5 "); }));
    EXPECT_EQ(kFormat, Outcome([] { return CConversions::to_double(L"1,5"); }));
    EXPECT_EQ(kRange, Outcome([] { return CConversions::to_double(L"1e999"); }));
    EXPECT_EQ(kEmpty, Outcome([] { return CConversions::to_double(L""); }));
}

TEST(Conversions, TextToBool) {
    EXPECT_TRUE(CConversions::to_bool(L"1"));
    EXPECT_TRUE(CConversions::to_bool(L"true"));
    EXPECT_FALSE(CConversions::to_bool(L"0"));
    EXPECT_FALSE(CConversions::to_bool(L"false"));
    EXPECT_FALSE(CConversions::to_bool(L""));
    EXPECT_FALSE(CConversions::to_bool(std::wstring()));
    for (const wchar_t* bad : {L"TRUE", L"True", L"yes", L" 1", static_cast<const wchar_t*>(nullptr)})
        EXPECT_EQ(kFormat, Outcome([&] { return CConversions::to_bool(bad); })) << (bad ? bad : L"(null)");
}

TEST(Conversions, HexTextToBytes) {
    EXPECT_EQ((std::vector<BYTE>{0x0A, 0x1B}), CConversions::to_byte_array(L"0A1b"));
    // Each pair goes through the signed conversion whole: "-1" is 0xFF, " F" is 0x0F.
    EXPECT_EQ((std::vector<BYTE>{0xFF, 0x0F}), CConversions::to_byte_array(L"-1 F"));
    EXPECT_TRUE(CConversions::to_byte_array(L"").empty());
    EXPECT_TRUE(CConversions::to_byte_array(static_cast<const wchar_t*>(nullptr)).empty());
    EXPECT_EQ("invalid_argument:Invalid argument at CConversions::to_byte_array",
              Outcome([] { return CConversions::to_byte_array(L"0A1").size(); }));
    for (const wchar_t* bad : {L"0G", L"0x", L"1 "})
        EXPECT_EQ(kFormat, Outcome([&] { return CConversions::to_byte_array(bad).size(); })) << bad;
}

TEST(Conversions, BytesToHexText) {
    const BYTE bytes[] = {0x00, 0xFF, 0x5a};
    EXPECT_EQ(L"00FF5A", CConversions::to_hex_string(bytes, 3));
    EXPECT_EQ(L"", CConversions::to_hex_string(nullptr, 0));
    EXPECT_THROW(CConversions::to_hex_string(bytes, 0), std::invalid_argument);
    EXPECT_THROW(CConversions::to_hex_string(nullptr, 2), std::invalid_argument);
    try {
        CConversions::to_hex_string(nullptr, 2);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Input values are inconsistent", e.what());
    }
}

namespace {

// The answer of f as text ("value:<text>"), or the exception as in Outcome.
std::string TextOutcome(const std::function<std::wstring()>& f) {
    try {
        std::wstring text = f();
        return "value:" + std::string(text.begin(), text.end());
    } catch (const std::invalid_argument& e) {
        return std::string("invalid_argument:") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error:") + e.what();
    }
}

template <class T> std::function<std::wstring()> Number(std::function<T()> f) {
    return [f] { return std::to_wstring(f()); };
}

std::wstring Hex(const std::vector<BYTE>& bytes) {
    return bytes.empty() ? std::wstring() : CConversions::to_hex_string(bytes.data(), bytes.size());
}

const std::string kIp = "invalid_argument:Invalid IP address";

} // namespace

TEST(Conversions, EveryParserByItsRules) {
    using C = CConversions;
    struct Case {
        const char* name;
        std::function<std::wstring()> run;
        std::string outcome;
    } cases[] = {
        {"long: a blank after the number", Number<LONG>([] { return C::to_long(L"12 "); }), kFormat},
        {"long: a blank before the number", Number<LONG>([] { return C::to_long(L" 12"); }), "value:12"},
        {"long: eleven nines", Number<LONG>([] { return C::to_long(L"99999999999"); }), kRange},
        {"long: radix from the prefix", Number<LONG>([] { return C::to_long(L"0x1f", 0); }), "value:31"},
        {"long: octal from the prefix", Number<LONG>([] { return C::to_long(L"017", 0); }), "value:15"},
        {"long: radix 2", Number<LONG>([] { return C::to_long(L"-101", 2); }), "value:-5"},
        {"long: a digit beyond radix 2", Number<LONG>([] { return C::to_long(L"102", 2); }), kFormat},
        {"ulong: radix 2", Number<ULONG>([] { return C::to_ulong(L"1111", 2); }), "value:15"},
        {"ulong: 32 ones in radix 2",
         Number<ULONG>([] { return C::to_ulong(L"11111111111111111111111111111111", 2); }),
         "value:4294967295"},
        {"ulong: 33 ones in radix 2",
         Number<ULONG>([] { return C::to_ulong(L"111111111111111111111111111111111", 2); }), kRange},
        {"short: lowest", Number<SHORT>([] { return C::to_short(L"-32768"); }), "value:-32768"},
        {"short: one above the highest", Number<SHORT>([] { return C::to_short(L"32768"); }), kRange},
        {"char: lowest", Number<int>([] { return C::to_char(L"-128"); }), "value:-128"},
        {"char: one below the lowest", Number<int>([] { return C::to_char(std::wstring(L"-129")); }), kRange},
        {"uchar: highest", Number<int>([] { return C::to_uchar(L"255"); }), "value:255"},
        {"uchar: one above the highest", Number<int>([] { return C::to_uchar(L"256"); }), kRange},
        {"uchar: a sign", Number<int>([] { return C::to_uchar(L"-1"); }), kFormat},
        {"int64: lowest", Number<LONGLONG>([] { return C::to_int64(L"-9223372036854775808"); }),
         "value:-9223372036854775808"},
        {"int64: highest", Number<LONGLONG>([] { return C::to_int64(L"9223372036854775807"); }),
         "value:9223372036854775807"},
        {"int64: one above the highest", Number<LONGLONG>([] { return C::to_int64(L"9223372036854775808"); }),
         kFormat},
        {"int64: one below the lowest", Number<LONGLONG>([] { return C::to_int64(L"-9223372036854775809"); }),
         kFormat},
        {"int64: a plus sign", Number<LONGLONG>([] { return C::to_int64(L"+7"); }), "value:7"},
        {"int64: a lone minus sign", Number<LONGLONG>([] { return C::to_int64(L"-"); }), "value:0"},
        {"int64: a blank before the number", Number<LONGLONG>([] { return C::to_int64(L" 7"); }), kFormat},
        {"int64: two signs", Number<LONGLONG>([] { return C::to_int64(L"+-7"); }), kFormat},
        {"int64: empty", Number<LONGLONG>([] { return C::to_int64(L""); }), kEmpty},
        {"uint64: highest", Number<ULONGLONG>([] { return C::to_uint64(L"18446744073709551615"); }),
         "value:18446744073709551615"},
        {"uint64: one above the highest",
         Number<ULONGLONG>([] { return C::to_uint64(L"18446744073709551616"); }), kFormat},
        {"uint64: five and nineteen zeros",
         Number<ULONGLONG>([] { return C::to_uint64(std::wstring(L"50000000000000000000")); }), kFormat},
        {"uint64: a minus sign", Number<ULONGLONG>([] { return C::to_uint64(L"-1"); }), kFormat},
        {"uint64: null", Number<ULONGLONG>([] { return C::to_uint64(static_cast<const wchar_t*>(nullptr)); }),
         kEmpty},
        {"bytes: blanks removed", [] { return Hex(C::to_byte_array(L"0A ff", true)); }, "value:0AFF"},
        {"bytes: blanks kept", [] { return Hex(C::to_byte_array(L"0A ff", false)); },
         "invalid_argument:Invalid argument at CConversions::to_byte_array"},
        {"bytes: only blanks removed", [] { return Hex(C::to_byte_array(std::wstring(L" \t0A"), true)); },
         "invalid_argument:Invalid argument at CConversions::to_byte_array"},
        {"bytes: not a digit", [] { return Hex(C::to_byte_array(L"0G", true)); }, kFormat},
        {"ip: dotted", [] { return C::to_ip_string(C::to_ip_address(L"192.168.1.1")); }, "value:192.168.1.1"},
        {"ip: value", Number<ULONG>([] { return C::to_ip_address(L"192.168.1.1"); }), "value:3232235777"},
        {"ip: hyphens", [] { return C::to_ip_string(C::to_ip_address(L"192-168-1-1")); },
         "value:192.168.1.1"},
        {"ip: three numbers", Number<ULONG>([] { return C::to_ip_address(L"192.168.1"); }), kEmpty},
        {"ip: three numbers and a dot", Number<ULONG>([] { return C::to_ip_address(L"192.168.1."); }),
         kEmpty},
        {"ip: a letter after the fourth", Number<ULONG>([] { return C::to_ip_address(L"192.168.1.1x"); }),
         kIp},
        {"ip: 300", Number<ULONG>([] { return C::to_ip_address(std::wstring(L"300.1.1.1")); }), kRange},
        {"ip: a negative number", Number<ULONG>([] { return C::to_ip_address(L"1.-1.1.1"); }), kRange},
        {"ip: a separator without a number", Number<ULONG>([] { return C::to_ip_address(L"1..1.1"); }),
         kFormat},
        {"ip: empty", Number<ULONG>([] { return C::to_ip_address(L""); }), "value:0"},
        {"bool: TRUE", Number<bool>([] { return C::to_bool(L"TRUE"); }), kFormat},
        {"BOOL: TRUE", Number<BOOL>([] { return C::to_BOOL(L"TRUE"); }), "value:1"},
        {"BOOL: FALSE", Number<BOOL>([] { return C::to_BOOL(std::wstring(L"FALSE")); }), "value:0"},
        {"BOOL: empty", Number<BOOL>([] { return C::to_BOOL(L""); }), "value:0"},
        {"BOOL: true", Number<BOOL>([] { return C::to_BOOL(L"true"); }), kFormat},
        {"BOOL: null", Number<BOOL>([] { return C::to_BOOL(static_cast<const wchar_t*>(nullptr)); }),
         kFormat},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.outcome, TextOutcome(c.run)) << c.name;
}

TEST(Conversions, NumbersFollowedByText) {
    const wchar_t* text = L" 42;rest";
    const wchar_t* end = nullptr;
    EXPECT_EQ(42, CConversions::to_long(text, &end, 10));
    EXPECT_EQ(text + 3, end);
    EXPECT_DOUBLE_EQ(1.5, CConversions::to_double(L"1.5e", &end));
    EXPECT_EQ(L'e', *end);
    EXPECT_EQ(kFormat, Outcome([&] { return CConversions::to_long(L" x", &end, 10); }));
    EXPECT_EQ(kFormat, Outcome([&] { return CConversions::to_double(L"x1", &end); }));
    EXPECT_EQ(kRange, Outcome([&] { return CConversions::to_long(L"99999999999;", &end, 10); }));
    EXPECT_EQ(kEmpty, Outcome([&] { return CConversions::to_double(L"", &end); }));
}

TEST(Conversions, MoreValuesToText) {
    EXPECT_EQ(L"-128", CConversions::to_string(static_cast<signed char>(-128)));
    EXPECT_EQ(L"1.000", CConversions::to_string(1.0, 3));
    EXPECT_EQ(L"-2.35", CConversions::to_string(-2.345678, 2));
    EXPECT_EQ(L"3", CConversions::to_string(2.5001, 0));
    EXPECT_EQ(L"1.5", CConversions::to_string(1.5));
    EXPECT_EQ(L"-9223372036854775808", CConversions::to_string(static_cast<LONGLONG>(INT64_MIN)));
    EXPECT_EQ(L"18446744073709551615", CConversions::to_string(static_cast<ULONGLONG>(UINT64_MAX)));
    EXPECT_EQ(L"0.0.0.255", CConversions::to_ip_string(255u));
    EXPECT_TRUE(CConversions::to_bool(VARIANT_TRUE));
    EXPECT_FALSE(CConversions::to_bool(static_cast<VARIANT_BOOL>(1)));
    EXPECT_EQ(L"a\tb", CConversions::remove_spaces(L" a \tb "));

    SYSTEMTIME date{};
    date.wYear = 2009;
    date.wMonth = 3;
    date.wDay = 7;
    date.wHour = 8;
    date.wMinute = 5;
    date.wSecond = 9;
    date.wMilliseconds = 42;
    EXPECT_EQ(L"2009-03-07T08:05:09.042", CConversions::to_string(&date, true));
    EXPECT_EQ(L"2009-03-07", CConversions::to_string(&date, false));
    date.wYear = 12;
    EXPECT_EQ(L"0012-03-07", CConversions::to_string(&date, false));
    EXPECT_EQ(kEmpty, TextOutcome([] {
                  return CConversions::to_string(static_cast<const SYSTEMTIME*>(nullptr), true);
              }));
}
