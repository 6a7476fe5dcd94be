#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"

#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/BrandingManager.h"
#include "DeviceModel/DateParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/Descriptions/tests/DescriptionFixture.h"
#include "platform/com/ComUtil.h"

#include <functional>
#include <limits>
#include <stdexcept>

namespace {

const wchar_t kNone[] = L"<none>";
// Queries follow the DOM's default selection language, whose positions count from 0.

// A value type without a class of its own in the model.
class CBooleanParameter : public CUInt8Parameter {
public:
    CBooleanParameter(CVirtualMemory* store, LONG id, const std::wstring& name)
        : CUInt8Parameter(store, id, name) {
        SetDataType(110);
    }
};

class CFailingParameter : public CUInt8Parameter {
public:
    using CUInt8Parameter::CUInt8Parameter;
    std::wstring GetEngineeringValue() const override { throw std::runtime_error("value unreadable"); }
};

// A value text chosen by the test, to reach every character class of the writing.
class CTextValueParameter : public CUInt8Parameter {
public:
    CTextValueParameter(CVirtualMemory* store, LONG id, const std::wstring& name, std::wstring value)
        : CUInt8Parameter(store, id, name), m_value(std::move(value)) {}
    std::wstring GetEngineeringValue() const override { return m_value; }

private:
    std::wstring m_value;
};

// Any subclass is described through the DOM, which the text written without it must equal.
class CDomDescriptionBuilder : public CParameterDescriptionBuilder {
public:
    using CParameterDescriptionBuilder::CParameterDescriptionBuilder;
};

// The parameter under id 7 of the store.
template <class P, class... Args> P* Make(CVirtualMemory& store, Args&&... args) {
    auto* parameter = new P(&store, 7, L"p7", std::forward<Args>(args)...);
    store.Add(parameter, 7);
    return parameter;
}

using Checks = std::vector<std::pair<std::wstring, std::wstring>>;

struct DescriptionCase {
    const char* name;
    // Declares the parameter (id 7 unless said) in the given store.
    std::function<void(CVirtualMemory&)> declare;
    Checks checks; // query in the answer -> text, kNone for nothing selected
    LONG parameterType;
};

} // namespace

class ParameterDescriptionBuilderTest : public DescriptionFixture {
protected:
    ParameterDescriptionBuilderTest() {
        texts.AddText(L"p7_Label", L"Pressure");
        texts.AddText(L"p7_Help", L"The pressure");
        texts.AddText(L"one", L"One");
        texts.AddText(L"two", L"Two");
        texts.AddText(L"bit1", L"Fault");
        texts.AddText(L"bit1_help", L"A fault");
        texts.AddText(L"image_key", L"/images/device.png");
    }

    std::wstring Describe(CVirtualMemory& store, LONG id, bool editable = true) {
        CParameterDescriptionBuilder builder(&store);
        return builder.GetParameterDescription(id, editable);
    }
};

