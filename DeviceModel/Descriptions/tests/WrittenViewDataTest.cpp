#include "DeviceModel/Descriptions/WrittenViewData.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Descriptions/ViewBuilder.h"
#include "DeviceModel/Descriptions/tests/DescriptionDoubles.h"
#include "DeviceModel/Descriptions/tests/DescriptionFixture.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StringParameter.h"
#include "common/Translator.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"

namespace {

// What the document makes of the parts: loaded below a ViewData element, the flag set, saved,
// loaded again, translated and saved.
std::wstring ThroughTheDocument(const std::vector<std::wstring>& parts, bool preEdit) {
    std::wstring text = L"<ViewData preEditActionFlag='0'>";
    for (const std::wstring& part : parts)
        text += part;
    text += L"</ViewData>";
    CComPtr<IXMLDOMDocument2> assembled =
        GetXMLLoader().LoadFromString(text, false, GetNullNamespaceManager());
    CXMLUtilities::SetAttributeValue(assembled, L"//ViewData", L"preEditActionFlag", preEdit ? L"1" : L"0");
    CComPtr<IXMLDOMDocument2> saved =
        GetXMLLoader().LoadFromString(descxml::Xml(assembled), false, GetNullNamespaceManager());
    CTranslator().TranslateAttributeValues(saved);
    return descxml::Xml(saved);
}

} // namespace

class WrittenViewDataTest : public DescriptionFixture {
protected:
    WrittenViewDataTest() {
        auto* number = Declare<CFloatParameter>(offline, 1);
        number->SetEditFormat(L"%.3f");
        number->AddRangeValues(-10.0, 250.0);
        number->SetLabel(L"p1_Label");
        number->SetHelp(L"p1_Help");
        texts.AddText(L"p1_Label", L"Pressure <PV> & \"more\" 'quoted'");
        texts.AddText(L"p1_Help", L"line one\r\nline\ttwo");
        auto* enumeration = Declare<CEnum8Parameter>(offline, 2);
        for (ULONG value = 0; value < 4; ++value)
            enumeration->AddPossibleValue(value, L"e_" + std::to_wstring(value), L"");
        auto* bits = Declare<CBitEnum8Parameter>(offline, 3);
        for (ULONG bit = 1; bit < 16; bit <<= 1)
            bits->AddPossibleValue(bit, L"b_" + std::to_wstring(bit), L"help > " + std::to_wstring(bit));
        Declare<CStringAsciiParameter>(offline, 4, 8);
        operations.Add(20000, L"zero_trim")->SetLabel(L"Zero & trim");
    }

    std::wstring Part(LONG id) { return descriptions.GetParameterDescription(id, true); }

    CMethodOperations operations;
    CParameterDescriptionBuilder descriptions{&offline};
    CViewBuilder builder{&descriptions, &operations, &offline};
};

TEST_F(WrittenViewDataTest, WritesWhatTheDocumentWritesForDescriptionsOfEveryKind) {
    const std::vector<std::vector<std::wstring>> cases = {
        {},
        {Part(1)},
        {Part(2), Part(3)},
        {Part(4), Part(99), L"", builder.GetMethodDescription(L"zero_trim"), Part(1)},
        {L"<ControlData a=\"&amp;&lt;&gt;&quot;&#9;&#10;&#13;'\"><Choice x=\"1\"/><Choice/></ControlData>"},
    };
    for (const auto& parts : cases) {
        for (const bool preEdit : {false, true}) {
            const std::optional<std::wstring> written = writtenxml::ViewData(parts, preEdit);
            ASSERT_TRUE(written.has_value()) << (parts.empty() ? L"" : parts.front());
            EXPECT_EQ(ThroughTheDocument(parts, preEdit), *written);
        }
    }
}

TEST_F(WrittenViewDataTest, LeavesToTheDocumentWhatItWouldWriteOtherwise) {
    for (const wchar_t* part : {
             L"<ControlData tag='1'/>",              // quotes the document changes
             L"<ControlData></ControlData>",         // an empty element written in two tags
             L"<ControlData>text</ControlData>",     // text
             L"<ControlData  tag=\"1\"/>",           // spacing
             L"<ControlData label=\"{KEY}\"/>",      // a value the translation may replace
             L"<ControlData a=\"&#65;\"/>",          // a reference the document does not write
             L"<ControlData a=\"x>y\"/>",            // a character the document escapes
             L"<f:ControlData xmlns:f=\"u\"/>",      // namespaces
             L"<ControlData/><ControlData/>",        // two elements
             L"<ViewData/>",                         // a second ViewData for the flag
             L"<ControlData><Choice></ControlData>", // unbalanced
         }) {
        EXPECT_FALSE(writtenxml::IsWrittenElement(part)) << part;
        EXPECT_FALSE(writtenxml::ViewData({part}, false).has_value()) << part;
    }
}

TEST_F(WrittenViewDataTest, RepeatedListsDescribeTheCurrentValuesAndMatchTheDocument) {
    const std::wstring list = L"<ListOfControls id=\"0\"><Control tag=\"1\"/><Control tag=\"zero_trim\"/>"
                              L"<Control tag=\"2\"/></ListOfControls>";
    const std::vector<std::wstring> parts = {Part(1), builder.GetMethodDescription(L"zero_trim"), Part(2)};
    EXPECT_EQ(ThroughTheDocument(parts, false), builder.GetViewData(list));
    offline.GetPrimitiveParameter(1)->GetValueWrapper()->SetFloat(42.5f);
    offline.GetPrimitiveParameter(2)->SetLabel(L"{p1_Help}");
    const std::vector<std::wstring> changed = {Part(1), builder.GetMethodDescription(L"zero_trim"), Part(2)};
    ASSERT_NE(parts, changed);
    EXPECT_EQ(ThroughTheDocument(changed, false), builder.GetViewData(list));
    EXPECT_EQ(L"<ViewData preEditActionFlag='0' />", builder.GetViewData(L"<ListOfControls><Control"));
}
