#include "common/XMLUtilities.h"

#include "common/BaseException.h"
#include "common/tests/XMLTestSupport.h"
#include "platform/com/ComUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace xmltest;

namespace {

const wchar_t kDevice[] = L"<Device xmlns:fdt='x-schema:FDTDataTypesSchema.xml' fdt:tag='PT-1' id='7'>"
                          L"<Name>Transmitter</Name><Range low='0' high='10'/><Empty/></Device>";

CBaseException Caught(const std::function<void()>& action) {
    try {
        action();
    } catch (const CBaseException& e) {
        return e;
    }
    return CBaseException();
}

HRESULT ComErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const _com_error& e) {
        return e.Error();
    }
    return S_OK;
}

class XMLUtilities : public ::testing::Test {
protected:
    void SetUp() override {
        document = Parse(kDevice);
        ASSERT_TRUE(document);
        root = Select(document, L"/Device");
    }

    CComPtr<IXMLDOMDocument2> document;
    CComPtr<IXMLDOMNode> root;
};

} // namespace

TEST_F(XMLUtilities, MissingNodeIs551ForEveryOperationThatTakesOne) {
    const std::function<void()> calls[] = {
        [] { CXMLUtilities::GetNodeValue(nullptr, L"@id", false); },
        [] { CXMLUtilities::GetNodeValueVariant(nullptr, L"@id", false); },
        [] { CXMLUtilities::GetAttributeValue(nullptr, L"", L"id", false); },
        [] { CXMLUtilities::SetAttributeValue(nullptr, L"", L"id", L"1"); },
        [] { CXMLUtilities::RemoveXMLAttribute(nullptr, L"id"); },
        [] { CXMLUtilities::RemoveXMLElement(nullptr); },
        [&] { CXMLUtilities::ReplaceXMLElement(nullptr, root); },
        [&] { CXMLUtilities::ReplaceXMLElement(root, nullptr); },
        [] { CXMLUtilities::CloneNode(nullptr, L""); },
    };
    for (const auto& call : calls) {
        CBaseException e = Caught(call);
        EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_ARGUMENT);
        EXPECT_EQ(e.GetMessage(), L"");
        EXPECT_THAT(e.GetLocation(), ::testing::HasSubstr(L"CXMLUtilities::"));
    }
}

TEST_F(XMLUtilities, GetNodeValueReadsAttributesAndTextAndRejectsElements) {
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, L"@id", true), L"7");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, L"Name/text()", true), L"Transmitter");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, L"/Device/Range/@high", true), L"10");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, L"@absent", false), L"");
    EXPECT_EQ(ComErrorOf([&] { CXMLUtilities::GetNodeValue(root, L"Name", false); }), DISP_E_TYPEMISMATCH);

    CBaseException e = Caught([&] { CXMLUtilities::GetNodeValue(root, L"@absent", true); });
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XPATH);
    EXPECT_EQ(e.GetMessage(), L"@absent");
}

TEST_F(XMLUtilities, GetNodeValueVariantKeepsTheDomsValue) {
    CComVariant value = CXMLUtilities::GetNodeValueVariant(root, L"@id", true);
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(VariantToText(value), L"7");
    EXPECT_EQ(CXMLUtilities::GetNodeValueVariant(root, L"Name", true).vt, VT_NULL);
    CComVariant absent = CXMLUtilities::GetNodeValueVariant(root, L"@absent", false);
    EXPECT_EQ(absent.vt, VT_BSTR);
    EXPECT_EQ(VariantToText(absent), L"");
    EXPECT_EQ(Caught([&] { CXMLUtilities::GetNodeValueVariant(root, L"X", true); }).GetMessage(), L"X");
}

