#include "dtmbase/HART/HARTXMLExtractor.h"

#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/XMLLoader.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Variant.h"

CHartXMLExtractor::CHartXMLExtractor() {
    m_namespaceManager.AddNamespace(L"fdt", L"x-schema:FDTDataTypesSchema.xml");
    m_namespaceManager.AddNamespace(L"fdthart", L"x-schema:FDTHARTCommunicationSchema.xml");
    m_namespaceManager.AddNamespace(L"dtmInfo", L"x-schema:DTMInformationSchema.xml");
    m_namespaceManager.AddNamespace(L"dt", L"urn:schemas-microsoft-com:datatypes");
    m_namespaceManager.AddNamespace(L"hartident", L"x-schema:FDTHARTIdentSchema.xml");
    m_namespaceManager.AddNamespace(L"ident", L"x-schema:DTMIdentSchema.xml");
    m_namespaceManager.AddNamespace(L"appId", L"x-schema:FDTApplicationIdSchema.xml");
}

void CHartXMLExtractor::LoadXML(const std::wstring& answer) {
    try {
        CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(answer, false, m_namespaceManager);
        m_document = document;
    }
    DTM_CATCH_AND_CONVERT(L"CHartXMLExtractor::LoadXML")
}

CComPtr<IXMLDOMNode> CHartXMLExtractor::GetNode(const std::wstring& path, bool mustExist) {
    if (!m_document)
        throw CBaseException(DTM_LOCATION(L"CHartXMLExtractor::GetNode"), ERR_CLASS_NOT_INITIALIZED, L"");
    CComPtr<IXMLDOMNode> node;
    com::ThrowIfFailed(m_document->selectSingleNode(CComBSTR(path.c_str()), &node));
    if (!node && mustExist)
        throw CBaseException(DTM_LOCATION(L"CHartXMLExtractor::GetNode"), ERR_MISSING_XML_ATTRIBUTE, path);
    return node;
}

std::wstring CHartXMLExtractor::GetByteArray() {
    CComPtr<IXMLDOMNode> node = GetNode(L"//@byteArray", false);
    if (!node)
        return {};
    CComBSTR text;
    com::ThrowIfFailed(node->get_text(&text));
    return text ? std::wstring(text) : std::wstring();
}

BYTE CHartXMLExtractor::ReadByte(const std::wstring& path) {
    CComPtr<IXMLDOMNode> node = GetNode(path, true);
    CComVariant typed;
    com::ThrowIfFailed(node->get_nodeTypedValue(&typed));
    CComVariant byte;
    com::ThrowIfFailed(VariantChangeType(&byte, &typed, 0, VT_UI1));
    return byte.bVal;
}

HartResponseStatus CHartXMLExtractor::GetStatus() {
    const BYTE deviceStatus = ReadByte(L"//Status/@deviceStatus");
    LONG kind = STATUS_COMMUNICATION;
    if (!GetNode(L"//Status/CommunicationStatus", false)) {
        GetNode(L"//Status/CommandResponse", true);
        kind = STATUS_RESPONSE_CODE;
    }
    const BYTE value = ReadByte(L"//Status/*/@value");
    return HartResponseStatus(deviceStatus, kind, value);
}
