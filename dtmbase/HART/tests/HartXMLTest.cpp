#include "dtmbase/HART/HARTXMLExtractor.h"
#include "dtmbase/HART/HartXMLBuilder.h"
#include "dtmbase/HART/tests/RequestDocument.h"

#include "common/BaseException.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

SchemaVersion Version(LONG major, LONG minor, LONG release, LONG build) {
    SchemaVersion version;
    version.Set(major, minor, release, build);
    return version;
}

} // namespace

TEST(HartXMLBuilder, ConnectRequestCarriesTheSystemTagOnlyFrom121WithATag) {
    struct Case {
        SchemaVersion version;
        std::wstring systemTag;
        std::optional<std::wstring> written;
    };
    const Case cases[] = {
        {Version(1, 2, 0, 0), L"SYS", std::nullopt},
        {Version(1, 2, 1, 0), L"", std::nullopt},
        {Version(1, 2, 1, 0), L"SYS", L"SYS"},
        {Version(2, 0, 0, 0), L"SYS", L"SYS"},
    };
    for (const Case& c : cases) {
        CHartXMLBuilder builder;
        builder.SetSchemaVersion(c.version);
        CRequest request(builder.ConnectRequest(L"PT-101", 15, c.systemTag));
        EXPECT_EQ(request.Value(L"/h:FDT/h:ConnectRequest/@t:tag"), L"PT-101");
        EXPECT_EQ(request.Value(L"/h:FDT/h:ConnectRequest/h:ShortAddress/@shortAddress"), L"15");
        EXPECT_EQ(request.Value(L"/h:FDT/h:ConnectRequest/@t:systemTag"), c.written)
            << c.version.GetRelease();
    }
}

TEST(HartXMLBuilder, DataExchangeDisconnectAndAbortRequests) {
    CHartXMLBuilder builder;
    CRequest bare(builder.DataExchangeRequest(0, L"REF", L""));
    EXPECT_EQ(bare.Value(L"/h:FDT/h:DataExchangeRequest/@commandNumber"), L"0");
    EXPECT_EQ(bare.Value(L"/h:FDT/h:DataExchangeRequest/@communicationReference"), L"REF");
    EXPECT_FALSE(bare.Has(L"//t:CommunicationData"));

    CRequest withData(builder.DataExchangeRequest(255, L"REF", L"0102"));
    EXPECT_EQ(withData.Value(L"/h:FDT/h:DataExchangeRequest/@commandNumber"), L"255");
    EXPECT_EQ(withData.Value(L"/h:FDT/h:DataExchangeRequest/t:CommunicationData/@byteArray"), L"0102");

    CRequest disconnect(builder.DisconnectRequest(L"REF"));
    EXPECT_EQ(disconnect.Value(L"/h:FDT/h:DisconnectRequest/@communicationReference"), L"REF");
    const std::wstring abortXml = builder.Abort(L"REF");
    CRequest abort(abortXml);
    EXPECT_EQ(abort.Value(L"/h:FDT/h:Abort/@communicationReference"), L"REF");
}