TEST_F(XMLUtilities, GetAttributeValueFindsLocalAndFullNames) {
    struct Case {
        const wchar_t* query;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"", L"id", L"7"},
        {L"", L"fdt:tag", L"PT-1"},
        {L"", L"tag", L"PT-1"},
        {L"Range", L"high", L"10"},
        {L"/Device/Range", L"low", L"0"},
        {L"", L"absent", L""},
        {L"Nothing", L"id", L""},
        {L"@id", L"id", L""},
        {L"Name/text()", L"id", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, c.query, c.name, false), c.value)
            << c.query << L" " << c.name;
}

TEST_F(XMLUtilities, GetAttributeValueMandatoryFailures) {
    struct Case {
        const wchar_t* query;
        const wchar_t* name;
        USHORT code;
        const wchar_t* message;
    } cases[] = {
        {L"Nothing", L"id", ERR_INVALID_XPATH, L"Nothing"},
        {L"@id", L"id", ERR_INVALID_XPATH, L"@id"}, // an attribute is no element
        {L"", L"absent", ERR_MISSING_XML_ATTRIBUTE, L"absent"},
        {L"Range", L"LOW", ERR_MISSING_XML_ATTRIBUTE, L"LOW"},
    };
    for (const Case& c : cases) {
        CBaseException e = Caught([&] { CXMLUtilities::GetAttributeValue(root, c.query, c.name, true); });
        EXPECT_EQ(e.GetErrorCode(), c.code) << c.query;
        EXPECT_EQ(e.GetMessage(), c.message) << c.query;
    }
}

TEST_F(XMLUtilities, SetAttributeValueOverwritesOrCreates) {
    CXMLUtilities::SetAttributeValue(root, L"", L"id", L"8");
    CXMLUtilities::SetAttributeValue(root, L"Range", L"unit", L"bar");
    CXMLUtilities::SetAttributeValue(document, L"/Device/Empty", L"x", L"1");
    CXMLUtilities::SetAttributeValue(root, L"Nothing", L"x", L"1");
    EXPECT_EQ(
        Xml(root),
        L"<Device xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:tag=\"PT-1\" id=\"8\">"
        L"<Name>Transmitter</Name><Range low=\"0\" high=\"10\" unit=\"bar\"/><Empty x=\"1\"/></Device>");
}

TEST_F(XMLUtilities, SetNodeValueWritesTheSelectedNodeOnly) {
    CXMLUtilities::SetNodeValue(root, L"Range/@low", L"-1");
    CXMLUtilities::SetNodeValue(root, L"Name/text()", L"Sensor");
    CXMLUtilities::SetNodeValue(root, L"Nothing", L"x");
    CXMLUtilities::SetNodeValue(nullptr, L"Nothing", L"x");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(root, L"Range", L"low", true), L"-1");
    EXPECT_EQ(CXMLUtilities::GetNodeValue(root, L"Name/text()", true), L"Sensor");
}

TEST_F(XMLUtilities, RemoveAttributeAndElement) {
    CXMLUtilities::RemoveXMLAttribute(root, L"id");
    CXMLUtilities::RemoveXMLAttribute(root, L"absent");
    CXMLUtilities::RemoveXMLElement(Select(root, L"Name"));
    EXPECT_EQ(Xml(root), L"<Device xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:tag=\"PT-1\">"
                         L"<Range low=\"0\" high=\"10\"/><Empty/></Device>");

    // Refusals: an attribute has no attributes of its own; a detached node has no parent.
    EXPECT_EQ(
        Caught([&] { CXMLUtilities::RemoveXMLAttribute(Select(root, L"@fdt:tag"), L"x"); }).GetErrorCode(),
        ERR_INVALID_ARGUMENT);
    CComPtr<IXMLDOMElement> detached;
    document->createElement(CComBSTR(L"Loose"), &detached);
    EXPECT_EQ(Caught([&] { CXMLUtilities::RemoveXMLElement(detached); }).GetErrorCode(),
              ERR_INVALID_ARGUMENT);
    EXPECT_EQ(Caught([&] { CXMLUtilities::ReplaceXMLElement(detached, root); }).GetErrorCode(),
              ERR_INVALID_ARGUMENT);
}

