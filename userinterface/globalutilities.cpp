#include "userinterface/globalutilities.h"

#include "common/Conversions.h"
#include "common/Paths.h"
#include "common/XMLComHelpers.h"
#include "platform/base/Parse.h"
#include "platform/com/Activation.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr DWORD kDocumentContext =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

CComPtr<IXMLDOMDocument2> NewDocument() {
    CComPtr<IXMLDOMDocument2> document;
    if (FAILED(document.CoCreateInstance(CLSID_DOMDocument30, nullptr, kDocumentContext)) || !document)
        return nullptr;
    xmlcom::Check(document->put_validateOnParse(VARIANT_FALSE), document.p);
    xmlcom::Check(document->put_resolveExternals(VARIANT_FALSE), document.p);
    return document;
}

CComPtr<IXMLDOMDocument2> Loaded(CComPtr<IXMLDOMDocument2> document, VARIANT_BOOL loaded) {
    return loaded == VARIANT_TRUE ? document : nullptr;
}

void RequireNode(IXMLDOMNode* node) {
    if (!node)
        xmlcom::ThrowPointer();
}

class CRegistryKey {
public:
    CRegistryKey(HKEY root, const std::wstring& subKey) {
        if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    ~CRegistryKey() {
        if (m_key)
            RegCloseKey(m_key);
    }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

CComPtr<IXMLDOMDocument2> CGlobalUtilities::LoadXmlDocument(const std::wstring& xml) {
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    if (!document)
        return nullptr;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    CComBSTR text(xml);
    if (FAILED(document->loadXML(text, &loaded)))
        return nullptr;
    return Loaded(document, loaded);
}

CComPtr<IXMLDOMDocument2> CGlobalUtilities::LoadXmlFile(const std::wstring& pathOrUrl) {
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    if (!document)
        return nullptr;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(document->load(CComVariant(pathOrUrl), &loaded)))
        return nullptr;
    return Loaded(document, loaded);
}

std::wstring CGlobalUtilities::GetNodeValue(IXMLDOMNode* node, const std::wstring& xpath,
                                            const std::wstring& defaultValue) {
    RequireNode(node);
    CComPtr<IXMLDOMNode> found = xmlcom::SelectSingleNode(node, xpath);
    return found ? xmlcom::NodeValueText(found) : defaultValue;
}

bool CGlobalUtilities::SetNodeValue(IXMLDOMNode* node, const std::wstring& xpath, const std::wstring& value) {
    RequireNode(node);
    CComPtr<IXMLDOMNode> found = xmlcom::SelectSingleNode(node, xpath);
    if (!found)
        return false;
    xmlcom::Check(found->put_nodeValue(CComVariant(value)), found.p);
    return true;
}

bool CGlobalUtilities::SetAttribute(IXMLDOMNode* node, const std::wstring& xpath, const std::wstring& name,
                                    const std::wstring& value) {
    if (!node)
        return false;
    CComPtr<IXMLDOMDocument> owner;
    xmlcom::Check(node->get_ownerDocument(&owner), node);
    CComQIPtr<IXMLDOMDocument2> document;
    if (owner)
        document = owner.p;
    else
        document = node;
    CComPtr<IXMLDOMNode> target =
        xpath.empty() ? CComPtr<IXMLDOMNode>(node) : xmlcom::SelectSingleNode(node, xpath);
    if (!target)
        return false;
    CComPtr<IXMLDOMNode> attribute = xmlcom::SelectSingleNode(target, L"./@" + name);
    if (attribute) {
        xmlcom::Check(attribute->put_nodeValue(CComVariant(value)), attribute.p);
        return true;
    }
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    xmlcom::Check(target->get_attributes(&attributes), target.p);
    // Only elements have attributes.
    if (!attributes)
        return false;
    if (!document)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMAttribute> created;
    CComBSTR attributeName(name);
    xmlcom::Check(document->createAttribute(attributeName, &created), document.p);
    xmlcom::Check(created->put_nodeValue(CComVariant(value)), created.p);
    CComPtr<IXMLDOMNode> added;
    xmlcom::Check(attributes->setNamedItem(created, &added), attributes.p);
    return true;
}

void CGlobalUtilities::ForEachNode(IXMLDOMNode* context, const std::wstring& xpath,
                                   const std::function<void(IXMLDOMNode*)>& visit) {
    if (!context)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNodeList> nodes;
    xmlcom::Check(context->selectNodes(CComBSTR(xpath.c_str()), &nodes), context);
    long count = 0;
    if (nodes)
        nodes->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        if (SUCCEEDED(nodes->get_item(i, &node)) && node)
            visit(node);
    }
}

void CGlobalUtilities::CopyChildNodes(IXMLDOMNode* target, IXMLDOMNode* source) {
    RequireNode(target);
    RequireNode(source);
    // Copies first: the source may be the target or lie inside it.
    std::vector<CComPtr<IXMLDOMNode>> copies;
    CComPtr<IXMLDOMNode> child;
    xmlcom::Check(source->get_firstChild(&child), source);
    while (child) {
        CComPtr<IXMLDOMNode> copy;
        xmlcom::Check(child->cloneNode(VARIANT_TRUE, &copy), child.p);
        copies.push_back(copy);
        CComPtr<IXMLDOMNode> next;
        xmlcom::Check(child->get_nextSibling(&next), child.p);
        child = next;
    }
    for (;;) {
        CComPtr<IXMLDOMNode> first;
        xmlcom::Check(target->get_firstChild(&first), target);
        if (!first)
            break;
        CComPtr<IXMLDOMNode> removed;
        xmlcom::Check(target->removeChild(first, &removed), target);
    }
    for (const CComPtr<IXMLDOMNode>& copy : copies) {
        CComPtr<IXMLDOMNode> appended;
        xmlcom::Check(target->appendChild(copy, &appended), target);
    }
}

std::wstring CGlobalUtilities::GetModuleDirectory(HMODULE module) {
    return ::GetModuleDirectory(module);
}

std::wstring CGlobalUtilities::ReadRegistryString(HKEY root, const std::wstring& subKey,
                                                  const std::wstring& valueName) {
    constexpr DWORD kCharacters = 255;
    CRegistryKey key(root, subKey);
    if (!key.get())
        return std::wstring();
    wchar_t buffer[kCharacters + 1] = {};
    DWORD size = kCharacters * sizeof(wchar_t);
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS)
        return std::wstring();
    return std::wstring(buffer);
}

ULONG CGlobalUtilities::ToULong(const std::wstring& text) {
    // What a 32-bit wcstoul gives: a sign negates modulo 2^32, a magnitude beyond 32 bits saturates.
    text::ParseResult r{};
    const long long value = text::ParseLongLong(text, 10, &r);
    if (r.overflow || value > static_cast<long long>(UINT32_MAX) ||
        value < -static_cast<long long>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<ULONG>(value);
}

std::wstring CGlobalUtilities::ToString(ULONG value) {
    return CConversions::to_string(static_cast<unsigned int>(value));
}

double CGlobalUtilities::Round(double value, int digits) {
    double scaled = value * std::pow(10.0, digits + 1);
    scaled += value >= 0 ? 5 : -5;
    scaled = std::trunc(scaled / 10);
    return scaled / std::pow(10.0, digits);
}
