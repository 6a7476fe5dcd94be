#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/tests/StoreFixture.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

class NumericParameter : public StoreFixture {
protected:
    NumericParameter() {
        texts.AddText(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE", L"Allowed: %.1f to %.1f");
        texts.AddText(L"EDMERROR_INVALID_NUMBER_FORMAT", L"Not a number");
    }
    // The text as a user enters it; the message is checked against the expected kind.
    bool Enter(CNumericParameter* p, const std::wstring& text) {
        message.clear();
        return p->SetFromEngineeringValue(text, message);
    }
    std::wstring message;
};

TEST_F(NumericParameter, FloatShowsScaledValueAndStoresRawValue) {
    auto* p = Declare<CFloatParameter>(1);
    p->SetFactor(2.0);
    p->GetValueWrapper()->SetFloat(10.0f);
    EXPECT_EQ(p->GetEngineeringValue(), L"20.00");
    ASSERT_TRUE(Enter(p, L"30"));
    EXPECT_EQ(p->GetValueWrapper()->GetFloat(), 15.0f);

    p->SetFactor(1.0);
    p->SetOffset(5.0);
    EXPECT_EQ(p->GetEngineeringValue(), L"20.00");
    ASSERT_TRUE(Enter(p, L"7"));
    EXPECT_EQ(p->GetValueWrapper()->GetFloat(), 2.0f);
}

TEST_F(NumericParameter, FloatingTextsForSpecialValues) {
    auto* d = Declare<CDoubleParameter>(1);
    auto* f = Declare<CFloatParameter>(2);
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), L"-/-"},
        {std::numeric_limits<double>::infinity(), L">>>"},
        {-std::numeric_limits<double>::infinity(), L"<<<"},
        {-0.001, L"0.00"},
        {-0.005, L"-0.01"},
        {2e9, L"2E+09"},
        {-2e9, L"-2E+09"},
        {1e9, L"1000000000.00"},
        {1.234, L"1.23"},
    };
    for (const auto& c : cases) {
        d->GetValueWrapper()->SetDouble(c.value);
        EXPECT_EQ(d->GetEngineeringValue(), c.text) << c.value;
    }
    f->GetValueWrapper()->SetFloat(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(f->GetEngineeringValue(), L"-/-");
}

TEST_F(NumericParameter, EditFormatsOfFloats) {
    const struct {
        const wchar_t* format;
        double value;
        const wchar_t* text;
    } cases[] = {
        {L"%.4f", 1.5, L"1.5000"},
        {L"%g", 1.5, L"1.50"},
        {L"%5d", 12.9, L"   12"},
        {L"%X", 255.0, L"ff"},
        {L"%u", -1.0, L"4294967295"},
        {L"%.1e", 1500.0, L"1.5e+03"},
        // A format that does not fit its argument shows the default text instead of failing.
        {L"%s", 1.5, L"1.50"},
    };
    auto* d = Declare<CDoubleParameter>(1);
    for (const auto& c : cases) {
        d->GetOptions()->SetEditFormat(c.format);
        d->GetValueWrapper()->SetDouble(c.value);
        EXPECT_EQ(d->GetEngineeringValue(), c.text) << c.format;
    }
    EXPECT_EQ(d->GetEditFormat(), L"%s");
    d->GetOptions()->SetEditFormat(L"%X");
    d->GetEngineeringValue();
    EXPECT_EQ(d->GetEditFormat(), L"%x") << "the stored format stays lower case once used";
}

TEST_F(NumericParameter, IntegerTextsFollowSignAndFormat) {
    auto* u = Declare<CUInt32Parameter>(1);
    auto* s = Declare<CInt16Parameter>(2);
    u->GetValueWrapper()->SetULong(4294967295u);
    EXPECT_EQ(u->GetEngineeringValue(), L"4294967295");
    s->SetValue(-5);
    EXPECT_EQ(s->GetEngineeringValue(), L"-5");
    s->GetOptions()->SetEditFormat(L"%04X");
    EXPECT_EQ(s->GetEngineeringValue(), L"fffffffb");
    s->GetOptions()->SetEditFormat(L"%.2f");
    EXPECT_EQ(s->GetEngineeringValue(), L"-5.00");
}

