#include "DeviceModel/DateParameter.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/tests/StoreFixture.h"
#include "common/RangeError.h"

#include <stdexcept>

namespace {

class StringParameter : public StoreFixture {
protected:
    StringParameter() {
        texts.AddText(L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED", L"at most %d");
        texts.AddText(L"EDMERROR_INVALID_PACKED_ASCII_STRING", L"bad packed");
        texts.AddText(L"EDMERROR_INVALID_BIT_STRING_FORMAT", L"bad bits");
        texts.AddText(L"FF_OCTET_PARAMETER_INVALID_FORMAT", L"bad octets");
        texts.AddText(L"DATEPARAMETER_INVALID_DATE_FORMAT", L"bad date");
    }
    std::vector<BYTE> Slot(CPrimitiveParameter* p) { return p->GetValueWrapper()->CopyBytes(); }
    std::wstring message;
};

TEST_F(StringParameter, PackedAsciiPadsUpperCasesAndPacks) {
    auto* p = Declare<CStringPackedAsciiParameter>(1, ULONG{8});
    EXPECT_EQ(p->GetSize(), 6);
    EXPECT_EQ(p->GetEngineeringValue(), L"        ") << "never written: the spaces of an unset field";
    // Spaces entered into the unset field reach the slot as spaces, not as the zeros of "unset".
    ASSERT_TRUE(p->SetFromEngineeringValue(L"", message));
    EXPECT_EQ(Slot(p), (std::vector<BYTE>{0x82, 0x08, 0x20, 0x82, 0x08, 0x20}));
    EXPECT_EQ(p->GetEngineeringValue(), L"        ");
    ASSERT_TRUE(p->SetFromEngineeringValue(L"abc", message));
    EXPECT_EQ(p->GetEngineeringValue(), L"ABC     ");
    // A=0x01 B=0x02 C=0x03 ' '=0x20 packed six bits each.
    EXPECT_EQ(Slot(p), (std::vector<BYTE>{0x04, 0x20, 0xE0, 0x82, 0x08, 0x20}));
}

TEST_F(StringParameter, PackedAsciiCharacterTable) {
    auto* p = Declare<CStringPackedAsciiParameter>(1, ULONG{4});
    ASSERT_TRUE(p->SetFromEngineeringValue(L"@_ Z", message));
    EXPECT_EQ(p->GetEngineeringValue(), L"@_ Z");
    EXPECT_EQ(Slot(p), (std::vector<BYTE>{0x01, 0xF8, 0x1A}));
}

TEST_F(StringParameter, PackedAsciiRefusalsWriteNothing) {
    auto* p = Declare<CStringPackedAsciiParameter>(1, ULONG{8});
    ASSERT_TRUE(p->SetFromEngineeringValue(L"TAG", message));
    ui.notifications.clear();
    EXPECT_FALSE(p->SetFromEngineeringValue(L"ABCDEFGHI", message));
    EXPECT_EQ(message, L"at most 8");
    EXPECT_FALSE(p->SetFromEngineeringValue(L"A{B", message));
    EXPECT_EQ(message, L"bad packed");
    EXPECT_FALSE(p->SetFromEngineeringValue(L"\u00e9", message)) << "outside space to underscore";
    EXPECT_EQ(p->GetEngineeringValue(), L"TAG     ");
    EXPECT_THROW(p->SetDefaultValue(L"a"), std::invalid_argument) << "no upper-casing for defaults";
    EXPECT_NO_THROW(p->SetDefaultValue(L"A"));
}

TEST_F(StringParameter, PackedAsciiLengthMustBeAMultipleOfFour) {
    EXPECT_THROW(CStringPackedAsciiParameter(&store, 1, L"tag", 10), CRangeError);
    EXPECT_EQ(store.GetBuffer(false)->GetLength(), 0u);
}

TEST_F(StringParameter, AsciiKeepsBytesAndComparesUpToNul) {
    auto* p = Declare<CStringAsciiParameter>(1, ULONG{4});
    ASSERT_TRUE(p->SetFromEngineeringValue(L"AB", message));
    EXPECT_EQ(Slot(p), (std::vector<BYTE>{0x41, 0x42, 0, 0}));
    EXPECT_EQ(p->GetEngineeringValue(), std::wstring(L"AB\0\0", 4));
    EXPECT_FALSE(p->SetFromEngineeringValue(L"ABCDE", message));
    EXPECT_EQ(message, L"at most 4");
    ASSERT_TRUE(p->SetFromEngineeringValue(L"x", message));
    EXPECT_EQ(Slot(p), (std::vector<BYTE>{0x78, 0, 0, 0}));
}

TEST_F(StringParameter, BitStringMostSignificantBitFirst) {
    auto* p = Declare<CStringBitStringParameter>(1, ULONG{16});
    EXPECT_EQ(p->GetDefaultValue(), std::wstring(16, L'0'));
    ASSERT_TRUE(p->SetFromEngineeringValue(L"1000000000000001", message));
    EXPECT_EQ(Slot(p), (std::vector<BYTE>{0x80, 0x01}));
    EXPECT_EQ(p->GetEngineeringValue(), L"1000000000000001");
    EXPECT_FALSE(p->SetFromEngineeringValue(std::wstring(15, L'1'), message));
    EXPECT_EQ(message, L"at most 16");
    EXPECT_FALSE(p->SetFromEngineeringValue(L"100000000000000x", message));
    EXPECT_EQ(message, L"bad bits");
    EXPECT_THROW(p->SetDefaultValue(L"1"), std::invalid_argument);
    EXPECT_EQ(Slot(p), (std::vector<BYTE>{0x80, 0x01}));
}

TEST_F(StringParameter, OctetStringUpperCasesEntriesButNotDefaults) {
    auto* p = Declare<COctetStringParameter>(1, ULONG{2});
    EXPECT_EQ(p->GetUnit(), L"hex");
    EXPECT_EQ(p->GetDefaultValue(), L"0000");
    ASSERT_TRUE(p->SetFromEngineeringValue(L"0a1b", message));
    EXPECT_EQ(Slot(p), (std::vector<BYTE>{0x0A, 0x1B}));
    EXPECT_EQ(p->GetEngineeringValue(), L"0A1B");
    EXPECT_FALSE(p->SetFromEngineeringValue(L"0A1", message));
    EXPECT_EQ(message, L"at most 2");
    EXPECT_FALSE(p->SetFromEngineeringValue(L"0G1B", message));
    EXPECT_EQ(message, L"bad octets");
    try {
        p->SetDefaultValue(L"0a1b");
        FAIL() << "lower-case default accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "not a valid ff octet string");
    }
}

TEST_F(StringParameter, EqualTextWritesAndNotifiesNothing) {
    int reads = 0;
    auto* p = Declare<CStringPackedAsciiParameter>(1, ULONG{4});
    p->AddUpdater(new CCountingUpdater(&store, &reads));
    ASSERT_TRUE(p->SetFromEngineeringValue(L"AB", message));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(CountEvents(130), 1u);
    ASSERT_TRUE(p->SetFromEngineeringValue(L"ab", message));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(CountEvents(130), 1u);
}

TEST_F(StringParameter, DefaultsAppliedThroughTheEntryRules) {
    auto* ascii = Declare<CStringAsciiParameter>(1, ULONG{4});
    ascii->SetDefaultValue(L"HI");
    ascii->ApplyDefaultValue();
    EXPECT_EQ(Slot(ascii), (std::vector<BYTE>{'H', 'I', 0, 0}));
    auto* octets = Declare<COctetStringParameter>(2, ULONG{1});
    octets->GetValueWrapper()->FromString(L"FF");
    octets->ApplyDefaultValue();
    EXPECT_EQ(octets->GetEngineeringValue(), L"00");
}

TEST_F(StringParameter, NewDateIsTheYear2000) {
    auto* d = Declare<CDateParameter>(1);
    d->ApplyDefaultValue();
    EXPECT_EQ(d->GetEngineeringValue(), L"2000-01-01");
    EXPECT_EQ(Slot(d), (std::vector<BYTE>{1, 1, 100}));
    EXPECT_TRUE(d->GetValueWrapper()->IsNumeric());
}

// A refused date leaves every part as it was, not only the ones after the faulty field.
TEST_F(StringParameter, DateEntriesAreCheckedWholeBeforeWriting) {
    auto* d = Declare<CDateParameter>(1);
    d->ApplyDefaultValue();
    const struct {
        const wchar_t* text;
        bool accepted;
        const wchar_t* shown;
    } cases[] = {
        {L"2024-02-30", true, L"2024-02-30"},  {L"2024-13-01", false, L"2024-02-30"},
        {L"1899-01-01", false, L"2024-02-30"}, {L"2156-01-01", false, L"2024-02-30"},
        {L"2024-01-00", false, L"2024-02-30"}, {L"2024/01/01", false, L"2024-02-30"},
        {L"", false, L"2024-02-30"},           {L"1900-12-31", true, L"1900-12-31"},
        {L"2155-1-5", true, L"2155-01-05"},
    };
    for (const auto& c : cases) {
        message.clear();
        EXPECT_EQ(d->SetFromEngineeringValue(c.text, message), c.accepted) << c.text;
        EXPECT_EQ(message, c.accepted ? L"" : L"bad date") << c.text;
        EXPECT_EQ(d->GetEngineeringValue(), c.shown) << c.text;
    }
    EXPECT_EQ(Slot(d), (std::vector<BYTE>{5, 1, 255}));
}

TEST_F(StringParameter, DatePartsThroughTheWrapper) {
    auto* d = Declare<CDateParameter>(1);
    CValueWrapper* w = d->GetValueWrapper();
    w->SetYear(2024);
    w->SetMonth(12);
    w->SetDay(31);
    EXPECT_EQ(w->GetYear(), 2024);
    EXPECT_EQ(w->GetMonth(), 12);
    EXPECT_EQ(w->GetDay(), 31);
    EXPECT_THROW(w->SetDay(32), std::range_error);
    EXPECT_THROW(w->SetMonth(0), std::range_error);
    EXPECT_THROW(w->SetYear(1899), std::range_error);
    EXPECT_EQ(d->GetEngineeringValue(), L"2024-12-31");
}

} // namespace
