#include "DeviceModel/Descriptions/LayoutBuilder.h"

#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/DateParameter.h"
#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "DeviceModel/Descriptions/tests/DescriptionFixture.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/StringParameter.h"
#include "common/BaseException.h"

#include <functional>

using LayoutBuilderTest = DescriptionFixture;

namespace {

const char kLayoutFile[] =
    "<Layouts>"
    "<UILayoutDescription progId='A' label='{TITLE}'><ApplicationArea/></UILayoutDescription>"
    "<Group><UILayoutDescription progId=\"it's\"/></Group>"
    "<UILayoutDescription progId='B'/>"
    "<UILayoutDescription fallback='1'/>"
    "</Layouts>";

struct ControlCase {
    const char* name;
    std::function<CParameterBase*(CVirtualMemory&)> declare;
    const wchar_t* control; // the control element as written, or empty for none
};

template <class P, class... Args> P* Make(CVirtualMemory& store, Args&&... args) {
    auto* parameter = new P(&store, 7, L"p7", std::forward<Args>(args)...);
    store.Add(parameter, 7);
    return parameter;
}

const ControlCase kControls[] = {
    {"integer", [](auto& s) { return Make<CInt16Parameter>(s); },
     L"<FdtNumericControl controlId=\"3\" label=\"Edit\" tag=\"7\"/>"},
    {"double", [](auto& s) { return Make<CDoubleParameter>(s); },
     L"<FdtNumericControl controlId=\"3\" label=\"Edit\" tag=\"7\"/>"},
    {"enumeration", [](auto& s) { return Make<CEnum8Parameter>(s); },
     L"<FdtComboBoxControl controlId=\"3\" label=\"Edit\" "
     L"tag=\"7\"><ChoiceCollection/></FdtComboBoxControl>"},
    {"index", [](auto& s) { return Make<CIndex8Parameter>(s, 46000); },
     L"<FdtComboBoxControl controlId=\"3\" label=\"Edit\" "
     L"tag=\"7\"><ChoiceCollection/></FdtComboBoxControl>"},
    {"bit enumeration",
     [](auto& s) {
         auto* p = Make<CBitEnum8Parameter>(s);
         p->AddPossibleValue(1u, L"bit1", L"bit1_help");
         p->AddPossibleValue(4u, L"bit4", L"");
         return p;
     },
     L"<FdtBitEnumeratedControl controlId=\"3\" label=\"Edit\" tag=\"7\"><BitEnumeratorList>"
     L"<BitEnumerator label=\"Fault\" value=\"1\" tooltip=\"A fault\" status=\"ok\"/>"
     L"<BitEnumerator label=\"##bit4\" value=\"4\" tooltip=\"\" status=\"ok\"/></BitEnumeratorList>"
     L"</FdtBitEnumeratedControl>"},
    {"packed ascii", [](auto& s) { return Make<CStringPackedAsciiParameter>(s, 8); },
     L"<FdtPackedAsciiControl controlId=\"3\" label=\"Edit\" tag=\"7\"/>"},
    {"ascii", [](auto& s) { return Make<CStringAsciiParameter>(s, 32); },
     L"<FdtTextControl controlId=\"3\" label=\"Edit\" tag=\"7\"/>"},
    {"date", [](auto& s) { return Make<CDateParameter>(s); },
     L"<FdtDatePickerControl controlId=\"3\" label=\"Edit\" tag=\"7\"/>"},
    {"bit string", [](auto& s) { return Make<CStringBitStringParameter>(s, 2); }, L""},
    {"octet string", [](auto& s) { return Make<COctetStringParameter>(s, 4); }, L""},
    {"record", [](auto& s) { return Make<CStandardCollectionParameter>(s); }, L""},
};

} // namespace

TEST_F(LayoutBuilderTest, ParameterControlByDataType) {
    texts.AddText(L"bit1", L"Fault");
    texts.AddText(L"bit1_help", L"A fault");
    for (const ControlCase& c : kControls) {
        CVirtualMemory store(nullptr, &services, L"Store", false);
        CParameterBase* parameter = c.declare(store);
        CComPtr<IXMLDOMDocument2> page = xmltest::Parse(L"<MethodPage><UILayoutDescription/></MethodPage>");
        CUILayoutDescriptionWriter writer(page);
        CComPtr<IXMLDOMElement> view = writer.AddGenericView(1, 0, false, 0);
        CLayoutBuilder().BuildParameterControl(L"Edit", parameter, writer, 3);
        const std::wstring xml = xmltest::Xml(view);
        const std::wstring empty = L"<GenericView layoutManager=\"SingleColumnLayout\" viewId=\"1\"/>";
        const std::wstring expected =
            *c.control ? L"<GenericView layoutManager=\"SingleColumnLayout\" viewId=\"1\">" +
                             std::wstring(c.control) + L"</GenericView>"
                       : empty;
        EXPECT_EQ(expected, xml) << c.name;
    }
}

TEST_F(LayoutBuilderTest, EmptyLabelTakesTheParameterLabelText) {
    auto* p = Declare<CUInt8Parameter>(offline, 7);
    p->SetLabel(L"p7_Label");
    texts.AddText(L"p7_Label", L"Damping");
    CComPtr<IXMLDOMDocument2> page = xmltest::Parse(L"<UILayoutDescription/>");
    CUILayoutDescriptionWriter writer(page);
    writer.AddGenericView(1, 0, false, 0);
    CLayoutBuilder().BuildParameterControl(L"", p, writer, 3);
    EXPECT_EQ(L"Damping", Attribute(xmltest::Xml(page), L"//FdtNumericControl/@label"));
}

TEST_F(LayoutBuilderTest, SelectsByProgIdThenTheElementWithoutOne) {
    xmltest::CTempFolder folder;
    const std::wstring path = folder.Write("layout.xml", kLayoutFile);
    texts.AddText(L"TITLE", L"Device");
    CLayoutBuilder builder;
    builder.Initialize(path);
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"A", L"A"},
        {L"B", L"B"},
        {L"it's", L"it's"},
        {L"C", L"<none>"},
        {L"a", L"<none>"},
        {L"x' or '1'='1", L"<none>"},
        {L"both ' and \"", L"<none>"},
    };
    for (const auto& [progId, answered] : cases) {
        const std::wstring xml = builder.GetLayoutDescription(progId);
        EXPECT_EQ(answered, Attribute(xml, L"/UILayoutDescription/@progId")) << progId << "\n" << xml;
        if (std::wstring(answered) == L"<none>") {
            EXPECT_EQ(L"1", Attribute(xml, L"/UILayoutDescription/@fallback")) << progId;
        }
    }
    EXPECT_EQ(L"Device", Attribute(builder.GetLayoutDescription(L"A"), L"/UILayoutDescription/@label"));
    // The document in memory keeps the key.
    EXPECT_EQ(L"Device", Attribute(builder.GetLayoutDescription(L"A"), L"/UILayoutDescription/@label"));
}

TEST_F(LayoutBuilderTest, WithoutAFallbackAnUnknownProgIdGetsTheEmptyElement) {
    xmltest::CTempFolder folder;
    CLayoutBuilder builder;
    builder.Initialize(folder.Write("layout.xml", "<Layouts><UILayoutDescription progId='A'/></Layouts>"));
    EXPECT_EQ(L"<UILayoutDescription />", builder.GetLayoutDescription(L"B"));
    EXPECT_EQ(L"<UILayoutDescription />", CLayoutBuilder().GetLayoutDescription(L"A"));
    EXPECT_THROW(builder.Initialize(folder.Path() + L"/missing.xml"), CBaseException);
}
