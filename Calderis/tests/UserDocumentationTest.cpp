#include "Calderis/userdocumentation.h"
#include "platform/com/Apartment.h"
#include "userinterface/globalutilities.h"

#include <gtest/gtest.h>

namespace {

class UserDocumentation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(UserDocumentation, TheTemplateUntilSet) {
    EXPECT_EQ(CUserDocumentation().GetXML(),
              L"<UserDocumentation functionId='0'><DocumentationData/></UserDocumentation>");
}

TEST_F(UserDocumentation, TheTextIsEscapedAndTheIdDecimal) {
    const struct {
        LONG functionId;
        const wchar_t* text;
        const wchar_t* id;
    } cases[] = {{5, L"a<b", L"5"}, {-12, L"x & 'y'", L"-12"}, {0, L"", L"0"}};
    for (const auto& c : cases) {
        CUserDocumentation documentation;
        documentation.SetDocumentation(c.functionId, c.text);
        const std::wstring xml = documentation.GetXML();
        // Set, even to the template's own values, it is the parser's writing.
        EXPECT_NE(xml, CUserDocumentation().GetXML()) << c.text;
        EXPECT_EQ(xml.find(L"a<b"), std::wstring::npos);
        CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(xml);
        ASSERT_TRUE(document) << xml;
        EXPECT_EQ(CGlobalUtilities::GetNodeValue(document, L"/UserDocumentation/@functionId", L""), c.id);
        EXPECT_EQ(
            CGlobalUtilities::GetNodeValue(document, L"/UserDocumentation/DocumentationData/text()", L""),
            c.text);
    }
}

} // namespace
