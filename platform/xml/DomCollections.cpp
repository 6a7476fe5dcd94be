#include "platform/xml/DomCollections.h"

#include "platform/xml/DomDocument.h"

#include <cstring>

namespace xml::detail {

namespace {

// An attribute handle is still usable only while its element still has it.
bool StillAttached(const NodeRef& r) {
    if (!r.attr)
        return true;
    for (pugi::xml_attribute a = r.node.first_attribute(); a; a = a.next_attribute())
        if (a == r.attr)
            return true;
    return false;
}

HRESULT OutLong(long* p, long v) {
    if (!p)
        return E_POINTER;
    *p = v;
    return S_OK;
}

HRESULT Count(long* p, size_t n) {
    if (!p)
        return E_POINTER;
    *p = static_cast<long>(n);
    return S_OK;
}

pugi::xml_node FirstChild(const CXmlStore& s, pugi::xml_node n) {
    pugi::xml_node c = n.first_child();
    while (c && s.IsLimbo(c))
        c = c.next_sibling();
    return c;
}

pugi::xml_node NextChild(const CXmlStore& s, pugi::xml_node n) {
    pugi::xml_node c = n.next_sibling();
    while (c && s.IsLimbo(c))
        c = c.next_sibling();
    return c;
}

bool HasChildren(const NodeRef& r) {
    return !r.attr && (r.node.type() == pugi::node_element || r.node.type() == pugi::node_document);
}

} // namespace

// ---- CDomNodeList ------------------------------------------------------------------------------

CDomNodeList::CDomNodeList(CDomDocument* doc, StorePtr store, std::vector<NodeRef> nodes)
    : m_doc(doc), m_store(std::move(store)), m_nodes(std::move(nodes)) {
    m_store->AddPin();
}

CDomNodeList::~CDomNodeList() {
    m_store->ReleasePin();
}

void* CDomNodeList::QueryInterfaceExtra(REFIID riid) {
    return riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

HRESULT CDomNodeList::get_item(long index, IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_nodes.size() || !StillAttached(m_nodes[index]))
        return S_FALSE;
    return WrapNode(m_doc.p, m_store, m_nodes[index], p);
}

HRESULT CDomNodeList::get_length(long* p) {
    return Count(p, m_nodes.size());
}

HRESULT CDomNodeList::nextNode(IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    while (m_next < m_nodes.size()) {
        const NodeRef& r = m_nodes[m_next++];
        if (StillAttached(r))
            return WrapNode(m_doc.p, m_store, r, p);
    }
    return S_FALSE;
}

HRESULT CDomNodeList::reset() {
    m_next = 0;
    return S_OK;
}

HRESULT CDomNodeList::get__newEnum(IUnknown** p) {
    if (p)
        *p = nullptr;
    return E_NOTIMPL;
}

// ---- CDomChildList -----------------------------------------------------------------------------

CDomChildList::CDomChildList(IUnknown* owner) : m_owner(owner) {
    NodeImpl impl;
    if (Owner(impl)) {
        m_pinned = *impl.store;
        m_pinned->AddPin();
    }
}

CDomChildList::~CDomChildList() {
    if (m_pinned)
        m_pinned->ReleasePin();
}

void* CDomChildList::QueryInterfaceExtra(REFIID riid) {
    return riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

bool CDomChildList::Owner(NodeImpl& impl) const {
    return GetImpl(m_owner, &impl);
}

HRESULT CDomChildList::get_item(long index, IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    NodeImpl o;
    if (!Owner(o) || !HasChildren(o.ref) || index < 0)
        return S_FALSE;
    const CXmlStore& s = **o.store;
    pugi::xml_node c = FirstChild(s, o.ref.node);
    for (long i = 0; c && i < index; ++i)
        c = NextChild(s, c);
    if (!c)
        return S_FALSE;
    return WrapNode(o.doc, *o.store, NodeRef{c, {}}, p);
}

HRESULT CDomChildList::get_length(long* p) {
    NodeImpl o;
    size_t n = 0;
    if (Owner(o) && HasChildren(o.ref)) {
        const CXmlStore& s = **o.store;
        for (pugi::xml_node c = FirstChild(s, o.ref.node); c; c = NextChild(s, c))
            ++n;
    }
    return Count(p, n);
}

HRESULT CDomChildList::nextNode(IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    NodeImpl o;
    if (!Owner(o) || !HasChildren(o.ref))
        return S_FALSE;
    const CXmlStore& s = **o.store;
    pugi::xml_node c;
    if (m_index > 0 && m_last && m_last.parent() == o.ref.node) {
        c = NextChild(s, m_last);
    } else {
        c = FirstChild(s, o.ref.node);
        for (long i = 0; c && i < m_index; ++i)
            c = NextChild(s, c);
    }
    if (!c)
        return S_FALSE;
    m_last = c;
    ++m_index;
    return WrapNode(o.doc, *o.store, NodeRef{c, {}}, p);
}

HRESULT CDomChildList::reset() {
    m_index = 0;
    m_last = pugi::xml_node();
    return S_OK;
}

HRESULT CDomChildList::get__newEnum(IUnknown** p) {
    if (p)
        *p = nullptr;
    return E_NOTIMPL;
}

// ---- CDomNamedNodeMap --------------------------------------------------------------------------

CDomNamedNodeMap::CDomNamedNodeMap(IUnknown* element) : m_element(element) {
    NodeImpl impl;
    if (Element(impl)) {
        m_pinned = *impl.store;
        m_pinned->AddPin();
    }
}

CDomNamedNodeMap::~CDomNamedNodeMap() {
    if (m_pinned)
        m_pinned->ReleasePin();
}

void* CDomNamedNodeMap::QueryInterfaceExtra(REFIID riid) {
    return riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

// The XML declaration shows its version, encoding and standalone as attributes too.
bool CDomNamedNodeMap::Element(NodeImpl& impl) const {
    return GetImpl(m_element, &impl) && impl.node && !impl.ref.attr &&
           (impl.ref.node.type() == pugi::node_element || impl.ref.node.type() == pugi::node_declaration);
}

HRESULT CDomNamedNodeMap::getNamedItem(BSTR name, IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    NodeImpl e;
    if (!Element(e))
        return S_FALSE;
    std::string n = Utf8Of(name);
    for (pugi::xml_attribute a = e.ref.node.first_attribute(); a; a = a.next_attribute())
        if (n == a.name())
            return WrapNode(e.doc, *e.store, NodeRef{e.ref.node, a}, p);
    return S_FALSE;
}

HRESULT CDomNamedNodeMap::setNamedItem(IXMLDOMNode* item, IXMLDOMNode** p) {
    if (p)
        *p = nullptr;
    NodeImpl e;
    if (!Element(e) || e.ref.node.type() != pugi::node_element || !item)
        return E_INVALIDARG;
    CComPtr<IXMLDOMAttribute> attr;
    if (FAILED(item->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&attr.p))))
        return ReportError(E_INVALIDARG, L"Only attributes can be set in an attribute map.",
                           IID_IXMLDOMNamedNodeMap);
    CComPtr<IXMLDOMAttribute> replaced;
    HRESULT hr = e.node->setAttributeNode(attr, &replaced);
    if (FAILED(hr))
        return hr;
    if (p) {
        *p = item;
        item->AddRef();
    }
    return S_OK;
}

HRESULT CDomNamedNodeMap::removeNamedItem(BSTR name, IXMLDOMNode** p) {
    if (p)
        *p = nullptr;
    NodeImpl e;
    if (!Element(e))
        return S_FALSE;
    std::string n = Utf8Of(name);
    for (pugi::xml_attribute a = e.ref.node.first_attribute(); a; a = a.next_attribute()) {
        if (n != a.name())
            continue;
        CComPtr<IXMLDOMNode> removed;
        WrapNode(e.doc, *e.store, NodeRef{e.ref.node, a}, &removed);
        (*e.store)->DetachAttribute(NodeRef{e.ref.node, a});
        if (p)
            *p = removed.Detach();
        return S_OK;
    }
    return S_FALSE;
}

HRESULT CDomNamedNodeMap::get_item(long index, IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    NodeImpl e;
    if (!Element(e) || index < 0)
        return S_FALSE;
    pugi::xml_attribute a = e.ref.node.first_attribute();
    for (long i = 0; a && i < index; ++i)
        a = a.next_attribute();
    if (!a)
        return S_FALSE;
    return WrapNode(e.doc, *e.store, NodeRef{e.ref.node, a}, p);
}

HRESULT CDomNamedNodeMap::get_length(long* p) {
    NodeImpl e;
    size_t n = 0;
    if (Element(e))
        for (pugi::xml_attribute a = e.ref.node.first_attribute(); a; a = a.next_attribute())
            ++n;
    return Count(p, n);
}

pugi::xml_attribute CDomNamedNodeMap::Qualified(const NodeImpl& e, BSTR baseName, BSTR namespaceURI) const {
    std::string local = Utf8Of(baseName), uri = Utf8Of(namespaceURI);
    for (pugi::xml_attribute a = e.ref.node.first_attribute(); a; a = a.next_attribute())
        if (LocalOf(a.name()) == local && (*e.store)->NamespaceOf(NodeRef{e.ref.node, a}) == uri)
            return a;
    return {};
}

HRESULT CDomNamedNodeMap::getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    NodeImpl e;
    if (!Element(e))
        return S_FALSE;
    pugi::xml_attribute a = Qualified(e, baseName, namespaceURI);
    if (!a)
        return S_FALSE;
    return WrapNode(e.doc, *e.store, NodeRef{e.ref.node, a}, p);
}

