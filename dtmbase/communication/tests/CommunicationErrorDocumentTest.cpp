#include "dtmbase/communication/CommunicationErrorDocument.h"

#include "common/BaseException.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring Text(BSTR value) {
    return com::BstrText(value);
}

struct Attribute {
    std::wstring name;
    std::wstring value;
    bool operator==(const Attribute&) const = default;
};

// The attributes of the one CommunicationError below the FDT root, in document order.
std::vector<Attribute> ErrorAttributes(const std::wstring& xml) {
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(xml, false, CNullNamespaceManager());
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    CComBSTR name, uri;
    root->get_nodeName(&name);
    root->get_namespaceURI(&uri);
    EXPECT_EQ(Text(name), L"FDT");
    EXPECT_EQ(Text(uri), L"");
    CComPtr<IXMLDOMNodeList> children;
    root->get_childNodes(&children);
    long count = 0;
    children->get_length(&count);
    EXPECT_EQ(count, 1);
    CComPtr<IXMLDOMNode> error;
    children->get_item(0, &error);
    CComBSTR errorName, errorUri;
    error->get_nodeName(&errorName);
    error->get_namespaceURI(&errorUri);
    EXPECT_EQ(Text(errorName), L"CommunicationError");
    EXPECT_EQ(Text(errorUri), L"x-schema:FDTDataTypesSchema.xml");

    std::vector<Attribute> attributes;
    CComPtr<IXMLDOMNamedNodeMap> map;
    error->get_attributes(&map);
    long length = 0;
    map->get_length(&length);
    for (long i = 0; i < length; ++i) {
        CComPtr<IXMLDOMNode> attribute;
        map->get_item(i, &attribute);
        CComBSTR attributeName;
        CComVariant value;
        attribute->get_nodeName(&attributeName);
        attribute->get_nodeValue(&value);
        if (Text(attributeName) != L"xmlns")
            attributes.push_back({Text(attributeName), Text(value.bstrVal)});
    }
    return attributes;
}

} // namespace

TEST(CommunicationErrorDocument, AbortDocumentHoldsExactlyTheErrorNameAndTag) {
    const std::wstring xml = BuildCommunicationErrorDocument(1, L"PT-101", L"", L"", L"");
    EXPECT_NE(xml.rfind(L"<FDT", 0), std::wstring::npos) << "no declaration before the root: " << xml;
    EXPECT_EQ(xml.find(L"fdt:"), std::wstring::npos) << "written without prefix: " << xml;
    EXPECT_EQ(ErrorAttributes(xml),
              (std::vector<Attribute>{{L"communicationError", L"abort"}, {L"tag", L"PT-101"}}));
}

TEST(CommunicationErrorDocument, ValuesOutsideTheEnumerationAndOptionalAttributes) {
    struct Case {
        LONG error;
        std::wstring code;
        std::wstring descriptor;
        std::vector<Attribute> expected;
    };
    const std::vector<Case> cases = {
        {0, L"", L"", {{L"communicationError", L""}, {L"tag", L"t"}}},
        {12, L"", L"", {{L"communicationError", L""}, {L"tag", L"t"}}},
        {11, L"", L"", {{L"communicationError", L"sequenceTimeExpired"}, {L"tag", L"t"}}},
        {5,
         L"17",
         L"device busy",
         {{L"communicationError", L"busy"},
          {L"tag", L"t"},
          {L"errorCode", L"17"},
          {L"descriptor", L"device busy"}}},
        {7, L"", L"late", {{L"communicationError", L"timeout"}, {L"tag", L"t"}, {L"descriptor", L"late"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorAttributes(BuildCommunicationErrorDocument(c.error, L"t", c.code, c.descriptor, L"")),
                  c.expected)
            << c.error;
}

TEST(CommunicationErrorDocument, RootNamespaceWhenGiven) {
    const std::wstring xml =
        BuildCommunicationErrorDocument(2, L"", L"", L"", L"x-schema:FDTHARTCommunicationSchema.xml");
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(xml, false, CNullNamespaceManager());
    CComPtr<IXMLDOMElement> root;
    document->get_documentElement(&root);
    CComBSTR uri;
    root->get_namespaceURI(&uri);
    EXPECT_EQ(Text(uri), L"x-schema:FDTHARTCommunicationSchema.xml");
    EXPECT_TRUE(ContainsCommunicationError(xml));
}

// The answers a parent may give, as every layer of the DTM judges them.
TEST(CommunicationErrorDocument, AnErrorElementOrANonEmptyErrorAttributeAnywhereMarksAnAnswerFailed) {
    struct Case {
        const wchar_t* xml;
        bool failed;
    };
    const Case cases[] = {
        {L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><a><b><fdt:CommunicationError "
         L"communicationError='busy'/>"
         L"</b></a></FDT>",
         true},
        {L"<FDT xmlns:dt='x-schema:FDTDataTypesSchema.xml'><dt:CommunicationError/></FDT>", true},
        {L"<FDT><CommunicationError xmlns='x-schema:FDTDataTypesSchema.xml' communicationError=''/></FDT>",
         true},
        {L"<FDT><DisconnectResponse communicationError='busy'/></FDT>", true},
        {L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
         L"<DisconnectResponse communicationReference='REF' fdt:communicationError='noConnection'/></FDT>",
         true},
        {L"<FDT communicationError='abort'/>", true},
        {L"<FDT><DisconnectResponse communicationError=''/></FDT>", false},
        {L"<FDT xmlns:fdt='x-schema:Other.xml'><fdt:CommunicationError/></FDT>", false},
        {L"<FDT><Response fdt:CommunicationError='1' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/></FDT>",
         false},
        {L"<FDT><DisconnectResponse "
         L"communicationReference='REF'>communicationError</DisconnectResponse></FDT>",
         false},
        {L"<FDT/>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsCommunicationError(c.xml), c.failed) << std::wstring(c.xml).c_str();
}

TEST(CommunicationErrorDocument, TextThatIsNotXmlFailsWith526) {
    try {
        ContainsCommunicationError(L"<FDT><unclosed></FDT>");
        ADD_FAILURE() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML_FORMAT);
    }
}
