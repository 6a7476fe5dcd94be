#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/tests/StoreFixture.h"
#include "common/Logger.h"
#include "common/Services.h"

#include <stdexcept>

namespace {

class EnumParameter : public StoreFixture {
protected:
    EnumParameter() {
        texts.AddText(L"ENUMPARAMETER_EMPTY_STRING", L"empty");
        texts.AddText(L"ENUMPARAMETER_INVALID_VALUE", L"invalid");
        texts.AddText(L"ENUMPARAMETER_VALUE_NOT_DEFINED", L"not defined");
    }
    std::wstring message;
};

TEST_F(EnumParameter, DefaultIsTheSetDefaultElseTheFirstValue) {
    auto* e = Declare<CEnum8Parameter>(1);
    e->ApplyDefaultValue();
    EXPECT_EQ(e->GetValue(), 0) << "nothing declared: nothing written";
    e->AddPossibleValue(BYTE{3}, L"three", L"three_help");
    e->AddPossibleValue(BYTE{7}, L"seven", L"seven_help");
    e->ApplyDefaultValue();
    EXPECT_EQ(e->GetValue(), 3);
    e->SetDefaultValue(7);
    e->ApplyDefaultValue();
    EXPECT_EQ(e->GetValue(), 7);
}

TEST_F(EnumParameter, EnteredTextMustBeADeclaredValueOfTheWidth) {
    auto* e8 = Declare<CEnum8Parameter>(1);
    auto* e16 = Declare<CEnum16Parameter>(2);
    e8->AddPossibleValue(BYTE{3}, L"three", L"");
    e8->AddPossibleValue(BYTE{7}, L"seven", L"");
    e16->AddPossibleValue(USHORT{300}, L"big", L"");
    const struct {
        CEnumParameter* p;
        const wchar_t* text;
        const wchar_t* message;
    } refused[] = {{e8, L"", L"empty"},         {e8, L"5", L"not defined"}, {e8, L"256", L"invalid"},
                   {e8, L"-1", L"invalid"},     {e8, L"seven", L"invalid"}, {e16, L"65536", L"invalid"},
                   {e16, L"44", L"not defined"}};
    for (const auto& c : refused) {
        message.clear();
        EXPECT_FALSE(c.p->SetFromEngineeringValue(c.text, message)) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        EXPECT_EQ(c.p->GetValueWrapper()->GetULong(), 0u) << c.text;
    }
    EXPECT_TRUE(e8->SetFromEngineeringValue(L"7", message));
    EXPECT_EQ(e8->GetValue(), 7);
    EXPECT_TRUE(e16->SetFromEngineeringValue(L"300", message));
    EXPECT_EQ(e16->GetEngineeringValue(), L"300") << "the number, not its description";
}

TEST_F(EnumParameter, LookupsAnswerTheFirstEqualEntry) {
    auto* e = Declare<CEnum24Parameter>(1);
    e->AddPossibleValue(1, L"first", L"first_help");
    e->AddPossibleValue(2, L"two", L"two_help");
    e->AddPossibleValue(1, L"second", L"second_help");
    EXPECT_EQ(e->GetDescriptionForValue(1), L"first");
    EXPECT_EQ(e->GetHelpForValue(1), L"first_help");
    EXPECT_EQ(e->GetDescriptionForValue(9), L"UNKNOWN_VALUE");
    EXPECT_EQ(e->GetHelpForValue(9), L"UNKNOWN_VALUE");
    EXPECT_EQ(e->GetPossibleValueCount(), 3);

    e->GetValueWrapper()->SetULong(2);
    std::wstring text;
    e->GetDescription(text);
    EXPECT_EQ(text, L"two");
    e->GetHelp(text);
    EXPECT_EQ(text, L"two_help");
    EXPECT_EQ(e->GetCurrentIndex(), 1);
    e->GetValueWrapper()->SetULong(9);
    EXPECT_EQ(e->GetCurrentIndex(), 0) << "an undeclared value answers the first position";

    ULONG value = 0;
    EXPECT_TRUE(e->GetPossibleValueAt(2, value));
    EXPECT_EQ(value, 1u);
    EXPECT_FALSE(e->GetPossibleValueAt(3, value));
    e->ClearPossibleValues();
    EXPECT_EQ(e->GetPossibleValueCount(), 0);
}

TEST_F(EnumParameter, EightBitValuesAreKeptAtTheirWidth) {
    auto* e = Declare<CEnum8Parameter>(1);
    e->AddPossibleValue(ULONG{0x105}, L"five", L"");
    BYTE value = 0;
    ASSERT_TRUE(e->GetPossibleValueAt(0, value));
    EXPECT_EQ(value, 5);
    e->SetDefaultValue(0x105);
    e->ApplyDefaultValue();
    EXPECT_EQ(e->GetValue(), 0) << "a default wider than the value is not cut into it";
}

TEST_F(EnumParameter, UnitTextOfAParameterComesFromItsUnitEnumeration) {
    texts.AddText(L"UNIT_BAR", L"bar");
    auto* unit = Declare<CEnum8Parameter>(1);
    unit->AddPossibleValue(BYTE{7}, L"UNIT_BAR", L"");
    unit->GetValueWrapper()->SetUChar(7);
    auto* value = Declare<CEnum8Parameter>(2);
    value->SetUnitParameter(unit);
    EXPECT_EQ(value->GetUnitText(), L"bar");
}

TEST_F(EnumParameter, BitEnumerationAcceptsAnyCombination) {
    auto* b = Declare<CBitEnum8Parameter>(1);
    b->AddPossibleValue(1, L"one", L"one_help");
    b->AddPossibleValue(2, L"two", L"two_help");
    b->AddPossibleValue(4, L"four", L"four_help");
    EXPECT_TRUE(b->SetFromEngineeringValue(L"3", message));
    EXPECT_EQ(b->GetValue(), 3u);
    EXPECT_EQ(b->GetDescriptionForValue(3), L"UNKNOWN_VALUE") << "masks are compared whole";
    EXPECT_EQ(b->GetBitStatus(3), 2);
    EXPECT_EQ(b->GetHelpForValue(4), L"four_help");

    EXPECT_FALSE(b->SetFromEngineeringValue(L"", message));
    EXPECT_EQ(message, L"empty");
    EXPECT_FALSE(b->SetFromEngineeringValue(L"256", message));
    EXPECT_EQ(message, L"invalid");
    EXPECT_EQ(b->GetValue(), 3u);
}

TEST_F(EnumParameter, BitStatusesAndIndexes) {
    auto* b = Declare<CBitEnum16Parameter>(1);
    b->AddPossibleValue(0x10, L"more_status", L"");
    b->AddPossibleValue(0x80, L"malfunction", L"");
    EXPECT_EQ(b->GetBitStatus(0x10), 0);
    b->SetBitStatus(0x10, 1);
    b->SetBitStatus(0x20, 1);
    EXPECT_EQ(b->GetBitStatus(0x10), 1);
    EXPECT_EQ(b->GetBitStatus(0x20), 2);
    EXPECT_EQ(b->GetBitAtIndex(1), 0x80u);
    EXPECT_THROW(
        {
            try {
                b->GetBitAtIndex(2);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Invalid index");
                throw;
            }
        },
        std::runtime_error);

    b->GetValueWrapper()->SetUShort(0x90);
    b->ApplyDefaultValue();
    EXPECT_EQ(b->GetValue(), 0u);
    b->SetDefaultValue(0x80);
    b->ApplyDefaultValue();
    EXPECT_EQ(b->GetValue(), 0x80u);
}

// Keeps the plain lines written to the process log.
class CLineLogger : public CLogger {
public:
    CLineLogger() { m_previous = services_for_test::OverrideLogger(this); }
    ~CLineLogger() override { services_for_test::OverrideLogger(m_previous); }
    bool WriteLine(const std::wstring& text) override {
        lines.push_back(text);
        return true;
    }
    bool Log(int, const std::wstring&, const std::wstring&, const std::wstring&,
             const std::wstring&) override {
        return true;
    }
    bool Configure(const std::wstring&) override { return true; }
    std::vector<std::wstring> lines;

private:
    CLogger* m_previous = nullptr;
};

// Refuses every value and cannot repair it.
class CRefusingChecker : public IValueChecker {
public:
    bool Check(CPrimitiveParameter&, std::wstring& message) override {
        message = L"unit not allowed here";
        return false;
    }
    bool Repair(CPrimitiveParameter&) override { return false; }
};

TEST_F(EnumParameter, FailedCheckAfterAReadIsLogged) {
    CLineLogger lines;
    int reads = 0;
    auto* e = Declare<CEnum8Parameter>(1);
    e->AddPossibleValue(BYTE{1}, L"one", L"");
    e->SetValueChecker(new CRefusingChecker);
    e->SetCheckerRepair(true);
    EXPECT_FALSE(e->RunReadNotifications()) << "no updater attached";
    EXPECT_EQ(lines.lines, std::vector<std::wstring>{L"unit not allowed here"});

    e->AddUpdater(new CCountingUpdater(&store, &reads));
    EXPECT_TRUE(e->RunReadNotifications());
    EXPECT_EQ(reads, 1);
    std::wstring message;
    EXPECT_FALSE(e->CheckValue(message));
    EXPECT_EQ(lines.lines.size(), 2u) << "a check outside the read notifications is not logged";
}

} // namespace
