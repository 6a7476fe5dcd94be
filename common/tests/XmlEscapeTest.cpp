#include "common/XmlEscape.h"

#include "common/XMLUtilities.h"
#include "common/tests/XMLTestSupport.h"

#include <gtest/gtest.h>

using namespace xmltest;

namespace {

const wchar_t kItems[] = L"<Items><Item name=\"it's\"/><Item name='say \"hi\"'/><Item name='its'/>"
                         L"<Item name='plain'/></Items>";

// How many elements the query selects.
long Count(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNodeList> list;
    if (context->selectNodes(CComBSTR(query), &list) != S_OK || !list)
        return 0;
    long length = 0;
    list->get_length(&length);
    return length;
}

} // namespace

TEST(XmlEscape, QuotedLiteralSelectsExactlyItsElement) {
    CComPtr<IXMLDOMDocument2> document = Parse(kItems);
    ASSERT_TRUE(document);
    for (const wchar_t* name : {L"it's", L"say \"hi\"", L"plain"}) {
        std::optional<std::wstring> literal = QuoteXPathLiteral(name);
        ASSERT_TRUE(literal) << name;
        const std::wstring query = L"//Item[@name=" + *literal + L"]";
        EXPECT_EQ(Count(document, query), 1) << name;
        EXPECT_EQ(CXMLUtilities::GetAttributeValue(document, query, L"name", false), name);
    }
    // Neither a quote nor a closing bracket can break out of the literal.
    EXPECT_EQ(Count(document, L"//Item[@name=" + *QuoteXPathLiteral(L"x' or '1'='1") + L"]"), 0);
}

TEST(XmlEscape, BothQuoteKindsGiveNoLiteral) {
    EXPECT_FALSE(QuoteXPathLiteral(L"it's \"both\""));
    EXPECT_EQ(QuoteXPathLiteral(L""), L"''");
}

TEST(XmlEscape, EscapedTextLoadsBackUnchanged) {
    const std::wstring values[] = {
        L"a & b < c > d",
        L"single ' and double \" quotes",
        L"tab\there\nline\r\nbreaks",
        L"delete \x7F",
        L"&amp; stays text",
        L"",
        L"umlaut \u00E4 and \u20AC",
    };
    for (const std::wstring& value : values) {
        for (const wchar_t* quote : {L"'", L"\""}) {
            const std::wstring text = L"<E a=" + std::wstring(quote) + EscapeXmlText(value) + quote + L">" +
                                      EscapeXmlText(value) + L"</E>";
            CComPtr<IXMLDOMDocument2> document = Parse(text);
            ASSERT_TRUE(document) << text;
            EXPECT_EQ(CXMLUtilities::GetAttributeValue(document, L"/E", L"a", false), value);
            EXPECT_EQ(CXMLUtilities::GetNodeValue(document, L"/E/text()", false), value);
        }
    }
}

TEST(XmlEscape, CharactersXmlCannotHoldBecomeReplacementsAndTheTextStillLoads) {
    const std::wstring value = std::wstring(L"a\x01") + L"b\x1F\x0B";
    CComPtr<IXMLDOMDocument2> document = Parse(L"<E a='" + EscapeXmlText(value) + L"'/>");
    ASSERT_TRUE(document);
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(document, L"/E", L"a", false), L"a\uFFFDb\uFFFD\uFFFD");
}
