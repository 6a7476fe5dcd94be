#include "common/XMLElementWriter.h"

#include "common/BaseException.h"
#include "common/XMLDocument.h"
#include "common/tests/XMLTestSupport.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace xmltest;

namespace {

HRESULT ComErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const _com_error& e) {
        return e.Error();
    }
    return S_OK;
}

} // namespace

TEST(XMLElementWriter, BuildsNestedElementsWithAttributes) {
    CXMLElementWriter writer;
    writer.AddElement(L"FDT", L"x-schema:DTMParameterSchema.xml");
    writer.SetAttribute(L"xmlns:fdt", CComVariant(L"x-schema:FDTDataTypesSchema.xml"));
    writer.AddElement(L"fdt:Channel");
    writer.SetAttribute(L"id", CComVariant(3));
    writer.MoveToParent();
    writer.AddElement(L"Second"); // in no namespace, below a default namespace
    writer.SetAttribute(L"text", CComVariant(L"a<b"));
    EXPECT_EQ(writer.GetXML(), L"<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" "
                               L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:Channel id=\"3\"/>"
                               L"<Second xmlns=\"\" text=\"a&lt;b\"/></FDT>\r\n");
}

TEST(XMLElementWriter, AboveTheDocumentElementTheNextElementGoesToTheDocument) {
    CXMLElementWriter writer;
    writer.AddElement(L"Root");
    writer.MoveToParent();
    writer.MoveToParent(); // nothing current: nothing happens
    EXPECT_EQ(ComErrorOf([&] { writer.SetAttribute(L"a", CComVariant(L"1")); }), E_POINTER);
    // A document takes one document element only; the DOM refuses the second.
    EXPECT_NE(ComErrorOf([&] { writer.AddElement(L"Second"); }), S_OK);
    EXPECT_EQ(writer.GetXML(), L"<Root/>\r\n");
}

TEST(XMLElementWriter, WritesBelowAGivenElement) {
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r><a/></r>");
    CComPtr<IXMLDOMElement> a;
    Select(document, L"/r/a")->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&a));
    CXMLElementWriter writer(document, a);
    writer.AddElement(L"b");
    writer.MoveToParent();
    writer.SetAttribute(L"x", CComVariant(L"1"));
    EXPECT_EQ(writer.GetXML(), L"<r><a x=\"1\"><b/></a></r>\r\n");
}

TEST(XMLElementWriter, WithoutADocumentEveryWriteFailsWithEPointer) {
    CXMLElementWriter writer(nullptr, nullptr);
    EXPECT_EQ(ComErrorOf([&] { writer.AddElement(L"a"); }), E_POINTER);
    EXPECT_EQ(ComErrorOf([&] { writer.AddElement(L"a", L"urn:a"); }), E_POINTER);
    EXPECT_EQ(ComErrorOf([&] { writer.SetAttribute(L"a", CComVariant(L"1")); }), E_POINTER);
    EXPECT_EQ(ComErrorOf([&] { writer.GetXML(); }), E_POINTER);
    writer.MoveToParent();
}

TEST(XMLDocument, WalksTheValuesTheQuerySelects) {
    CXMLDocument document;
    document.Load(L"<Topology><DtmSystemTag systemTag='A'/><x><DtmSystemTag systemTag='B'/></x></Topology>",
                  L"//DtmSystemTag/@systemTag", false, GetNullNamespaceManager());
    std::vector<std::wstring> values;
    while (document.MoveNext())
        values.push_back(VariantToText(document.GetValue()));
    EXPECT_EQ(values, (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(ComErrorOf([&] { document.GetValue(); }), E_POINTER);
}

TEST(XMLDocument, NothingSelectedOrNothingLoaded) {
    CXMLDocument document;
    EXPECT_FALSE(document.MoveNext());
    EXPECT_EQ(ComErrorOf([&] { document.GetValue(); }), E_POINTER);
    document.Load(L"<Topology/>", L"//DtmSystemTag/@systemTag", false, GetNullNamespaceManager());
    EXPECT_FALSE(document.MoveNext());
}

TEST(XMLDocument, LoadFailuresComeFromTheLoader) {
    CXMLDocument document;
    try {
        document.Load(L"<Topology>", L"//x", false, GetNullNamespaceManager());
        FAIL();
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML_FORMAT);
    }
}
