#include "platform/com/ErrorInfo.h"
#include "platform/xml/tests/XmlTestSupport.h"

using namespace xmltest;
using Names = std::vector<std::wstring>;

namespace {

// A default-namespace FDT-like document that also writes the fdt prefix.
const wchar_t* kFdt =
    L"<FDT xmlns='urn:fdt' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DtmDevice fdt:tag='T1' byteLength='4'>"
    L"<fdt:VersionInformation name='v1'/>"
    L"<fdt:DtmVariables><fdt:DtmVariable fdt:name='a'/><fdt:DtmVariable fdt:name='b'/></fdt:DtmVariables>"
    L"</DtmDevice></FDT>";

const wchar_t* kList = L"<root>"
                       L"<item id='1' kind='x'>one</item>"
                       L"<item id='2' kind=\"it's\">two</item>"
                       L"<group><item id='3'>three</item><name>g</name></group>"
                       L"<other id='4'/>"
                       L"</root>";

} // namespace

TEST(Query, UnprefixedNamesMatchAsWrittenWhateverTheDefaultNamespace) {
    auto doc = Load(kFdt);
    EXPECT_EQ(Select(doc, L"/FDT/DtmDevice"), Names{L"DtmDevice"});
    EXPECT_EQ(Select(doc, L"//DtmDevice/@byteLength"), Names{L"@byteLength=4"});
    // "VersionInformation" is written with its prefix, so the bare name does not match it.
    EXPECT_TRUE(Select(doc, L"//VersionInformation").empty());
}

TEST(Query, UndeclaredPrefixMatchesThePrefixWrittenInTheDocument) {
    auto doc = Load(kFdt);
    EXPECT_EQ(Select(doc, L"/FDT/DtmDevice/@fdt:tag"), Names{L"@fdt:tag=T1"});
    EXPECT_EQ(Select(doc, L"//fdt:VersionInformation/@name"), Names{L"@name=v1"});
    EXPECT_EQ(Select(doc, L".//fdt:DtmVariable").size(), 2u);
    EXPECT_TRUE(Select(doc, L"//x:VersionInformation").empty());
}

TEST(Query, DeclaredPrefixMatchesByNamespaceUri) {
    auto doc = Load(kFdt);
    ASSERT_EQ(doc->setProperty(CComBSTR(L"SelectionNamespaces"),
                               CComVariant(L"xmlns:f='x-schema:FDTDataTypesSchema.xml' xmlns:d=\"urn:fdt\"")),
              S_OK);
    EXPECT_EQ(Select(doc, L"//f:VersionInformation"), Names{L"fdt:VersionInformation"});
    EXPECT_EQ(Select(doc, L"/d:FDT/d:DtmDevice/@f:tag"), Names{L"@fdt:tag=T1"});
    EXPECT_EQ(Select(doc, L"//f:*").size(), 4u);
    // A declaration wins over the document's own prefix: fdt now names another URI.
    ASSERT_EQ(doc->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(L"xmlns:fdt='urn:other'")),
              S_OK);
    EXPECT_TRUE(Select(doc, L"//fdt:VersionInformation").empty());
}