namespace {

const DescriptionCase kCases[] = {
    {"integer with a float edit format gets a double validator",
     [](CVirtualMemory& s) {
         auto* p = Make<CUInt16Parameter>(s);
         p->SetEditFormat(L"%.1f");
         p->AddRangeValues(0, 100);
     },
     {{L"//Validator/@type", L"numericRange_double"},
      {L"//Validator/@min", L"0.0"},
      {L"//Validator/@max", L"100.0"},
      {L"//@editFormat", L"%.1f"},
      {L"//@valueType", L"EUInt16"}},
     0},
    {"integer with %d gets an integer validator",
     [](CVirtualMemory& s) { Make<CUInt16Parameter>(s)->SetEditFormat(L"%d"); },
     {{L"//Validator/@type", L"numericRange"}},
     0},
    {"integer without a format gets an integer validator and no editFormat",
     [](CVirtualMemory& s) { Make<CUInt8Parameter>(s); },
     {{L"//Validator/@type", L"numericRange"},
      {L"//@editFormat", kNone},
      {L"//@min", L"0"},
      {L"//@max", L"255"}},
     0},
    {"float always gets a double validator; the second format wins",
     [](CVirtualMemory& s) {
         auto* p = Make<CFloatParameter>(s);
         p->SetEditFormat(L"%d");
         p->SetDisplayFormat(L"%.3f");
     },
     {{L"//Validator/@type", L"numericRange_double"},
      {L"//@editFormat", L"%.3f"},
      {L"//@valueType", L"EFloat"}},
     0},
    {"float not a number",
     [](CVirtualMemory& s) {
         Make<CFloatParameter>(s)->GetValueWrapper()->SetFloat(std::numeric_limits<float>::quiet_NaN());
     },
     {{L"//@value", L"-/-"}},
     0},
    {"float positive infinity",
     [](CVirtualMemory& s) {
         Make<CFloatParameter>(s)->GetValueWrapper()->SetFloat(std::numeric_limits<float>::infinity());
     },
     {{L"//@value", L">>>"}},
     0},
    {"float negative infinity",
     [](CVirtualMemory& s) {
         Make<CFloatParameter>(s)->GetValueWrapper()->SetFloat(-std::numeric_limits<float>::infinity());
     },
     {{L"//@value", L"<<<"}},
     0},
    {"enumeration value not among its possible values",
     [](CVirtualMemory& s) {
         auto* p = Make<CEnum8Parameter>(s);
         p->AddPossibleValue(1u, L"one", L"");
         p->AddPossibleValue(2u, L"two", L"");
         p->GetValueWrapper()->SetUChar(9);
     },
     {{L"//@selectedIndex", L"0"},
      {L"//@value", L"9"},
      {L"//Choice[2]", kNone},
      {L"//Choice[1]/@caption", L"Two"},
      {L"//Choice[1]/@tag", L"2"}},
     2},
    {"enumeration value found at its position",
     [](CVirtualMemory& s) {
         auto* p = Make<CEnum8Parameter>(s);
         p->AddPossibleValue(1u, L"one", L"");
         p->AddPossibleValue(2u, L"two", L"");
         p->GetValueWrapper()->SetUChar(2);
     },
     {{L"//@selectedIndex", L"1"}},
     2},
    {"index over a HART index array",
     [](CVirtualMemory& s) {
         auto* array = new CHARTIndexArray(&s, 46000, L"array");
         s.Add(array, 46000);
         array->AddElement(3, 0, L"one", L"");
         array->AddElement(5, 0, L"two", L"");
         Make<CIndex8Parameter>(s, 46000)->GetValueWrapper()->SetUChar(200);
     },
     {{L"//@selectedIndex", L"200"},
      {L"//Choice[2]", kNone},
      {L"//Choice[1]/@caption", L"Two"},
      {L"//Choice[1]/@tag", L"5"},
      {L"//@valueType", L"EIndex8"}},
     2},
    {"index without an array",
     [](CVirtualMemory& s) { Make<CIndex8Parameter>(s, 46001)->GetValueWrapper()->SetUChar(3); },
     {{L"//@selectedIndex", L"3"}, {L"//ChoiceCollection", kNone}},
     2},
    {"bit status is the declared class, not the bit state",
     [](CVirtualMemory& s) {
         auto* p = Make<CBitEnum8Parameter>(s);
         p->AddPossibleValue(1, L"bit1", L"bit1_help");
         p->AddPossibleValue(2, L"bit2", L"");
         p->AddPossibleValue(4, L"bit4", L"");
         p->SetBitStatus(1, 1);
         p->SetBitStatus(2, 2);
     },
     {{L"//BitEnumerator[0]/@status", L"warning"},
      {L"//BitEnumerator[0]/@label", L"Fault"},
      {L"//BitEnumerator[0]/@tooltip", L"A fault"},
      {L"//BitEnumerator[1]/@status", L"error"},
      {L"//BitEnumerator[1]/@tooltip", L""},
      {L"//BitEnumerator[2]/@status", L"ok"},
      {L"//BitEnumerator[2]/@value", L"4"}},
     3},
    {"octet string length counts hexadecimal characters",
     [](CVirtualMemory& s) { Make<COctetStringParameter>(s, 4); },
     {{L"//@stringLength", L"8"}, {L"//@valueType", L"EOctetString"}},
     1},
    {"ascii length as declared",
     [](CVirtualMemory& s) { Make<CStringAsciiParameter>(s, 32); },
     {{L"//@stringLength", L"32"}},
     1},
    {"date",
     [](CVirtualMemory& s) {
         CValueWrapper* w = Make<CDateParameter>(s)->GetValueWrapper();
         w->SetYear(2024);
         w->SetMonth(3);
         w->SetDay(7);
     },
     {{L"//@value", L"2024-03-07"}, {L"//@valueType", L"EDate"}},
     6},
    {"image: tag and absolute path only",
     [](CVirtualMemory& s) { Make<CImageParameter>(s)->SetImagePath(L"image_key"); },
     {{L"//@tag", L"7"},
      {L"//@imagePath", L"/images/device.png"},
      {L"//@parameterID", kNone},
      {L"//@label", L""},
      {L"//@enabled", L"1"},
      {L"//@dynamic", L"0"}},
     4},
    {"record keeps the template",
     [](CVirtualMemory& s) { Make<CStandardCollectionParameter>(s); },
     {{L"//@tag", L""}, {L"//@parameterID", kNone}, {L"//@available", L"1"}},
     5},
    {"read-only handling disables",
     [](CVirtualMemory& s) { Make<CUInt8Parameter>(s)->SetHandling(0); },
     {{L"//@handling", L"ParameterHandlingRead"}, {L"//@enabled", L"0"}},
     0},
    {"unknown handling value",
     [](CVirtualMemory& s) { Make<CUInt8Parameter>(s)->SetHandling(7); },
     {{L"//@handling", L"ParameterHandlingNone"}, {L"//@enabled", L"1"}},
     0},
    {"boolean has no items of its own",
     [](CVirtualMemory& s) { Make<CBooleanParameter>(s); },
     {{L"//@valueType", L"EBoolean"}, {L"//@min", kNone}, {L"//Validator", kNone}},
     4},
    {"label and tooltip texts, invisible, no refreshing offline",
     [](CVirtualMemory& s) {
         auto* p = Make<CUInt8Parameter>(s);
         p->SetLabel(L"p7_Label");
         p->SetHelp(L"p7_Help");
         p->SetVisible(false);
         p->SetDynamic(true);
     },
     {{L"//@label", L"Pressure"},
      {L"//@tooltip", L"The pressure"},
      {L"//@visible", L"0"},
      {L"//@refreshing", kNone}},
     0},
};

} // namespace

