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