TEST_F(NumericParameter, IntegersRoundHalfAwayFromZero) {
    auto* p = Declare<CInt16Parameter>(1);
    const struct {
        const wchar_t* text;
        SHORT stored;
    } cases[] = {{L"1.5", 2}, {L"-1.5", -2}, {L"1.49", 1}, {L"-0.4", 0}, {L"32767.4", 32767}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Enter(p, c.text)) << c.text;
        EXPECT_EQ(p->GetValue(), c.stored) << c.text;
    }
}

TEST_F(NumericParameter, RangesAreInclusiveAndRefuseWithBounds) {
    auto* p = Declare<CFloatParameter>(1);
    p->AddRangeValues(0, 10);
    p->AddRangeValues(20, 30);
    EXPECT_FALSE(Enter(p, L"15"));
    EXPECT_EQ(message, L"Allowed: 0.0 to 10.0");
    EXPECT_EQ(p->GetValueWrapper()->GetFloat(), 0.0f);
    for (const wchar_t* text : {L"0", L"10", L"20", L"30"})
        EXPECT_TRUE(Enter(p, text)) << text;
    EXPECT_EQ(p->GetValueWrapper()->GetFloat(), 30.0f);
}

TEST_F(NumericParameter, BadTextIsRefusedAndNothingIsWritten) {
    auto* p = Declare<CUInt8Parameter>(1);
    p->GetValueWrapper()->SetUChar(7);
    ui.notifications.clear();
    for (const wchar_t* text : {L"", L"abc", L"12x", L"1e999", L"nan"}) {
        EXPECT_FALSE(Enter(p, text)) << text;
        EXPECT_EQ(message, L"Not a number") << text;
    }
    EXPECT_EQ(p->GetValueWrapper()->GetUChar(), 7);
    EXPECT_TRUE(ui.notifications.empty());
}

// Without ranges, a number the stored type cannot hold must not wrap around.
TEST_F(NumericParameter, NumbersBeyondTheTypeAreRefusedNotWrapped) {
    auto* u8 = Declare<CUInt8Parameter>(1);
    auto* u16 = Declare<CUInt16Parameter>(2);
    auto* s8 = Declare<CInt8Parameter>(3);
    auto* s24 = Declare<CInt24Parameter>(4);
    auto* f = Declare<CFloatParameter>(5);
    auto* d = Declare<CDoubleParameter>(6);
    auto* idx = Declare<CIndex8Parameter>(7, LONG{99});
    const struct {
        CNumericParameter* p;
        const wchar_t* text;
    } refused[] = {{u8, L"300"},  {u8, L"-5"},       {u8, L"255.5"}, {u16, L"65536"}, {s8, L"128"},
                   {s8, L"-129"}, {s24, L"8388608"}, {f, L"1e39"},   {d, L"-inf"},    {idx, L"256"}};
    for (const auto& c : refused) {
        EXPECT_FALSE(Enter(c.p, c.text)) << c.text;
        EXPECT_EQ(message.rfind(L"Allowed:", 0), 0u) << c.text;
        EXPECT_EQ(c.p->GetValueWrapper()->GetDouble(), 0.0) << c.text;
    }
    EXPECT_TRUE(Enter(u8, L"255"));
    EXPECT_TRUE(Enter(u8, L"-0.4"));
    EXPECT_TRUE(Enter(s24, L"-8388608"));
    EXPECT_EQ(s24->GetValueWrapper()->GetLong(), -8388608);
}

TEST_F(NumericParameter, MinAndMaxTexts) {
    auto* s8 = Declare<CInt8Parameter>(1);
    auto* u32 = Declare<CUInt32Parameter>(2);
    auto* f = Declare<CFloatParameter>(3);
    auto* d = Declare<CDoubleParameter>(4);
    std::wstring text;
    s8->GetMinText(text);
    EXPECT_EQ(text, L"-128");
    s8->GetMaxText(text);
    EXPECT_EQ(text, L"127");
    u32->GetMaxText(text);
    EXPECT_EQ(text, L"4294967295");
    f->GetMinText(text);
    EXPECT_EQ(text, L"-3.4028234663852886e+38");
    d->GetMaxText(text);
    EXPECT_EQ(text, L"1.79769313486231571e+308");

    // A range bound is shown in display units; an open bound falls back to the type.
    f->SetFactor(2.0);
    f->SetMinValue(-5.0, 0);
    f->GetMinText(text);
    EXPECT_EQ(text, L"-10.00");
    f->GetMaxText(text);
    EXPECT_EQ(text, L"3.4028234663852886e+38");

    // Each range has its own bounds text.
    f->AddRangeValues(1.0, 4.0);
    EXPECT_EQ(f->GetRangeBoundText(0, false), L"-10.00");
    EXPECT_EQ(f->GetRangeBoundText(1, false), L"2.00");
    EXPECT_EQ(f->GetRangeBoundText(1, true), L"8.00");
    EXPECT_THROW(f->GetRangeBoundText(2, true), std::out_of_range);
}