TEST_F(ParameterDescriptionBuilderTest, DescribesEachDataTypeAsTheControlsReadIt) {
    for (const DescriptionCase& c : kCases) {
        CVirtualMemory store(nullptr, &services, L"OfflineParameters", false);
        c.declare(store);
        CParameterDescriptionBuilder builder(&store);
        LONG type = -1;
        const std::wstring xml = builder.GetParameterDescription(7, type);
        EXPECT_EQ(c.parameterType, type) << c.name;
        for (const auto& [query, expected] : c.checks)
            EXPECT_EQ(expected, Attribute(xml, query)) << c.name << ": " << query << "\n" << xml;
    }
}

TEST_F(ParameterDescriptionBuilderTest, KeepsTheTemplateOrderThenAppendsInStepOrder) {
    auto* p = Make<CUInt8Parameter>(online);
    p->SetHelp(L"p7_Help");
    p->SetDynamic(true);
    p->GetValueWrapper()->SetUChar(5);
    const std::wstring xml = Describe(online, 7);
    CComPtr<IXMLDOMDocument2> document = xmltest::Parse(xml);
    ASSERT_TRUE(document) << xml;
    CComPtr<IXMLDOMNode> root = xmltest::Select(document, L"/ControlData");
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    root->get_attributes(&attributes);
    long count = 0;
    attributes->get_length(&count);
    std::vector<std::wstring> names;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> attribute;
        attributes->get_item(i, &attribute);
        CComBSTR name;
        attribute->get_nodeName(&name);
        names.push_back(name.str());
    }
    const std::vector<std::wstring> expected = {
        L"tag",       L"name",    L"label",     L"value",       L"unit",    L"dynamic",
        L"available", L"enabled", L"modified",  L"parameterID", L"tooltip", L"refreshing",
        L"handling",  L"visible", L"valueType", L"min",         L"max"};
    EXPECT_EQ(expected, names);
    EXPECT_EQ(L"5", Attribute(xml, L"//@value"));
    EXPECT_EQ(L"p7", Attribute(xml, L"//@name"));
}

