// CDomNode: the COM face of one element, attribute, text, CDATA section, comment or processing
// instruction of a tree, and CNodeBase, the node surface it shares with the document.
//
// Identity: a pugixml node has at most one live wrapper (the store's registry), so the same node
// always comes back as the same COM object and IUnknown comparison works. The wrapper keeps its
// document and tree alive; it follows its node when the node moves, also into another document.
//
// Thread: the thread of the owning document.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/XmlDom.h"
#include "platform/xml/XmlStore.h"

namespace xml::detail {

// What a node operation needs: the owning document, the tree, the node, and its COM face.
struct NodeCtx {
    CDomDocument* doc;
    const StorePtr& store;
    NodeRef ref;
    IXMLDOMNode* self;
};

// The wrapper of a node (the document itself for the root of the document's current tree).
HRESULT WrapNode(CDomDocument* doc, const StorePtr& store, const NodeRef& ref, IXMLDOMNode** out);
template <class I> HRESULT WrapNodeAs(CDomDocument* doc, const StorePtr& store, const NodeRef& ref, I** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CComPtr<IXMLDOMNode> n;
    HRESULT hr = WrapNode(doc, store, ref, &n);
    if (FAILED(hr) || !n)
        return hr;
    return n->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out));
}

// The implementation behind an interface pointer of this DOM, or null for a foreign object.
struct NodeImpl {
    CDomDocument* doc = nullptr;
    StorePtr* store = nullptr;
    NodeRef ref;
    class CDomNode* node = nullptr; // null for a document
};
bool GetImpl(IUnknown* p, NodeImpl* out);

namespace ops {
HRESULT NodeName(const NodeCtx& c, BSTR* out);
HRESULT NodeValue(const NodeCtx& c, VARIANT* out);
HRESULT PutNodeValue(const NodeCtx& c, const VARIANT& v);
HRESULT NodeType(const NodeCtx& c, DOMNodeType* out);
HRESULT ParentNode(const NodeCtx& c, IXMLDOMNode** out);
HRESULT ChildNodes(const NodeCtx& c, IXMLDOMNodeList** out);
HRESULT FirstChild(const NodeCtx& c, IXMLDOMNode** out);
HRESULT LastChild(const NodeCtx& c, IXMLDOMNode** out);
HRESULT PreviousSibling(const NodeCtx& c, IXMLDOMNode** out);
HRESULT NextSibling(const NodeCtx& c, IXMLDOMNode** out);
HRESULT Attributes(const NodeCtx& c, IXMLDOMNamedNodeMap** out);
HRESULT InsertBefore(const NodeCtx& c, IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** out);
HRESULT ReplaceChild(const NodeCtx& c, IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** out);
HRESULT RemoveChild(const NodeCtx& c, IXMLDOMNode* child, IXMLDOMNode** out);
HRESULT AppendChild(const NodeCtx& c, IXMLDOMNode* newChild, IXMLDOMNode** out);
HRESULT HasChildNodes(const NodeCtx& c, VARIANT_BOOL* out);
HRESULT OwnerDocument(const NodeCtx& c, IXMLDOMDocument** out);
HRESULT CloneNode(const NodeCtx& c, VARIANT_BOOL deep, IXMLDOMNode** out);
HRESULT NodeTypeString(const NodeCtx& c, BSTR* out);
HRESULT Text(const NodeCtx& c, BSTR* out);
HRESULT PutText(const NodeCtx& c, BSTR text);
HRESULT Xml(const NodeCtx& c, BSTR* out);
HRESULT SelectNodes(const NodeCtx& c, BSTR query, IXMLDOMNodeList** out);
HRESULT SelectSingleNode(const NodeCtx& c, BSTR query, IXMLDOMNode** out);
HRESULT NamespaceURI(const NodeCtx& c, BSTR* out);
HRESULT Prefix(const NodeCtx& c, BSTR* out);
HRESULT BaseName(const NodeCtx& c, BSTR* out);
HRESULT GetElementsByTagName(const NodeCtx& c, BSTR name, IXMLDOMNodeList** out);
} // namespace ops

