#include "dtmbase/HART/HARTXMLExtractor.h"

#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/XMLLoader.h"
#include "dtmbase/communication/CommunicationErrorDocument.h"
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
        Hold(Parse(answer));
    }
    DTM_CATCH_AND_CONVERT(L"CHartXMLExtractor::LoadXML")
}

CComPtr<IXMLDOMDocument2> CHartXMLExtractor::Parse(const std::wstring& answer) {
    return GetXMLLoader().LoadFromString(answer, false, m_namespaceManager);
}

void CHartXMLExtractor::Hold(CComPtr<IXMLDOMDocument2> document) {
    m_document = std::move(document);
    m_reply.reset();
}

bool CHartXMLExtractor::HoldUnlessFailed(const std::wstring& answer) {
    if (std::optional<HartReply> reply = m_reader.Read(answer)) {
        if (reply->communicationError)
            return false;
        m_document = nullptr;
        m_reply = std::move(reply);
        m_answer.assign(answer);
        return true;
    }
    CComPtr<IXMLDOMDocument2> document = Parse(answer);
    if (ContainsCommunicationError(document))
        return false;
    Hold(std::move(document));
    return true;
}

IXMLDOMDocument2* CHartXMLExtractor::Document() {
    if (!m_document && m_reply) {
        m_document = Parse(m_answer);
        m_reply.reset();
    }
    return m_document;
}

CComPtr<IXMLDOMNode> CHartXMLExtractor::GetNode(const std::wstring& path, bool mustExist) {
    IXMLDOMDocument2* document = Document();
    if (!document)
        throw CBaseException(DTM_LOCATION(L"CHartXMLExtractor::GetNode"), ERR_CLASS_NOT_INITIALIZED, L"");
    CComPtr<IXMLDOMNode> node;
    com::ThrowIfFailed(document->selectSingleNode(CComBSTR(path.c_str()), &node));
    if (!node && mustExist)
        throw CBaseException(DTM_LOCATION(L"CHartXMLExtractor::GetNode"), ERR_MISSING_XML_ATTRIBUTE, path);
    return node;
}

std::wstring CHartXMLExtractor::GetByteArray() {
    if (m_reply)
        return m_reply->byteArray;
    CComPtr<IXMLDOMNode> node = GetNode(L"//@byteArray", false);
    if (!node)
        return {};
    CComBSTR text;
    com::ThrowIfFailed(node->get_text(&text));
    return com::BstrText(text);
}

BYTE CHartXMLExtractor::ReadByte(const std::wstring& path) {
    CComPtr<IXMLDOMNode> node = GetNode(path, true);
    CComVariant typed;
    com::ThrowIfFailed(node->get_nodeTypedValue(&typed));
    CComVariant byte;
    com::ThrowIfFailed(VariantChangeType(&byte, &typed, 0, VT_UI1));
    return byte.bVal;
}

namespace {

// A plain byte, or none: anything else is left to the general conversion.
std::optional<BYTE> PlainByteValue(const VARIANT& value) {
    if (value.vt != VT_BSTR || !value.bstrVal)
        return std::nullopt;
    return PlainByte(std::wstring_view(value.bstrVal));
}

std::optional<BYTE> PlainByteAttribute(IXMLDOMNode* node, const wchar_t* name) {
    CComPtr<IXMLDOMElement> element;
    CComVariant value;
    if (FAILED(node->QueryInterface(&element)) || !element ||
        element->getAttribute(CComBSTR(name), &value) != S_OK)
        return std::nullopt;
    return PlainByteValue(value);
}

} // namespace

std::optional<HartResponseStatus> CHartXMLExtractor::UsualStatus() {
    CComPtr<IXMLDOMNodeList> found;
    CComPtr<IXMLDOMNode> status;
    long count = 0;
    if (FAILED(m_document->selectNodes(CComBSTR(L"//Status"), &found)) || !found ||
        FAILED(found->get_length(&count)) || count != 1 || FAILED(found->get_item(0, &status)) || !status)
        return std::nullopt;
    const std::optional<BYTE> deviceStatus = PlainByteAttribute(status, L"deviceStatus");
    if (!deviceStatus)
        return std::nullopt;
    CComPtr<IXMLDOMNode> child;
    status->get_firstChild(&child);
    CComPtr<IXMLDOMNode> only; // the one element child
    for (; child;) {
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        if (type == NODE_ELEMENT) {
            if (only)
                return std::nullopt;
            only = child;
        }
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    CComBSTR name;
    if (!only || FAILED(only->get_nodeName(&name)) || !name)
        return std::nullopt;
    const std::wstring_view kind(name.m_str, name.Length());
    if (kind != L"CommunicationStatus" && kind != L"CommandResponse")
        return std::nullopt;
    const std::optional<BYTE> value = PlainByteAttribute(only, L"value");
    if (!value)
        return std::nullopt;
    return HartResponseStatus(
        *deviceStatus, kind == L"CommunicationStatus" ? STATUS_COMMUNICATION : STATUS_RESPONSE_CODE, *value);
}

HartResponseStatus CHartXMLExtractor::GetStatus() {
    if (m_reply && m_reply->status)
        return *m_reply->status;
    if (!Document())
        throw CBaseException(DTM_LOCATION(L"CHartXMLExtractor::GetNode"), ERR_CLASS_NOT_INITIALIZED, L"");
    if (const std::optional<HartResponseStatus> usual = UsualStatus())
        return *usual;
    const BYTE deviceStatus = ReadByte(L"//Status/@deviceStatus");
    LONG kind = STATUS_COMMUNICATION;
    if (!GetNode(L"//Status/CommunicationStatus", false)) {
        GetNode(L"//Status/CommandResponse", true);
        kind = STATUS_RESPONSE_CODE;
    }
    const BYTE value = ReadByte(L"//Status/*/@value");
    return HartResponseStatus(deviceStatus, kind, value);
}