TEST_F(XMLUtilities, ReplaceXMLElementPutsTheNewNodeInPlace) {
    CComPtr<IXMLDOMElement> replacement;
    document->createElement(CComBSTR(L"Label"), &replacement);
    CXMLUtilities::ReplaceXMLElement(Select(root, L"Name"), replacement);
    EXPECT_EQ(Xml(root), L"<Device xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:tag=\"PT-1\" id=\"7\">"
                         L"<Label/><Range low=\"0\" high=\"10\"/><Empty/></Device>");
}

TEST_F(XMLUtilities, CloneNodeCopiesNamespaceAttributesAndChildren) {
    CComPtr<IXMLDOMDocument2> source =
        Parse(L"<r xmlns:f='x-schema:DTMFunctionsSchema.xml'><f:Function f:id='1' name='a'>"
              L"<f:Part n='1'><Leaf/></f:Part>text</f:Function></r>");
    CComPtr<IXMLDOMNode> function = Select(source, L"/r/f:Function");
    CComPtr<IXMLDOMElement> copy = CXMLUtilities::CloneNode(function, L"f:Standard");
    ASSERT_TRUE(copy);

    CComBSTR uri;
    copy->get_namespaceURI(&uri);
    EXPECT_EQ(uri.str(), L"x-schema:DTMFunctionsSchema.xml");
    CComPtr<IXMLDOMNode> parent;
    copy->get_parentNode(&parent);
    EXPECT_FALSE(parent);
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(copy, L"", L"f:id", true), L"1");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(copy, L"", L"name", true), L"a");
    EXPECT_EQ(CXMLUtilities::GetAttributeValue(copy, L"f:Part", L"n", true), L"1");
    EXPECT_TRUE(Select(copy, L"f:Part/Leaf"));
    // The text child is carried over as text.
    EXPECT_EQ(CXMLUtilities::GetNodeValue(copy, L"text()", true), L"text");

    // Without a new name the source's name stays; the source itself is untouched.
    CComPtr<IXMLDOMElement> same = CXMLUtilities::CloneNode(function, L"");
    CComBSTR name;
    same->get_nodeName(&name);
    EXPECT_EQ(name.str(), L"f:Function");
    EXPECT_TRUE(Select(source, L"/r/f:Function/f:Part"));
}

TEST_F(XMLUtilities, CloneNodeThatCannotCreateItsElementIs516) {
    CBaseException e = Caught([&] { CXMLUtilities::CloneNode(root, L"not a name"); });
    EXPECT_EQ(e.GetErrorCode(), ERR_UNKNOWN_ERROR);
    EXPECT_EQ(e.GetMessage(), L"Fail to create new XML node.");
}

TEST_F(XMLUtilities, InsertNodeAppendsOrPutsFirst) {
    auto element = [&](const wchar_t* name) {
        CComPtr<IXMLDOMElement> e;
        document->createElement(CComBSTR(name), &e);
        return e;
    };
    CComPtr<IXMLDOMNode> empty = Select(root, L"Empty");
    CXMLUtilities::InsertNode(empty, element(L"A"), false, true); // no child yet: appended
    CXMLUtilities::InsertNode(empty, element(L"B"), false, false);
    CXMLUtilities::InsertNode(empty, element(L"C"), false, true);
    EXPECT_EQ(Xml(empty), L"<Empty><C/><A/><B/></Empty>");

    // A clone leaves the original where it was.
    CXMLUtilities::InsertNodeAt(root, L"Range", Select(root, L"Empty/A"), true, false);
    EXPECT_EQ(Xml(Select(root, L"Range")), L"<Range low=\"0\" high=\"10\"><A/></Range>");
    EXPECT_EQ(Xml(empty), L"<Empty><C/><A/><B/></Empty>");

    EXPECT_EQ(ComErrorOf([&] { CXMLUtilities::InsertNode(nullptr, element(L"D"), false, false); }),
              E_POINTER);
    EXPECT_EQ(
        ComErrorOf([&] { CXMLUtilities::InsertNodeAt(nullptr, L"Range", element(L"D"), false, false); }),
        E_POINTER);
    EXPECT_EQ(ComErrorOf([&] { CXMLUtilities::InsertNodeAt(root, L"Nothing", element(L"D"), false, false); }),
              E_POINTER);
}

