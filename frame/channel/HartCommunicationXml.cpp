#include "frame/channel/HartCommunicationXml.h"

#include "frame/schemas/SchemaFolder.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

#include <initializer_list>
#include <string_view>

namespace channel {

namespace {

CComPtr<IXMLDOMElement> FirstElement(IXMLDOMNode* parent) {
    CComPtr<IXMLDOMNode> node;
    parent->get_firstChild(&node);
    while (node) {
        DOMNodeType type = NODE_INVALID;
        node->get_nodeType(&type);
        if (type == NODE_ELEMENT) {
            CComPtr<IXMLDOMElement> element;
            node->QueryInterface(&element);
            return element;
        }
        CComPtr<IXMLDOMNode> next;
        node->get_nextSibling(&next);
        node = next;
    }
    return nullptr;
}

std::wstring Text(const CComBSTR& b) {
    return b.Length() ? b.str() : std::wstring();
}

std::wstring NamespaceOf(IXMLDOMNode* node) {
    CComBSTR ns;
    node->get_namespaceURI(&ns);
    return Text(ns);
}

std::wstring LocalName(IXMLDOMNode* node) {
    CComBSTR name;
    node->get_baseName(&name);
    return Text(name);
}

std::optional<std::wstring> Attribute(IXMLDOMElement* element, const wchar_t* name) {
    CComVariant value;
    if (element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR)
        return std::nullopt;
    return std::wstring(value.bstrVal ? value.bstrVal : L"");
}

std::optional<std::uint8_t> Byte(IXMLDOMElement* element, const wchar_t* name) {
    const auto text = Attribute(element, name);
    if (!text || text->empty() || text->size() > 3)
        return std::nullopt;
    unsigned value = 0;
    for (wchar_t c : *text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    if (value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

constexpr std::wstring_view kRoot = L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
                                    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

// An answer goes into the channel's records as it is built: one allocation of its exact size.
std::wstring Concat(std::initializer_list<std::wstring_view> pieces) {
    std::size_t size = 0;
    for (const std::wstring_view piece : pieces)
        size += piece.size();
    std::wstring text;
    text.reserve(size);
    for (const std::wstring_view piece : pieces)
        text += piece;
    return text;
}

} // namespace

std::wstring HexUpper(const hartip::Bytes& bytes) {
    static const wchar_t* digits = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::optional<hartip::Bytes> ParseHex(const std::wstring& text) {
    if (text.size() % 2)
        return std::nullopt;
    auto nibble = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        if (c >= L'a' && c <= L'f')
            return c - L'a' + 10;
        return -1;
    };
    hartip::Bytes out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    if (out.size() > 253) // a HART frame's data also holds the two status bytes of its answer
        return std::nullopt;
    return out;
}

std::optional<HartRequest> ParseRequest(IXMLDOMSchemaCollection* cache, const std::wstring& text) {
    CComPtr<IXMLDOMDocument2> doc = frameschemas::LoadValidated(cache, text);
    if (!doc)
        return std::nullopt;
    CComPtr<IXMLDOMElement> root;
    if (FAILED(doc->get_documentElement(&root)) || !root || NamespaceOf(root) != kHartNamespace ||
        LocalName(root) != L"FDT")
        return std::nullopt;
    CComPtr<IXMLDOMElement> request = FirstElement(root);
    if (!request || NamespaceOf(request) != kHartNamespace)
        return std::nullopt;
    const std::wstring name = LocalName(request);
    HartRequest r;
    if (name == L"ConnectRequest") {
        CComPtr<IXMLDOMElement> address = FirstElement(request);
        const auto shortAddress = address ? Byte(address, L"shortAddress") : std::nullopt;
        if (!shortAddress)
            return std::nullopt;
        r.kind = HartRequest::Kind::Connect;
        r.shortAddress = *shortAddress;
        return r;
    }
    const auto reference = Attribute(request, L"communicationReference");
    if (!reference)
        return std::nullopt;
    r.reference = *reference;
    if (name == L"DisconnectRequest") {
        r.kind = HartRequest::Kind::Disconnect;
        return r;
    }
    if (name != L"DataExchangeRequest")
        return std::nullopt;
    const auto command = Byte(request, L"commandNumber");
    if (!command)
        return std::nullopt;
    r.kind = HartRequest::Kind::Transaction;
    r.command = *command;
    if (CComPtr<IXMLDOMElement> data = FirstElement(request)) {
        const auto hex = Attribute(data, L"byteArray");
        const auto bytes = hex ? ParseHex(*hex) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        r.data = *bytes;
    }
    return r;
}

std::optional<std::wstring> ParseAbort(const std::wstring& text) {
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(xml::CreateDocument(&doc)))
        return std::nullopt;
    doc->put_async(VARIANT_FALSE);
    doc->put_validateOnParse(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(doc->loadXML(CComBSTR(text), &loaded)) || loaded != VARIANT_TRUE)
        return std::nullopt;
    CComPtr<IXMLDOMElement> root;
    doc->get_documentElement(&root);
    CComPtr<IXMLDOMElement> abort = root ? FirstElement(root) : nullptr;
    if (!abort || LocalName(abort) != L"Abort")
        return std::nullopt;
    const std::wstring ns = NamespaceOf(abort);
    if (!ns.empty() && ns != kHartNamespace)
        return std::nullopt;
    return Attribute(abort, L"communicationReference");
}

std::wstring ConnectResponse(const std::wstring& reference) {
    return Concat({kRoot, L"<ConnectResponse communicationReference='", reference, L"'/></FDT>"});
}

std::wstring ConnectResponsePrefixedReference(const std::wstring& reference) {
    return Concat({kRoot,
                   L"<ConnectResponse xmlns:fftypes='x-schema:FDTDataTypesSchema.xml' "
                   L"fftypes:communicationReference='",
                   reference, L"'/></FDT>"});
}

std::wstring ConnectResponseWithoutReference() {
    return Concat({kRoot, L"<ConnectResponse/></FDT>"});
}

std::wstring DisconnectResponse(const std::wstring& reference) {
    return Concat({kRoot, L"<DisconnectResponse communicationReference='", reference, L"'/></FDT>"});
}

std::wstring RefusedDisconnectResponse(const std::wstring& reference, const std::wstring& error) {
    return Concat({kRoot, L"<DisconnectResponse communicationReference='", reference,
                   L"' communicationError='", error, L"'/></FDT>"});
}

std::wstring DataExchangeResponse(const std::wstring& reference, std::uint8_t command,
                                  const hartip::Bytes& data, std::uint8_t deviceStatus, int statusKind,
                                  std::uint8_t statusValue) {
    const bool withData = !data.empty();
    return Concat({kRoot, L"<DataExchangeResponse commandNumber='", std::to_wstring(command),
                   L"' communicationReference='", reference, L"'>",
                   withData ? L"<fdt:CommunicationData byteArray='" : L"", HexUpper(data),
                   withData ? L"'/>" : L"", L"<Status deviceStatus='", std::to_wstring(deviceStatus), L"'>",
                   statusKind == 0 ? L"<CommunicationStatus value='" : L"<CommandResponse value='",
                   std::to_wstring(statusValue), L"'/></Status></DataExchangeResponse></FDT>"});
}

std::wstring CommunicationError(const std::wstring& error) {
    return Concat({kRoot, L"<fdt:CommunicationError communicationError='", error, L"' tag=''/></FDT>"});
}

std::wstring ParentVersion(bool withBuild) {
    return std::wstring(L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTConnectResponseSchema.xml' "
                        L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
                        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
                        L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'><ParentVersion>"
                        L"<dtmInfo:FDTVersion major='1' minor='2' release='1'") +
           (withBuild ? L" build='0'" : L"") + L"/></ParentVersion></FDT>";
}

std::wstring SupportedProtocols() {
    return std::wstring(L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
                        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>"
                        L"<fdt:BusCategory busCategory='") +
           kHartProtocolId +
           L"' busCategoryName='HART'><fdt:CommunicationTypeEntry communicationType='supported'/>"
           L"</fdt:BusCategory></fdt:BusCategories></FDT>";
}

} // namespace channel