HRESULT SetBool(VARIANT_BOOL* out, bool v);
// Sets the thread's error object (source: the document's ProgID) and returns hr.
HRESULT ReportError(HRESULT hr, const std::wstring& description, REFIID iid);
HRESULT OutBstr(BSTR* out, std::string_view utf8);
HRESULT OutBstrW(BSTR* out, std::wstring_view text);
std::string Utf8Of(BSTR s);
// Whether name is a valid XML name (with at most one colon, not at either end); why says not.
bool IsValidName(std::wstring_view name, std::wstring* why);
HRESULT SetNull(IUnknown** out);
template <class I> HRESULT NullResult(I** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return S_FALSE;
}

// The IXMLDOMNode surface over Derived::Ctx().
template <class Derived, class... Interfaces>
class CNodeBase : public CComObjectBase<Derived, Interfaces...> {
public:
    HRESULT get_nodeName(BSTR* p) override { return ops::NodeName(Ctx(), p); }
    HRESULT get_nodeValue(VARIANT* p) override { return ops::NodeValue(Ctx(), p); }
    HRESULT put_nodeValue(VARIANT v) override { return ops::PutNodeValue(Ctx(), v); }
    HRESULT get_nodeType(DOMNodeType* p) override { return ops::NodeType(Ctx(), p); }
    HRESULT get_parentNode(IXMLDOMNode** p) override { return ops::ParentNode(Ctx(), p); }
    HRESULT get_childNodes(IXMLDOMNodeList** p) override { return ops::ChildNodes(Ctx(), p); }
    HRESULT get_firstChild(IXMLDOMNode** p) override { return ops::FirstChild(Ctx(), p); }
    HRESULT get_lastChild(IXMLDOMNode** p) override { return ops::LastChild(Ctx(), p); }
    HRESULT get_previousSibling(IXMLDOMNode** p) override { return ops::PreviousSibling(Ctx(), p); }
    HRESULT get_nextSibling(IXMLDOMNode** p) override { return ops::NextSibling(Ctx(), p); }
    HRESULT get_attributes(IXMLDOMNamedNodeMap** p) override { return ops::Attributes(Ctx(), p); }
    HRESULT insertBefore(IXMLDOMNode* n, VARIANT ref, IXMLDOMNode** p) override {
        return ops::InsertBefore(Ctx(), n, ref, p);
    }
    HRESULT replaceChild(IXMLDOMNode* n, IXMLDOMNode* old, IXMLDOMNode** p) override {
        return ops::ReplaceChild(Ctx(), n, old, p);
    }
    HRESULT removeChild(IXMLDOMNode* n, IXMLDOMNode** p) override { return ops::RemoveChild(Ctx(), n, p); }
    HRESULT appendChild(IXMLDOMNode* n, IXMLDOMNode** p) override { return ops::AppendChild(Ctx(), n, p); }
    HRESULT hasChildNodes(VARIANT_BOOL* p) override { return ops::HasChildNodes(Ctx(), p); }
    HRESULT get_ownerDocument(IXMLDOMDocument** p) override { return ops::OwnerDocument(Ctx(), p); }
    HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** p) override { return ops::CloneNode(Ctx(), deep, p); }
    HRESULT get_nodeTypeString(BSTR* p) override { return ops::NodeTypeString(Ctx(), p); }
    HRESULT get_text(BSTR* p) override { return ops::Text(Ctx(), p); }
    HRESULT put_text(BSTR t) override { return ops::PutText(Ctx(), t); }
    HRESULT get_specified(VARIANT_BOOL* p) override { return SetBool(p, true); }
    HRESULT get_definition(IXMLDOMNode** p) override { return NullResult(p); }
    HRESULT get_nodeTypedValue(VARIANT* p) override { return ops::NodeValue(Ctx(), p); }
    HRESULT put_nodeTypedValue(VARIANT v) override { return ops::PutNodeValue(Ctx(), v); }
    HRESULT get_dataType(VARIANT* p) override {
        if (!p)
            return E_POINTER;
        VariantInit(p);
        p->vt = VT_NULL;
        return S_FALSE;
    }
    HRESULT put_dataType(BSTR) override { return E_NOTIMPL; }
    HRESULT get_xml(BSTR* p) override { return ops::Xml(Ctx(), p); }
    HRESULT transformNode(IXMLDOMNode*, BSTR* p) override {
        if (p)
            *p = nullptr;
        return E_NOTIMPL;
    }
    HRESULT selectNodes(BSTR q, IXMLDOMNodeList** p) override { return ops::SelectNodes(Ctx(), q, p); }
    HRESULT selectSingleNode(BSTR q, IXMLDOMNode** p) override { return ops::SelectSingleNode(Ctx(), q, p); }
    HRESULT get_parsed(VARIANT_BOOL* p) override { return SetBool(p, true); }
    HRESULT get_namespaceURI(BSTR* p) override { return ops::NamespaceURI(Ctx(), p); }
    HRESULT get_prefix(BSTR* p) override { return ops::Prefix(Ctx(), p); }
    HRESULT get_baseName(BSTR* p) override { return ops::BaseName(Ctx(), p); }
    HRESULT transformNodeToObject(IXMLDOMNode*, VARIANT) override { return E_NOTIMPL; }
    // Every failure of this DOM leaves an error object on the thread.
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