TEST_F(XMLUtilities, InsertChildInOrderLandsBeforeTheFirstNamedChild) {
    struct Case {
        std::vector<std::wstring> names;
        const wchar_t* expected;
    } cases[] = {
        {{L"Range"}, L"<r><f:A/><New/><Range/><f:C/></r>"},
        {{L"C", L"Range"}, L"<r><f:A/><New/><Range/><f:C/></r>"}, // the first child that matches wins
        {{L"C"}, L"<r><f:A/><Range/><New/><f:C/></r>"},           // by local name
        {{L"f:A"}, L"<r><New/><f:A/><Range/><f:C/></r>"},
        {{L"Other"}, L"<r><f:A/><Range/><f:C/><New/></r>"},
        {{}, L"<r><f:A/><Range/><f:C/><New/></r>"},
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMDocument2> doc = Parse(L"<r xmlns:f='urn:f'><f:A/><Range/><f:C/></r>");
        CComPtr<IXMLDOMElement> child;
        doc->createElement(CComBSTR(L"New"), &child);
        CComPtr<IXMLDOMNode> r = Select(doc, L"/r");
        CXMLUtilities::InsertChildInOrder(r, child, c.names);
        std::wstring xml = Xml(r);
        EXPECT_EQ(xml.replace(xml.find(L" xmlns:f=\"urn:f\""), 16, L""), c.expected);
    }
    EXPECT_EQ(ComErrorOf([&] { CXMLUtilities::InsertChildInOrder(nullptr, root, {}); }), E_POINTER);
}

TEST_F(XMLUtilities, InsertChildAfterLeadingLandsAfterTheLeadingRun) {
    struct Case {
        const wchar_t* children;
        std::vector<std::wstring> names;
        const wchar_t* expected;
    } cases[] = {
        {L"", {L"A"}, L"<New/>"},                                           // no children
        {L"<A/><A/>", {L"A"}, L"<A/><A/><New/>"},                           // only leading names
        {L"<A/><f:B/><C/><A/>", {L"A", L"B"}, L"<A/><f:B/><New/><C/><A/>"}, // mixed, local name counts
        {L"<A/><f:B/><C/>", {L"A", L"f:B", L"C"}, L"<A/><f:B/><C/><New/>"}, // full name counts
        {L"<C/><A/>", {L"A"}, L"<New/><C/><A/>"},                           // the run is empty
        {L"<A/><C/>", {}, L"<New/><A/><C/>"},                               // empty name list
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMDocument2> doc = Parse(L"<r xmlns:f='urn:f'>" + std::wstring(c.children) + L"</r>");
        ASSERT_TRUE(doc) << c.children;
        CComPtr<IXMLDOMElement> child;
        doc->createElement(CComBSTR(L"New"), &child);
        CComPtr<IXMLDOMNode> r = Select(doc, L"/r");
        CXMLUtilities::InsertChildAfterLeading(r, child, c.names);
        std::wstring xml = Xml(r);
        xml.replace(xml.find(L" xmlns:f=\"urn:f\""), 16, L"");
        EXPECT_EQ(L"<r>" + std::wstring(c.expected) + L"</r>", xml) << c.children;
    }
    EXPECT_EQ(ComErrorOf([&] { CXMLUtilities::InsertChildAfterLeading(nullptr, root, {}); }), E_POINTER);
}