TEST_F(ParameterDescriptionBuilderTest, AvailabilityFollowsAgeAndValidityOnlineOnly) {
    struct Case {
        const char* name;
        bool onlineStore;
        LONGLONG age;
        bool valueValid;
        const wchar_t* available;
    } cases[] = {
        {"online, 11 s old", true, 11, true, L"0"},
        {"online, 10 s old", true, 10, true, L"1"},
        {"online, stamp in the future", true, -100, true, L"1"},
        {"online, value-valid flag clear", true, 0, false, L"0"},
        {"offline, years old", false, 100'000'000, true, L"1"},
        {"offline, value-valid flag clear", false, 0, false, L"1"},
    };
    for (const Case& c : cases) {
        CVirtualMemory store(nullptr, &services, L"Store", c.onlineStore);
        g_fakeNow = 1'700'000'000;
        auto* p = Declare<CUInt8Parameter>(store, 7);
        p->SetValueValid(c.valueValid);
        g_fakeNow = 1'700'000'000 + c.age;
        EXPECT_EQ(c.available, Attribute(Describe(store, 7), L"//@available")) << c.name;
    }
}

TEST_F(ParameterDescriptionBuilderTest, ValidityPeriodMovesTheLimit) {
    Declare<CUInt8Parameter>(online, 7)->SetDynamic(true);
    g_fakeNow += 25;
    CParameterDescriptionBuilder builder(&online);
    EXPECT_EQ(L"0", Attribute(builder.GetParameterDescription(7, true), L"//@available"));
    builder.SetValidityPeriod(30);
    const std::wstring xml = builder.GetParameterDescription(7, false);
    EXPECT_EQ(L"1", Attribute(xml, L"//@available"));
    EXPECT_EQ(L"0", Attribute(xml, L"//@enabled"));
    EXPECT_EQ(L"1", Attribute(xml, L"//@refreshing"));
}

TEST_F(ParameterDescriptionBuilderTest, ModifiedComparesWithTheWorkingCopy) {
    auto* p = Declare<CUInt8Parameter>(offline, 7);
    EXPECT_EQ(L"0", Attribute(Describe(offline, 7), L"//@modified"));
    offline.CreateWorkingCopy();
    EXPECT_EQ(L"0", Attribute(Describe(offline, 7), L"//@modified"));
    p->GetValueWrapper()->SetUChar(42);
    const std::wstring xml = Describe(offline, 7);
    EXPECT_EQ(L"1", Attribute(xml, L"//@modified"));
    EXPECT_EQ(L"42", Attribute(xml, L"//@value"));
}

TEST_F(ParameterDescriptionBuilderTest, FailuresAnswerTheEmptyElement) {
    CParameterDescriptionBuilder noStore(nullptr);
    LONG type = -1;
    EXPECT_EQ(L"<ControlData />", noStore.GetParameterDescription(7, true));
    noStore.GetParameterDescription(7, type);
    EXPECT_EQ(4, type);

    CParameterDescriptionBuilder builder(&offline);
    EXPECT_EQ(L"<ControlData />", builder.GetParameterDescription(99, type));
    EXPECT_EQ(5, type);

    const size_t before = log.Entries().size();
    Declare<CFailingParameter>(offline, 8);
    EXPECT_EQ(L"<ControlData />", builder.GetParameterDescription(8, true));
    const std::vector<LogEntry> entries = log.Entries();
    ASSERT_EQ(before + 1, entries.size());
    EXPECT_EQ(1, entries.back().level);
    EXPECT_NE(std::wstring::npos,
              entries.back().location.find(L"CParameterDescriptionBuilder::GetParameterDescription"))
        << entries.back().location;

    EXPECT_THROW(builder.BuildDescription(offline.GetParameter(8), nullptr), _com_error);
}

