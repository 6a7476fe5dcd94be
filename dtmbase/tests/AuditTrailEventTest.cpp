#include "dtmbase/AuditTrailEvent.h"

#include "common/ErrorCode.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/tests/PersistenceDoubles.h"

#include <gtest/gtest.h>

using doctest::FailureOf;

namespace {

CComPtr<IXMLDOMDocument2> Load(const std::wstring& text) {
    CNullNamespaceManager namespaces;
    return GetXMLLoader().LoadFromString(text, false, namespaces);
}

class AuditTrailEvent : public ::testing::Test {
protected:
    CRecordingLogger log;
    doctest::CFrameSchemas schemas;
    CAuditTrailEvent event;
};

TEST_F(AuditTrailEvent, FunctionEventIsTheTemplateWithItsDisplay) {
    event.InitFunctionEvent(L"Download started.");
    const std::wstring xml = event.GetXML();
    EXPECT_NE(std::wstring::npos, xml.find(L"\t\t\t\t <AuditTrailEvent>")) << doctest::Narrow(xml);
    EXPECT_EQ(L"Download started.",
              CXMLUtilities::GetNodeValue(Load(xml), L"//AuditTrailFunctionEvent/@fdt:display", true));
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt12, xml));
}

TEST_F(AuditTrailEvent, GetXMLWithoutInitialiserFails) {
    const doctest::Failure failure = FailureOf([&] { event.GetXML(); });
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, failure.code);
    EXPECT_NE(std::wstring::npos, failure.location.find(L"CAuditTrailEvent::GetXML"));
}

TEST_F(AuditTrailEvent, ALaterInitialiserReplacesTheEvent) {
    event.InitVariableEvent(L"PV", L"1", L"2");
    event.InitFunctionEvent(L"Upload started.");
    CComPtr<IXMLDOMDocument2> document = Load(event.GetXML());
    EXPECT_EQ(L"Upload started.",
              CXMLUtilities::GetNodeValue(document, L"//AuditTrailFunctionEvent/@fdt:display", true));
    CComPtr<IXMLDOMNode> variable;
    CComBSTR query(L"//AuditTrailVariableEvent");
    document->selectSingleNode(query, &variable);
    EXPECT_FALSE(variable);
}

TEST_F(AuditTrailEvent, VariableEventKeepsEmptyValuesAndEscapes) {
    event.InitVariableEvent(L"a<b&'c'", L"", L"");
    const std::wstring xml = event.GetXML();
    EXPECT_EQ(std::wstring::npos, xml.find(L"a<b"));
    CComPtr<IXMLDOMDocument2> document = Load(xml);
    EXPECT_EQ(L"a<b&'c'",
              CXMLUtilities::GetNodeValue(document, L"//AuditTrailVariableEvent/@fdt:name", true));
    CComPtr<IXMLDOMNodeList> values;
    CComBSTR query(L"//AuditTrailVariable/@fdt:display");
    document->selectNodes(query, &values);
    long count = 0;
    values->get_length(&count);
    EXPECT_EQ(2, count);
    EXPECT_EQ(L"",
              CXMLUtilities::GetNodeValue(document, L"//ChangedFrom/AuditTrailVariable/@fdt:display", true));
    EXPECT_EQ(L"",
              CXMLUtilities::GetNodeValue(document, L"//ChangedTo/AuditTrailVariable/@fdt:display", true));
}

TEST_F(AuditTrailEvent, AnInvalidDocumentFailsInGetXML) {
    ASSERT_TRUE(
        persisttest::ReplaceSchema(L"x-schema:DTMAuditTrailSchema.xml", persisttest::kNothingValidates));
    event.InitFunctionEvent(L"Download started.");
    const doctest::Failure failure = FailureOf([&] { event.GetXML(); });
    EXPECT_EQ(ERR_INVALID_XML_FORMAT, failure.code);
    EXPECT_EQ(0u, failure.message.rfind(L"XML validation at -->CAuditTrailEvent::GetXML<-- failed!", 0))
        << doctest::Narrow(failure.message);
}

} // namespace