TEST(HartXMLExtractor, StatusAndBytesOfAnAnswer) {
    struct Case {
        const wchar_t* status;
        const wchar_t* data;
        HartResponseStatus expected;
        std::wstring bytes;
    };
    const Case cases[] = {
        {L"<Status deviceStatus='64'><CommandResponse value='0'/></Status>",
         L"<fdt:CommunicationData byteArray='0A0B'/>", HartResponseStatus(64, STATUS_RESPONSE_CODE, 0),
         L"0A0B"},
        {L"<Status deviceStatus='0'><CommunicationStatus value='130'/></Status>", L"",
         HartResponseStatus(0, STATUS_COMMUNICATION, 130), L""},
    };
    for (const Case& c : cases) {
        CHartXMLExtractor extractor;
        extractor.LoadXML(
            std::wstring(L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
                         L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DataExchangeResponse>") +
            c.data + c.status + L"</DataExchangeResponse></FDT>");
        EXPECT_EQ(extractor.GetStatus(), c.expected) << c.status;
        EXPECT_EQ(extractor.GetByteArray(), c.bytes);
    }
}

TEST(HartXMLExtractor, MissingOrUnreadableParts) {
    CHartXMLExtractor extractor;
    try {
        extractor.GetByteArray();
        ADD_FAILURE() << "no exception before a load";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), ERR_CLASS_NOT_INITIALIZED);
    }
    struct Case {
        const wchar_t* answer;
        std::wstring missing;
    };
    const Case cases[] = {
        {L"<FDT><DataExchangeResponse/></FDT>", L"//Status/@deviceStatus"},
        {L"<FDT><Status deviceStatus='1'/></FDT>", L"//Status/CommandResponse"},
        {L"<FDT><Status deviceStatus='1'><CommandResponse/></Status></FDT>", L"//Status/*/@value"},
    };
    for (const Case& c : cases) {
        extractor.LoadXML(c.answer);
        try {
            extractor.GetStatus();
            ADD_FAILURE() << "no exception for " << c.missing;
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorCode(), ERR_MISSING_XML_ATTRIBUTE);
            EXPECT_EQ(e.GetMessage(), c.missing);
        }
    }
    extractor.LoadXML(L"<FDT><Status deviceStatus='300'><CommandResponse value='0'/></Status></FDT>");
    EXPECT_THROW(extractor.GetStatus(), _com_error);

    // A failed load keeps the answer held before.
    extractor.LoadXML(L"<FDT><Status deviceStatus='5'><CommandResponse value='2'/></Status></FDT>");
    EXPECT_THROW(extractor.LoadXML(L"<FDT>"), CBaseException);
    EXPECT_EQ(extractor.GetStatus(), HartResponseStatus(5, STATUS_RESPONSE_CODE, 2));
}

namespace {

// The exchange request as a document of its template builds it: the text the builder must write.
std::wstring DataExchangeThroughADocument(BYTE command, const std::wstring& reference,
                                          const std::wstring& bytes) {
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(
        L"<?xml version='1.0'?>\t\t<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t\t<DataExchangeRequest commandNumber='' "
        L"communicationReference='' >\t\t</DataExchangeRequest>\t\t</FDT>",
        false, CNullNamespaceManager());
    CComPtr<IXMLDOMNode> request;
    com::ThrowIfFailed(document->selectSingleNode(CComBSTR(L"//DataExchangeRequest"), &request));
    CComPtr<IXMLDOMElement> element;
    com::ThrowIfFailed(request->QueryInterface(&element));
    com::ThrowIfFailed(
        element->setAttribute(CComBSTR(L"commandNumber"), CComVariant(std::to_wstring(command).c_str())));
    com::ThrowIfFailed(
        element->setAttribute(CComBSTR(L"communicationReference"), CComVariant(reference.c_str())));
    if (!bytes.empty()) {
        CComPtr<IXMLDOMNode> data;
        com::ThrowIfFailed(document->createNode(CComVariant(static_cast<LONG>(NODE_ELEMENT)),
                                                CComBSTR(L"fdt:CommunicationData"),
                                                CComBSTR(L"x-schema:FDTDataTypesSchema.xml"), &data));
        CComPtr<IXMLDOMElement> dataElement;
        com::ThrowIfFailed(data->QueryInterface(&dataElement));
        com::ThrowIfFailed(dataElement->setAttribute(CComBSTR(L"byteArray"), CComVariant(bytes.c_str())));
        CComPtr<IXMLDOMNode> first, inserted;
        com::ThrowIfFailed(request->get_firstChild(&first));
        com::ThrowIfFailed(request->insertBefore(data, CComVariant(first.p), &inserted));
    }
    CComBSTR xml;
    com::ThrowIfFailed(document->get_xml(&xml));
    return std::wstring(xml.m_str, xml.Length());
}

} // namespace

TEST(HartXMLBuilder, ExchangeRequestsAreTheTextsTheirTemplateDocumentWrites) {
    struct Case {
        BYTE command;
        std::wstring reference;
        std::wstring bytes;
    };
    const Case cases[] = {{0, L"REF", L""},
                          {255, L"7DF6EEDD-70C5-4A42-AEA5-1A7545008A68", L"0102"},
                          {1, L"a&b<c>\"d'\t", L"0A"}};
    CHartXMLBuilder builder;
    for (const Case& c : cases)
        EXPECT_EQ(builder.DataExchangeRequest(c.command, c.reference, c.bytes),
                  DataExchangeThroughADocument(c.command, c.reference, c.bytes))
            << int(c.command);
}
