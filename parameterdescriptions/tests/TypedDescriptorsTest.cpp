#include "DescriptionFixture.h"
#include "parameterdescriptions/bitenumparameterdescriptor.h"
#include "parameterdescriptions/dateortimeparameterdescriptor.h"
#include "parameterdescriptions/enumparameterdescriptor.h"
#include "parameterdescriptions/ffvaluearrayparameterdescriptor.h"
#include "parameterdescriptions/numericparameterdescriptor.h"
#include "parameterdescriptions/stringparameterdescriptor.h"

#include <stdexcept>

namespace descriptiontest {
namespace {

using Typed = DescriptionTest;

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST_F(Typed, NumbersKeepTheirRangeAsText) {
    Describe(9, 0, ControlData(L"valueType='EFloat' min='0' max='128'"));
    auto* damping = Request<CNumericParameterDescriptor>(9);
    ASSERT_TRUE(damping);
    EXPECT_EQ(L"0", damping->GetMin());
    EXPECT_EQ(L"128", damping->GetMax());

    const std::pair<std::wstring, int> sizes[] = {
        {L"EUInt8", 1},  {L"EInt8", 1},  {L"EUInt16", 2}, {L"EInt16", 2},  {L"EUInt24", 3},  {L"EInt24", 3},
        {L"EUInt32", 4}, {L"EInt32", 4}, {L"EFloat", 4},  {L"EDouble", 8}, {L"EIndex8", -1}, {L"", -1},
    };
    LONG id = 100;
    for (const auto& [valueType, size] : sizes) {
        Describe(++id, 0, ControlData(L"valueType='" + valueType + L"'"));
        auto* number = Request<CNumericParameterDescriptor>(id);
        ASSERT_TRUE(number);
        EXPECT_EQ(size, number->GetByteSize()) << Narrow(valueType);
        EXPECT_EQ(L"", number->GetMin());
    }
}

TEST_F(Typed, StringsTellPackedAsciiAndTheirLength) {
    const std::tuple<std::wstring, bool, LONG> cases[] = {
        {L"valueType='EPackedAscii' stringLength='12'", true, 12},
        {L"valueType='EAscii' stringLength='16'", false, 16},
        {L"valueType='EAscii'", false, -1},
        {L"valueType='EAscii' stringLength='x'", false, -1},
        {L"valueType='EAscii' stringLength='-16'", false, -1},
    };
    LONG id = 0;
    for (const auto& [attributes, packed, length] : cases) {
        Describe(++id, 1, ControlData(attributes));
        auto* text = Request<CStringParameterDescriptor>(id);
        ASSERT_TRUE(text);
        EXPECT_EQ(packed, text->IsPackedAscii()) << Narrow(attributes);
        EXPECT_EQ(length, text->GetStringLength()) << Narrow(attributes);
    }
}

TEST_F(Typed, EnumerationChoicesEndAtATagThatIsNoNumber) {
    Describe(
        5, 2,
        ControlData(L"valueType='EEnum8' value='2'",
                    L"<ChoiceCollection><Choice caption='bar' tooltip='Bar' tag='0'/>"
                    L"<Choice caption='mbar' tag='2'/><Choice caption='old' tag='2'/>"
                    L"<Choice caption='bad' tag='-1'/><Choice caption='psi' tag='6'/></ChoiceCollection>"));
    auto* units = Request<CEnumParameterDescriptor>(5);
    ASSERT_TRUE(units);
    ASSERT_EQ(3u, units->GetChoiceCount());
    EXPECT_EQ(L"old", units->GetChoices()[2].text);
    EXPECT_EQ(1u, units->GetSelectedIndex());
    EXPECT_EQ(L"old", units->GetCaption(2));
    EXPECT_EQ(L"Bar", units->GetChoiceToolTip(0));
    EXPECT_EQ(L"", units->GetCaption(6));
    EXPECT_EQ(2u, units->GetCaptions().size());

    // A refresh replaces the choices; the value that is no number fails the selection only.
    Describe(5, 2,
             ControlData(L"valueType='EEnum8' value='x'",
                         L"<ChoiceCollection><Choice caption='kPa' tag='12'/></ChoiceCollection>"));
    ASSERT_EQ(units, Request<CEnumParameterDescriptor>(5));
    ASSERT_EQ(1u, units->GetChoiceCount());
    EXPECT_EQ(12u, units->GetChoices()[0].tag);
    EXPECT_THROW(units->GetSelectedIndex(), std::exception);
}

TEST_F(Typed, BitEnumerationsStopAtABitValueThatIsNoNumber) {
    const std::wstring two = L"<BitEnumerator label='Fault' tooltip='Device fault' value='1'/>"
                             L"<BitEnumerator label='Saturated' value='128'/>";
    Describe(15, 3,
             ControlData(L"valueType='EBitEnum8'", L"<BitEnumeratorList>" + two + L"</BitEnumeratorList>"));
    auto* alarms = Request<CBitEnumParameterDescriptor>(15);
    ASSERT_TRUE(alarms);
    ASSERT_EQ(2u, alarms->GetBitEnumeratorCount());
    EXPECT_EQ(128u, alarms->GetBitEnumerators()[1].tag);
    EXPECT_EQ(L"Device fault", alarms->GetBitToolTip(1));
    EXPECT_EQ(L"Saturated", alarms->GetBitLabel(128));
    EXPECT_EQ(L"", alarms->GetBitLabel(2));

    Describe(15, 3,
             ControlData(L"valueType='EBitEnum8'",
                         L"<BitEnumeratorList><BitEnumerator label='Fault' value='1'/>"
                         L"<BitEnumerator label='Empty' value=''/></BitEnumeratorList>"));
    try {
        factory->GetParameterDescription(1, 15);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Input is empty", e.what());
    }
    EXPECT_EQ(1u, alarms->GetBitEnumeratorCount());
}

TEST_F(Typed, DatesAndTimesAreReadByTheirValueTypesFormat) {
    struct Case {
        std::wstring valueType, value;
        DateTimeParts parts;
    };
    const auto parts = [](auto change) {
        DateTimeParts p;
        change(p);
        return p;
    };
    const Case cases[] = {
        {L"EDate", L"2024-02-30", parts([](DateTimeParts& p) { p.year = 2024, p.month = 2, p.day = 30; })},
        {L"EDate", L"2024-5", DateTimeParts{}},
        {L"ETime", L"12-30", parts([](DateTimeParts& p) { p.firstNumber = 12, p.secondNumber = 30; })},
        {L"EFFDuration", L" -3- 7", parts([](DateTimeParts& p) { p.firstNumber = -3, p.secondNumber = 7; })},
        {L"EFFTimeValue", L"123456789012", parts([](DateTimeParts& p) { p.ffTimeValue = 123456789012; })},
        {L"EFFTimeValue", L"abc", DateTimeParts{}},
        {L"EFFDateAndTime", L"2009-06-15 13:45:07.250 1 0", parts([](DateTimeParts& p) {
             p.year = 2009, p.month = 6, p.day = 15, p.hour = 13, p.minute = 45, p.second = 7;
             p.firstNumber = 250, p.firstDigit = 1, p.secondDigit = 0;
         })},
        {L"EFFDateAndTime", L"2009-06-15 13:45:07.250 1", DateTimeParts{}},
    };
    LONG id = 0;
    for (const Case& c : cases) {
        Describe(++id, 6, ControlData(L"valueType='" + c.valueType + L"' value='" + c.value + L"'"));
        auto* date = Request<CDateOrTimeParameterDescriptor>(id);
        ASSERT_TRUE(date);
        const DateTimeParts& got = date->GetParts();
        const std::string label = Narrow(c.valueType + L" " + c.value);
        EXPECT_EQ(std::make_tuple(got.year, got.month, got.day, got.hour, got.minute, got.second),
                  std::make_tuple(c.parts.year, c.parts.month, c.parts.day, c.parts.hour, c.parts.minute,
                                  c.parts.second))
            << label;
        EXPECT_EQ(std::make_tuple(got.firstNumber, got.secondNumber, got.ffTimeValue, got.firstDigit,
                                  got.secondDigit),
                  std::make_tuple(c.parts.firstNumber, c.parts.secondNumber, c.parts.ffTimeValue,
                                  c.parts.firstDigit, c.parts.secondDigit))
            << label;
    }
    EXPECT_TRUE(dynamic_cast<CFFDateTimeParameterDescriptor*>(factory->GetParameterDescription(1, 7)));
    EXPECT_TRUE(dynamic_cast<CDateParameterDescriptor*>(factory->GetParameterDescription(1, 1)));

    Describe(50, 6, ControlData(L"valueType='ECustomDate' value='2024-01-01'"));
    EXPECT_EQ(nullptr, factory->GetParameterDescription(1, 50));
}

class FFArray : public DescriptionTest {
protected:
    // The array written in the online data set; the writes go there whatever a refresh read.
    CFFValueArrayParameterDescriptor* Array(int elements) {
        std::wstring content = L"<FFValueArray elementType='EUInt16' valueType='EFFValueArray'>";
        for (int i = 0; i < elements; ++i)
            content += L"<ArrayElement index='" + std::to_wstring(i) + L"' value='0000' description='e'/>";
        Describe(200 + elements, 7, ControlData(L"valueType='EFFValueArray'", content + L"</FFValueArray>"));
        CFFValueArrayParameterDescriptor* array =
            Request<CFFValueArrayParameterDescriptor>(200 + elements, 2);
        factory->GetParameterDescription(1, 200 + elements);
        return array;
    }
    std::vector<std::wstring> Writes() const {
        std::vector<std::wstring> texts;
        for (const uitest::ScriptedCall& call : dtm->CallsTo(L"SetEngineeringValue"))
            texts.push_back(call.Text());
        return texts;
    }
};

TEST_F(FFArray, WritesElementsAsOneText) {
    CFFValueArrayParameterDescriptor* four = Array(4);
    ASSERT_TRUE(four);
    EXPECT_EQ(L"EUInt16", four->GetElementType());
    ASSERT_EQ(4u, four->GetElementCount());
    EXPECT_EQ(L"3", four->GetElements()[3].index);

    EXPECT_TRUE(four->SetElementFromHex(3, L"0A1B"));
    const BYTE first[] = {0x01, 0xAB}, second[] = {0x00, 0x10};
    EXPECT_TRUE(four->SetElements({2, 1}, {first, second}, 2));
    EXPECT_TRUE(four->SetElements({}, {}, 2));
    EXPECT_TRUE(Array(2)->SetAllElementsFromHex(L"00010002"));
    EXPECT_TRUE(four->SetAllElements(second, 1));
    EXPECT_EQ((std::vector<std::wstring>{
                  L"SetEngineeringValue 2 204 1;3:0A1B;", L"SetEngineeringValue 2 204 2;2:01AB;1:0010;",
                  L"SetEngineeringValue 2 204 0;", L"SetEngineeringValue 2 202 2;0:0001;1:0002;",
                  L"SetEngineeringValue 2 204 4;0:00;1:00;2:00;3:00;"}),
              Writes());
}

TEST_F(FFArray, RefusedWritesSendNothing) {
    CFFValueArrayParameterDescriptor* four = Array(4);
    ASSERT_TRUE(four);
    const BYTE bytes[] = {1, 2};
    EXPECT_FALSE(four->SetElementFromHex(3, L"0A1"));
    EXPECT_FALSE(four->SetElementFromHex(3, L"0A1BC"));
    EXPECT_FALSE(four->SetElementFromHex(3, L"0G1B"));
    EXPECT_FALSE(four->SetElementFromHex(9, L"0A1B"));
    EXPECT_FALSE(four->SetElement(-1, bytes, 2));
    EXPECT_FALSE(four->SetElements({0, 1}, {bytes}, 2));
    EXPECT_FALSE(four->SetElements({0, 4}, {bytes, bytes}, 2));
    EXPECT_FALSE(four->SetAllElementsFromHex(L"0001"));
    EXPECT_FALSE(Array(0)->SetAllElementsFromHex(L""));
    EXPECT_TRUE(Writes().empty());

    dtm->SetWriteAnswer(204, L"Refused");
    EXPECT_FALSE(four->SetElement(0, bytes, 2));
    dtm->SetFailing(L"SetEngineeringValue");
    EXPECT_THROW(four->SetElement(0, bytes, 2), _com_error);
}

} // namespace
} // namespace descriptiontest
