#include "dtmbase/HART/HartXMLBuilder.h"

#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/XmlEscape.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"

namespace {

#define DTM_HART_FDT_ROOT                                                                                    \
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"

constexpr const wchar_t* kConnectTemplate =
    L"<?xml "
    L"version='1.0'?>"
    L"\t\t" DTM_HART_FDT_ROOT L"\t\t<ConnectRequest fdt:tag='' >\t\t<ShortAddress shortAddress='' />"
    L"\t\t</ConnectRequest>\t\t</FDT>";
constexpr const wchar_t* kDisconnectTemplate =
    L"<?xml "
    L"version='1.0'?>\t\t" DTM_HART_FDT_ROOT L"\t\t<DisconnectRequest communicationReference='' />\t\t</FDT>";
constexpr const wchar_t* kAbortTemplate =
    L"<?xml version='1.0' ?>" DTM_HART_FDT_ROOT L"<Abort communicationReference='' /></FDT>";

#undef DTM_HART_FDT_ROOT

CComPtr<IXMLDOMDocument2> LoadTemplate(const wchar_t* text) {
    return GetXMLLoader().LoadFromString(text, false, CNullNamespaceManager());
}

// Writes the value into the node the query selects; a template always has it.
void SetSelected(IXMLDOMDocument2* document, const wchar_t* query, const std::wstring& value) {
    CComPtr<IXMLDOMNode> node;
    com::ThrowIfFailed(document->selectSingleNode(CComBSTR(query), &node));
    if (!node)
        throw CBaseException(DTM_LOCATION(L"CHartXMLBuilder"), ERR_INVALID_XPATH, query);
    com::ThrowIfFailed(node->put_nodeValue(CComVariant(value)));
}

std::wstring XmlOf(IXMLDOMDocument2* document) {
    CComBSTR xml;
    com::ThrowIfFailed(document->get_xml(&xml));
    return com::BstrText(xml);
}

} // namespace

std::wstring CHartXMLBuilder::ConnectRequest(const std::wstring& tag, BYTE shortAddress,
                                             const std::wstring& systemTag) {
    CComPtr<IXMLDOMDocument2> document = LoadTemplate(kConnectTemplate);
    SetSelected(document, L"//@fdt:tag", tag);
    SetSelected(document, L"//@shortAddress", CConversions::to_string(shortAddress));
    if (m_schemaVersion.Compare(1, 2, 1, 0) >= 0 && !systemTag.empty())
        CXMLUtilities::SetAttributeValue(document, L"//ConnectRequest", L"fdt:systemTag", systemTag);
    return XmlOf(document);
}

std::wstring CHartXMLBuilder::DisconnectRequest(const std::wstring& communicationReference) {
    CComPtr<IXMLDOMDocument2> document = LoadTemplate(kDisconnectTemplate);
    SetSelected(document, L"//@communicationReference", communicationReference);
    return XmlOf(document);
}

std::wstring CHartXMLBuilder::DataExchangeRequest(BYTE commandNumber,
                                                  const std::wstring& communicationReference,
                                                  const std::wstring& requestBytes) {
    // The request of every transaction: written as its template document writes it, without one.
    static constexpr std::wstring_view kHead =
        L"<?xml version=\"1.0\"?>\r\n<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
        L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><DataExchangeRequest commandNumber=\"";
    static constexpr std::wstring_view kData = L"\"><fdt:CommunicationData byteArray=\"";
    static constexpr std::wstring_view kDataEnd = L"\"/></DataExchangeRequest></FDT>\r\n";
    static constexpr std::wstring_view kBareEnd = L"\"/></FDT>\r\n";
    std::wstring text;
    text.reserve(kHead.size() + 40 + communicationReference.size() + kData.size() + requestBytes.size() +
                 kDataEnd.size());
    text += kHead;
    text += CConversions::to_string(commandNumber);
    text += L"\" communicationReference=\"";
    AppendAttributeAsWritten(text, communicationReference);
    if (requestBytes.empty()) {
        text += kBareEnd;
    } else {
        text += kData;
        AppendAttributeAsWritten(text, requestBytes);
        text += kDataEnd;
    }
    return text;
}

std::wstring CHartXMLBuilder::Abort(const std::wstring& communicationReference) {
    CComPtr<IXMLDOMDocument2> document = LoadTemplate(kAbortTemplate);
    SetSelected(document, L"//@communicationReference", communicationReference);
    return XmlOf(document);
}