TEST_F(NumericParameter, RangeListEditing) {
    auto* p = Declare<CInt24Parameter>(1);
    EXPECT_EQ(p->GetRanges(), nullptr);
    p->SetMinValue(5, 0);
    ASSERT_NE(p->GetRanges(), nullptr);
    EXPECT_EQ(p->GetRanges()->GetMinimum(), 5);
    EXPECT_EQ(p->GetRanges()->GetMaximum(), DBL_MAX);
    EXPECT_FALSE(p->IsFullTypeRange());

    p->SetRange(new CNumericRange(-8388608, 8388607));
    EXPECT_TRUE(p->IsFullTypeRange());
    p->SetMaxValue(8388606, 0);
    EXPECT_FALSE(p->IsFullTypeRange());
    p->AddRangeValues(0, 1);
    EXPECT_NE(p->GetRanges()->GetNext(), nullptr);
    EXPECT_FALSE(p->IsFullTypeRange());
    EXPECT_THROW(p->SetMaxValue(1, 5), std::out_of_range);
}

TEST_F(NumericParameter, OptionSettersReportChangesOnlyWhileNotifying) {
    auto* p = Declare<CFloatParameter>(1);
    p->SetFactor(2.0);
    p->AddRangeValues(0, 1);
    EXPECT_EQ(CountEvents(110), 0u);
    p->SetNotifyChanges(true);
    p->SetFactor(3.0);
    p->SetEditFormat(L"%.1f");
    p->SetMinValue(0.5, 0);
    p->AddRangeValues(2, 3);
    EXPECT_EQ(CountEvents(110), 3u) << "adding a range raises no event";
}

TEST_F(NumericParameter, DefaultValueOutsideTheRangesLeavesTheValue) {
    auto* p = Declare<CUInt16Parameter>(1);
    p->SetDefaultValue(42.0);
    p->ApplyDefaultValue();
    EXPECT_EQ(p->GetValueWrapper()->GetUShort(), 42);
    p->AddRangeValues(100, 200);
    p->SetDefaultValue(300.0);
    p->ApplyDefaultValue();
    EXPECT_EQ(p->GetValueWrapper()->GetUShort(), 42);
}

TEST_F(NumericParameter, CheckValueOfFloatingClasses) {
    auto* f = Declare<CFloatParameter>(1);
    auto* d = Declare<CDoubleParameter>(2);
    std::wstring text;
    f->GetValueWrapper()->SetFloat(std::numeric_limits<float>::infinity());
    EXPECT_FALSE(f->CheckValue(text));
    EXPECT_FALSE(text.empty());
    d->GetValueWrapper()->SetDouble(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(d->CheckValue(text)) << "a double checks infinities only against its ranges";
    d->GetValueWrapper()->SetDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(d->CheckValue(text));
    d->GetValueWrapper()->SetDouble(5.0);
    d->AddRangeValues(0, 1);
    EXPECT_FALSE(d->CheckValue(text));
    EXPECT_FALSE(d->IsValueInRange());
}

TEST_F(NumericParameter, ConversionObjectReplacesLinearScaling) {
    struct CTimesTen : INumericConversion {
        DOUBLE DisplayFromRaw(DOUBLE raw) const override { return raw * 10; }
        DOUBLE RawFromDisplay(DOUBLE display) const override { return display / 10; }
    };
    auto* p = Declare<CDoubleParameter>(1);
    p->SetFactor(2.0);
    p->SetConversion(new CTimesTen);
    p->GetValueWrapper()->SetDouble(1.5);
    EXPECT_EQ(p->GetEngineeringValue(), L"15.00");
    ASSERT_TRUE(Enter(p, L"40"));
    EXPECT_EQ(p->GetValueWrapper()->GetDouble(), 4.0);
}

} // namespace