TEST(Query, PathsPredicatesIndexesAndUnions) {
    auto doc = Load(kList);
    struct Case {
        const wchar_t* query;
        Names expected;
    } cases[] = {
        {L"/root/item", {L"item", L"item"}},
        {L"//item", {L"item", L"item", L"item"}},
        {L"/root/*", {L"item", L"item", L"group", L"other"}},
        {L"//item[0]", {L"item", L"item"}}, // the first item child of each parent
        {L"/root/item[1]/@id", {L"@id=2"}},
        {L"//item[@id='3']", {L"item"}},
        {L"//item[@kind=\"it's\"]/@id", {L"@id=2"}},
        {L"//item[@kind='x' and @id='1']/@id", {L"@id=1"}},
        {L"//item[@id='1' or @id='3']/@id", {L"@id=1", L"@id=3"}},
        {L"//item[not(@kind)]/@id", {L"@id=3"}},
        {L"//*[@id='4']", {L"other"}},
        {L"//group[name='g']/item/@id", {L"@id=3"}},
        {L"//item[.='two']/@id", {L"@id=2"}},
        {L"//group/item/../name", {L"name"}},
        {L"//other/@*", {L"@id=4"}},
        {L"//item[@id='2']/text()", {L"#text=two"}},
        {L"//other | //item[@id='1']", {L"item", L"other"}}, // document order
        {L"(//other|//group)/@id", {L"@id=4"}},
        {L"(//item)[2]/@id", {L"@id=3"}},
        {L"//item[@id='1'] | //item[@id='1']", {L"item"}},
        {L"//item[@id $eq$ '2' $and$ $not$ @missing]/@id", {L"@id=2"}},
        {L"//nothing", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Select(doc, c.query), c.expected) << std::wstring(c.query).c_str();
}

TEST(Query, DescendantStepsAnswerInDocumentOrderEachNodeOnce) {
    auto doc = Load(L"<r><a><b/><c><d/><e/></c></a><f><g/><h/></f></r>");
    struct Case {
        const wchar_t* query;
        Names expected;
        const wchar_t* first;
    } cases[] = {
        {L"//*[1]", {L"c", L"e", L"f", L"h"}, L"c"},
        {L"//*[0]", {L"r", L"a", L"b", L"d", L"g"}, L"r"},
        {L"//*[end()]", {L"r", L"c", L"e", L"f", L"h"}, L"r"},
        {L"/r//*[0]/..", {L"r", L"a", L"c", L"f"}, L"r"},
        {L"//..//.", {L"#document", L"r", L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"}, L"#document"},
        {L"//..", {L"#document", L"r", L"a", L"c", L"f"}, L"#document"},
        {L"//*//*[1]", {L"c", L"e", L"f", L"h"}, L"c"},
        {L"(//c | //a)//*", {L"b", L"c", L"d", L"e"}, L"b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
        EXPECT_EQ(Select(doc, c.query), c.expected);
        auto one = SelectOne(doc, c.query);
        ASSERT_TRUE(one);
        EXPECT_EQ(Name(one), c.first);
    }
}

TEST(Query, TheXmlDeclarationShowsItsSettingsAsAttributes) {
    auto doc = Load(L"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><r a='1'/>");
    CComPtr<IXMLDOMNode> decl;
    ASSERT_EQ(doc->get_firstChild(&decl), S_OK);
    EXPECT_EQ(Name(decl), L"xml");
    CComPtr<IXMLDOMNamedNodeMap> attrs;
    ASSERT_EQ(decl->get_attributes(&attrs), S_OK);
    long n = 0;
    attrs->get_length(&n);
    EXPECT_EQ(n, 3);
    CComPtr<IXMLDOMNode> encoding;
    ASSERT_EQ(attrs->getNamedItem(CComBSTR(L"encoding"), &encoding), S_OK);
    EXPECT_EQ(Text(encoding), L"UTF-8");
    const Names all{L"@version=1.0", L"@encoding=UTF-8", L"@standalone=yes"};
    EXPECT_EQ(Select(doc, L"/pi()/@*"), all);
    EXPECT_EQ(Select(doc, L"//@*"),
              (Names{L"@version=1.0", L"@encoding=UTF-8", L"@standalone=yes", L"@a=1"}));
    EXPECT_EQ(Select(decl, L"@encoding"), Names{L"@encoding=UTF-8"});
    ASSERT_EQ(doc->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")), S_OK);
    EXPECT_EQ(Select(doc, L"/processing-instruction()/@*"), all);
    // Other processing instructions have no attributes.
    auto pi = Load(L"<?pi a='1'?><r/>");
    CComPtr<IXMLDOMNode> first;
    pi->get_firstChild(&first);
    CComPtr<IXMLDOMNamedNodeMap> none;
    EXPECT_EQ(first->get_attributes(&none), S_FALSE);
    EXPECT_EQ(Select(pi, L"/pi()/@*"), Names{});
}

TEST(Query, OrderingComparesTextAgainstTextAndNumbersAgainstNumbers) {
    auto doc =
        Load(L"<r><item a='b' b='a'>1</item><item a='a' b='b'>2</item><item a='c' b='c'>12</item></r>");
    struct Case {
        const wchar_t* query;
        Names patterns; // the default language
        Names xpath;
    } cases[] = {
        {L"//item[. > \"10\"]", {L"2", L"12"}, {L"12"}},
        {L"//item[. $gt$ '10']", {L"2", L"12"}, {}},
        {L"//item[. > 10]", {L"12"}, {L"12"}},
        {L"//item[. < '2']", {L"1", L"12"}, {L"1"}},
        {L"//item[. <= '12']", {L"1", L"12"}, {L"1", L"2", L"12"}},
        {L"//item[. >= 2]", {L"2", L"12"}, {L"2", L"12"}},
        {L"//item[@a >= 'b']", {L"1", L"12"}, {}},
        {L"//item[@a > @b]", {L"1"}, {}},
        {L"//item['10' < .]", {L"2", L"12"}, {L"12"}},
        {L"//item[count(@*) > '1']", {L"1", L"2", L"12"}, {L"1", L"2", L"12"}},
    };
    auto texts = [&](const wchar_t* q) {
        Names out;
        CComPtr<IXMLDOMNodeList> list;
        HRESULT hr = doc->selectNodes(CComBSTR(q), &list);
        if (FAILED(hr))
            return Names{L"failed"};
        long n = 0;
        list->get_length(&n);
        for (long i = 0; i < n; ++i) {
            CComPtr<IXMLDOMNode> item;
            list->get_item(i, &item);
            out.push_back(Text(item));
        }
        return out;
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(c.query), c.patterns) << std::wstring(c.query).c_str();
    ASSERT_EQ(doc->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")), S_OK);
    for (const Case& c : cases) {
        if (std::wstring(c.query).find(L'$') == std::wstring::npos) { // operators of the default language
            EXPECT_EQ(texts(c.query), c.xpath) << "XPath " << std::wstring(c.query).c_str();
        }
    }
}

TEST(Query, RelativeQueriesStartAtTheContextNode) {
    auto doc = Load(kList);
    CComPtr<IXMLDOMNode> group = SelectOne(doc, L"//group");
    ASSERT_TRUE(group);
    EXPECT_EQ(Select(group, L"item/@id"), Names{L"@id=3"});
    EXPECT_EQ(Select(group, L"./item"), Names{L"item"});
    EXPECT_EQ(Select(group, L".//item").size(), 1u);
    EXPECT_EQ(Select(group, L"."), Names{L"group"});
    EXPECT_EQ(Select(group, L"../@*").size(), 0u);
    EXPECT_EQ(Select(group, L"//item").size(), 3u); // "//" starts at the document
    EXPECT_EQ(Select(group, L"/root"), Names{L"root"});
}

TEST(Query, SelectSingleNodeGivesTheFirstInDocumentOrderOrSFalse) {
    auto doc = Load(kList);
    CComPtr<IXMLDOMNode> n;
    ASSERT_EQ(doc->selectSingleNode(CComBSTR(L"//item | //other"), &n), S_OK);
    EXPECT_EQ(Text(n), L"one");
    EXPECT_EQ(Text(SelectOne(doc, L"//item[@id='3']")), L"three");
    EXPECT_EQ(Text(SelectOne(doc, L"//@id[.='2']")), L"2");
    EXPECT_EQ(Text(SelectOne(doc, L"//group//item")), L"three");
    CComPtr<IXMLDOMNode> none;
    EXPECT_EQ(doc->selectSingleNode(CComBSTR(L"//missing"), &none), S_FALSE);
    EXPECT_EQ(none.p, nullptr);
}

TEST(Query, XPathLanguageCountsFromOne) {
    auto doc = Load(kList);
    ASSERT_EQ(doc->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")), S_OK);
    EXPECT_EQ(Select(doc, L"/root/item[1]/@id"), Names{L"@id=1"});
    EXPECT_EQ(Select(doc, L"/root/item[last()]/@id"), Names{L"@id=2"});
    EXPECT_EQ(Select(doc, L"//item[contains(., 'hr')]/@id"), Names{L"@id=3"});
    EXPECT_EQ(doc->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"Other")), E_FAIL);
}

TEST(Query, MalformedQueriesFailWithAnErrorObject) {
    auto doc = Load(kList);
    const wchar_t* bad[] = {
        L"//item[@id='1'",       // unclosed predicate
        L"//item[@kind='it's']", // the quote ends the literal; the rest does not parse
        L"//item[@id='1]",       // unterminated literal
        L"///item",              // empty step
        L"//item[unknown()]",    // unknown function
        L"'text'",               // not a node set
        L"",
        L"//item/",
    };
    for (const wchar_t* q : bad) {
        CComPtr<IXMLDOMNodeList> list;
        EXPECT_EQ(doc->selectNodes(CComBSTR(q), &list), E_FAIL) << std::wstring(q).c_str();
        EXPECT_EQ(list.p, nullptr);
        CComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << std::wstring(q).c_str();
        CComBSTR description;
        info->GetDescription(&description);
        EXPECT_FALSE(description.view().empty());
    }
    CComPtr<IXMLDOMNode> n;
    EXPECT_EQ(doc->selectSingleNode(CComBSTR(L"//item[@id="), &n), E_FAIL);
}

TEST(Query, QueriesNestedBeyondTheLimitFailWithAnErrorObject) {
    auto doc = Load(kList);
    auto repeat = [](const std::wstring& s, int n) {
        std::wstring r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    const int deep = 5000, fits = xml::limits::kQueryDepth / 4;
    struct Case {
        std::wstring query;
        bool fails;
    } cases[] = {
        {repeat(L"(", deep) + L"//item" + repeat(L")", deep), true},
        {repeat(L"item[", deep) + L"@id" + repeat(L"]", deep), true},
        {L"//item[" + repeat(L"(", deep) + L"1" + repeat(L")", deep) + L"]", true},
        {L"//item[" + repeat(L"$not$ ", deep) + L"@id]", true},
        {L"//item[@id" + repeat(L" or @id", deep) + L"]", true},
        {L"//item[@id" + repeat(L" = @id", deep) + L"]", true},
        {repeat(L"(", fits) + L"//item" + repeat(L")", fits), false},
        {L"//item[" + repeat(L"$not$ ", fits * 2) + L"@id]", false},
        {L"//item[@id" + repeat(L" or @id", fits) + L"]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.query.substr(0, 40)));
        CComPtr<IXMLDOMNodeList> list;
        HRESULT hr = doc->selectNodes(CComBSTR(c.query), &list);
        if (!c.fails) {
            EXPECT_EQ(hr, S_OK);
            continue;
        }
        EXPECT_EQ(hr, E_FAIL);
        CComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        CComBSTR description;
        info->GetDescription(&description);
        EXPECT_NE(description.str().find(L"deeper"), std::wstring::npos);
    }
}

TEST(Query, InvalidSelectionNamespacesAreRefused) {
    auto doc = Load(kList);
    EXPECT_EQ(doc->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(L"xmlns:p=uri")), E_FAIL);
    EXPECT_EQ(doc->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(L"xmlns:p='u' junk")), E_FAIL);
    CComVariant v;
    ASSERT_EQ(doc->getProperty(CComBSTR(L"SelectionNamespaces"), &v), S_OK);
    EXPECT_EQ(std::wstring(com::BstrView(v.bstrVal)), L"");
}

TEST(Query, ResultsFollowChangesOfTheTree) {
    auto doc = Load(kList);
    EXPECT_EQ(Select(doc, L"//item").size(), 3u);
    CComPtr<IXMLDOMNode> group = SelectOne(doc, L"//group");
    CComPtr<IXMLDOMElement> added;
    doc->createElement(CComBSTR(L"item"), &added);
    CComPtr<IXMLDOMNode> out;
    ASSERT_EQ(group->appendChild(added, &out), S_OK);
    EXPECT_EQ(Select(doc, L"//item").size(), 4u);
    EXPECT_EQ(Select(group, L".//item").size(), 2u);
    CComPtr<IXMLDOMNode> root;
    group->get_parentNode(&root);
    ASSERT_EQ(root->removeChild(group, &out), S_OK);
    EXPECT_EQ(Select(doc, L"//item").size(), 2u);
    // A removed subtree can still be queried from inside.
    EXPECT_EQ(Select(group, L".//item").size(), 2u);
    CComPtr<IXMLDOMNode> first = SelectOne(doc, L"//item");
    ASSERT_EQ(first->put_text(CComBSTR(L"changed")), S_OK);
    EXPECT_EQ(Select(doc, L"//item[.='changed']").size(), 1u);
}