HRESULT CDomNamedNodeMap::removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** p) {
    if (p)
        *p = nullptr;
    NodeImpl e;
    if (!Element(e))
        return S_FALSE;
    pugi::xml_attribute a = Qualified(e, baseName, namespaceURI);
    if (!a)
        return S_FALSE;
    CComPtr<IXMLDOMNode> removed;
    WrapNode(e.doc, *e.store, NodeRef{e.ref.node, a}, &removed);
    (*e.store)->DetachAttribute(NodeRef{e.ref.node, a});
    if (p)
        *p = removed.Detach();
    return S_OK;
}

HRESULT CDomNamedNodeMap::nextNode(IXMLDOMNode** p) {
    HRESULT hr = get_item(m_next, p);
    if (hr == S_OK)
        ++m_next;
    return hr;
}

HRESULT CDomNamedNodeMap::reset() {
    m_next = 0;
    return S_OK;
}

HRESULT CDomNamedNodeMap::get__newEnum(IUnknown** p) {
    if (p)
        *p = nullptr;
    return E_NOTIMPL;
}

// ---- CDomParseError ----------------------------------------------------------------------------

void* CDomParseError::QueryInterfaceExtra(REFIID riid) {
    return riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

HRESULT CDomParseError::get_errorCode(long* p) {
    return OutLong(p, m_info.errorCode);
}
HRESULT CDomParseError::get_url(BSTR* p) {
    return OutBstrW(p, m_info.url);
}
HRESULT CDomParseError::get_reason(BSTR* p) {
    return OutBstrW(p, m_info.reason);
}
HRESULT CDomParseError::get_srcText(BSTR* p) {
    return OutBstrW(p, m_info.srcText);
}
HRESULT CDomParseError::get_line(long* p) {
    return OutLong(p, m_info.line);
}
HRESULT CDomParseError::get_linepos(long* p) {
    return OutLong(p, m_info.linepos);
}
HRESULT CDomParseError::get_filepos(long* p) {
    return OutLong(p, m_info.filepos);
}

} // namespace xml::detail