TEST_F(ParameterDescriptionBuilderTest, WritesWithoutTheDomWhatTheDomWrites) {
    texts.AddText(L"markup", L"a&b<c>d\"e'f&amp;");
    texts.AddText(L"spaces", L"tab\tline\ncr\r end \x01\x1F\x7F");
    texts.AddText(L"beyond", std::wstring(L"x") + wchar_t(0xD800) + L"y" + wchar_t(0xDFFF) +
                                 wchar_t(0x110000) + wchar_t(0x10FFFF) + wchar_t(0xFFFD) + L"\u00E9\u4E2D");
    texts.AddText(L"unit_bar", L"bar");
    const std::wstring nul = std::wstring(L"before") + L'\0' + L"after";
    struct Case {
        const char* name;
        std::function<void(CVirtualMemory&)> declare;
    } cases[] = {
        {"markup in name, label, tooltip and value",
         [](CVirtualMemory& s) {
             auto* p = new CTextValueParameter(&s, 7, L"n<&>\"'", L"<v & \"w\">");
             s.Add(p, 7);
             p->SetLabel(L"markup");
             p->SetHelp(L"markup");
             p->SetUnit(L"markup");
         }},
        {"white space and control characters",
         [](CVirtualMemory& s) { Make<CTextValueParameter>(s, L"\t\n\r\x02")->SetLabel(L"spaces"); }},
        {"characters beyond and inside Unicode",
         [](CVirtualMemory& s) {
             auto* p = Make<CTextValueParameter>(s, std::wstring(1, wchar_t(0xDBFF)));
             p->SetLabel(L"beyond");
             p->SetHelp(L"beyond");
         }},
        {"a null character ends a value", [&nul](CVirtualMemory& s) { Make<CTextValueParameter>(s, nul); }},
        {"empty and set unit, dynamic",
         [](CVirtualMemory& s) {
             Make<CFloatParameter>(s)->SetDynamic(true);
             auto* unit = new CFloatParameter(&s, 8, L"p8");
             s.Add(unit, 8);
             unit->SetUnit(L"unit_bar");
         }},
        {"choices and bits with markup",
         [](CVirtualMemory& s) {
             auto* e = Make<CEnum8Parameter>(s);
             e->AddPossibleValue(1u, L"markup", L"markup");
             e->AddPossibleValue(2u, L"spaces", L"");
             auto* b = new CBitEnum8Parameter(&s, 8, L"p8");
             s.Add(b, 8);
             b->AddPossibleValue(1, L"markup", L"spaces");
             b->AddPossibleValue(2, L"beyond", L"");
         }},
        {"out of range, read-only, invisible",
         [](CVirtualMemory& s) {
             auto* p = Make<CUInt16Parameter>(s);
             p->AddRangeValues(0, 10);
             p->GetValueWrapper()->SetUShort(500);
             p->SetHandling(0);
             p->SetVisible(false);
         }},
        {"image path with markup",
         [](CVirtualMemory& s) { Make<CImageParameter>(s)->SetImagePath(L"markup"); }},
        {"invalid value", [](CVirtualMemory& s) { Make<CUInt8Parameter>(s)->SetValueValid(false); }},
        {"modified against the working copy",
         [](CVirtualMemory& s) {
             Make<CUInt8Parameter>(s);
             s.CreateWorkingCopy();
             s.GetParameter(7)->GetValueWrapper()->SetUChar(3);
         }},
    };
    std::vector<std::pair<std::string, std::function<void(CVirtualMemory&)>>> all;
    for (const Case& c : cases)
        all.emplace_back(c.name, c.declare);
    for (const DescriptionCase& c : kCases)
        all.emplace_back(c.name, c.declare);
    for (const auto& [name, declare] : all) {
        for (const bool onlineStore : {false, true}) {
            for (const LONGLONG age : {0, 11}) {
                g_fakeNow = 1'700'000'000;
                CVirtualMemory store(nullptr, &services, L"Store", onlineStore);
                declare(store);
                g_fakeNow += age;
                CParameterDescriptionBuilder text(&store);
                CDomDescriptionBuilder dom(&store);
                for (const LONG id : {7, 8, 99}) {
                    for (const bool editable : {true, false}) {
                        const std::wstring written = text.GetParameterDescription(id, editable);
                        EXPECT_EQ(dom.GetParameterDescription(id, editable), written)
                            << name << (onlineStore ? ", online" : ", offline") << ", " << age
                            << " s old, id " << id << (editable ? "" : ", not editable");
                        if (id == 7) {
                            EXPECT_EQ(0u, written.rfind(L"<ControlData tag=", 0)) << name;
                        }
                    }
                }
            }
        }
    }
}

TEST(DataTypeNames, CodesWithoutANameAreUnknown) {
    const std::pair<LONG, const wchar_t*> cases[] = {
        {10, L"EUInt8"},           {17, L"EUInt64"},           {25, L"EInt64"},
        {92, L"ECustomDate"},      {104, L"EFFValueArray"},    {110, L"EBoolean"},
        {0, L"EUnknownValueType"}, {26, L"EUnknownValueType"}, {-1, L"EUnknownValueType"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(name, DataTypeToString(code)) << code;
}
