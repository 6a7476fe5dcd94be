#include "platform/xml/SchemaCollection.h"

#include "platform/win32/Path.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/XmlParser.h"
#include "platform/xml/XmlWriter.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace xml::detail {

CSchemaCollection::CSchemaCollection(std::vector<std::wstring> namespaces) : m_readOnly(true) {
    for (auto& uri : namespaces)
        m_entries.push_back(Entry{std::move(uri), nullptr, {}});
}

void* CSchemaCollection::QueryInterfaceExtra(REFIID riid) {
    return riid == IID_IDispatch ? static_cast<IDispatch*>(static_cast<IXMLDOMSchemaCollection*>(this))
                                 : nullptr;
}

HRESULT CSchemaCollection::add(BSTR namespaceURI, VARIANT var) {
    if (m_readOnly)
        return ReportError(E_ACCESSDENIED, L"This collection is read-only.", IID_IXMLDOMSchemaCollection);
    const VARIANT* v = &var;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    std::string text, source;
    if (v->vt == VT_BSTR) {
        std::wstring path(com::BstrView(v->bstrVal));
        source = win32::NativePath(path);
        std::ifstream f(source, std::ios::binary);
        std::ostringstream bytes;
        if (f)
            bytes << f.rdbuf();
        ParseErrorInfo err;
        if (!f || !DecodeToUtf8(bytes.str(), text, err))
            return ReportError(E_FAIL, L"The schema file '" + path + L"' cannot be read.",
                               IID_IXMLDOMSchemaCollection);
    } else if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) {
        NodeImpl impl;
        IUnknown* unk = v->vt == VT_DISPATCH ? v->pdispVal : v->punkVal;
        if (!GetImpl(unk, &impl))
            return E_INVALIDARG;
        WriteXml(**impl.store, impl.ref, text);
        source = "schema document";
    } else {
        return E_INVALIDARG;
    }
    std::wstring error;
    auto schema = xdr::LoadSchemaFromText(text, &error, source);
    if (!schema)
        return ReportError(E_FAIL, error, IID_IXMLDOMSchemaCollection);
    std::wstring uri(com::BstrView(namespaceURI));
    std::lock_guard<std::mutex> g(m_lock);
    for (Entry& e : m_entries)
        if (e.uri == uri) {
            e.schema = std::move(schema);
            e.text = std::move(text);
            return S_OK;
        }
    m_entries.push_back(Entry{std::move(uri), std::move(schema), std::move(text)});
    return S_OK;
}

HRESULT CSchemaCollection::get(BSTR namespaceURI, IXMLDOMNode** schemaNode) {
    if (!schemaNode)
        return E_POINTER;
    *schemaNode = nullptr;
    std::string text;
    {
        std::lock_guard<std::mutex> g(m_lock);
        std::wstring_view uri = com::BstrView(namespaceURI);
        auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.uri == uri; });
        if (it == m_entries.end() || !it->schema)
            return S_FALSE;
        text = it->text;
    }
    CComPtr<IXMLDOMDocument2> doc;
    HRESULT hr = CreateDocument(&doc);
    if (FAILED(hr))
        return hr;
    auto* d = static_cast<CDomDocument*>(doc.p);
    d->put_validateOnParse(VARIANT_FALSE);
    if (!d->LoadUtf8(text, std::wstring()))
        return E_FAIL;
    CComPtr<IXMLDOMElement> root;
    doc->get_documentElement(&root);
    if (!root)
        return E_FAIL;
    return root->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(schemaNode));
}

HRESULT CSchemaCollection::remove(BSTR namespaceURI) {
    if (m_readOnly)
        return ReportError(E_ACCESSDENIED, L"This collection is read-only.", IID_IXMLDOMSchemaCollection);
    std::lock_guard<std::mutex> g(m_lock);
    std::wstring_view uri = com::BstrView(namespaceURI);
    std::erase_if(m_entries, [&](const Entry& e) { return e.uri == uri; });
    return S_OK;
}

HRESULT CSchemaCollection::get_length(long* length) {
    if (!length)
        return E_POINTER;
    std::lock_guard<std::mutex> g(m_lock);
    *length = static_cast<long>(m_entries.size());
    return S_OK;
}

HRESULT CSchemaCollection::get_namespaceURI(long index, BSTR* uri) {
    if (!uri)
        return E_POINTER;
    *uri = nullptr;
    std::lock_guard<std::mutex> g(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return ReportError(E_FAIL, L"The index is out of range.", IID_IXMLDOMSchemaCollection);
    return OutBstrW(uri, m_entries[static_cast<size_t>(index)].uri);
}

HRESULT CSchemaCollection::addCollection(IXMLDOMSchemaCollection* other) {
    if (m_readOnly)
        return ReportError(E_ACCESSDENIED, L"This collection is read-only.", IID_IXMLDOMSchemaCollection);
    auto* o = dynamic_cast<CSchemaCollection*>(other);
    if (!o)
        return E_INVALIDARG;
    if (o == this)
        return S_OK;
    std::vector<Entry> copy;
    {
        std::lock_guard<std::mutex> g(o->m_lock);
        copy = o->m_entries;
    }
    std::lock_guard<std::mutex> g(m_lock);
    for (Entry& n : copy) {
        auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.uri == n.uri; });
        if (it == m_entries.end())
            m_entries.push_back(std::move(n));
        else
            *it = std::move(n);
    }
    return S_OK;
}

HRESULT CSchemaCollection::get__newEnum(IUnknown** p) {
    if (p)
        *p = nullptr;
    return E_NOTIMPL;
}

std::map<std::wstring, std::shared_ptr<const xdr::Schema>> CSchemaCollection::Snapshot() const {
    std::lock_guard<std::mutex> g(m_lock);
    std::map<std::wstring, std::shared_ptr<const xdr::Schema>> m;
    for (const Entry& e : m_entries)
        if (e.schema)
            m.emplace(e.uri, e.schema);
    return m;
}

} // namespace xml::detail