private:
    NodeCtx Ctx() { return static_cast<Derived*>(this)->Ctx(); }
};

class CDomNode : public CNodeBase<CDomNode, IXMLDOMElement, IXMLDOMAttribute, IXMLDOMCDATASection,
                                  IXMLDOMComment, IXMLDOMProcessingInstruction, ISupportErrorInfo> {
public:
    CDomNode(CDomDocument* doc, StorePtr store, const NodeRef& ref);
    ~CDomNode() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    // IXMLDOMElement
    HRESULT get_tagName(BSTR* p) override;
    HRESULT getAttribute(BSTR name, VARIANT* value) override;
    HRESULT setAttribute(BSTR name, VARIANT value) override;
    HRESULT removeAttribute(BSTR name) override;
    HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** p) override;
    HRESULT setAttributeNode(IXMLDOMAttribute* a, IXMLDOMAttribute** p) override;
    HRESULT removeAttributeNode(IXMLDOMAttribute* a, IXMLDOMAttribute** p) override;
    HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** p) override;
    HRESULT normalize() override;
    // IXMLDOMAttribute
    HRESULT get_name(BSTR* p) override;
    HRESULT get_value(VARIANT* p) override;
    HRESULT put_value(VARIANT v) override;
    // IXMLDOMCharacterData, IXMLDOMText, IXMLDOMProcessingInstruction
    HRESULT get_data(BSTR* p) override;
    HRESULT put_data(BSTR d) override;
    HRESULT get_length(long* p) override;
    HRESULT substringData(long offset, long count, BSTR* p) override;
    HRESULT appendData(BSTR d) override;
    HRESULT insertData(long offset, BSTR d) override;
    HRESULT deleteData(long offset, long count) override;
    HRESULT replaceData(long offset, long count, BSTR d) override;
    HRESULT splitText(long offset, IXMLDOMText** p) override;
    HRESULT get_target(BSTR* p) override;

    NodeCtx Ctx() { return NodeCtx{m_doc.p, m_store, m_ref, Self()}; }
    IXMLDOMNode* Self() { return static_cast<IXMLDOMElement*>(this); }
    const NodeRef& Ref() const { return m_ref; }
    const StorePtr& Store() const { return m_store; }
    CDomDocument* Doc() const { return m_doc.p; }

    // Used by the store and the tree operations when the node moves.
    void SetRef(const NodeRef& ref) { m_ref = ref; }
    void MoveTo(CDomDocument* doc, StorePtr store, const NodeRef& ref);

private:
    DOMNodeType Type() const;

    CComPtr<CDomDocument> m_doc;
    StorePtr m_store;
    NodeRef m_ref;
};

} // namespace xml::detail
