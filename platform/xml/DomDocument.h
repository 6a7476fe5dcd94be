// CDomDocument: the document object of the built-in class DOMDocument30 - parsing (loadXML, load),
// node creation, properties, queries' namespace declarations, validation against a schema
// collection, serialisation and saving.
//
// Loading replaces the tree; nodes still held from the previous tree stay usable but belong to
// no document tree any more (appending them imports a copy of their subtree).
//
// Serialisation (`xml`, save): exactly the nodes as stored, no indentation, attributes in their
// order in double quotes. Each child of the document is followed by "\r\n"; the declaration is
// written only when the document has one, and `xml` leaves out its encoding (the text is not
// bytes). Text escapes & < > (and CR as &#13;); attribute values escape & < > " and TAB, LF, CR as
// character references so that they survive a reload. Empty elements are written "<a/>". A
// created element or attribute whose namespace is not declared in the written scope gets its
// declaration (xmlns:p="uri", or xmlns="uri" / xmlns="" for an unprefixed element) right after
// its name. save writes the declaration's encoding (UTF-8 when it names none; UTF-16 is written
// little-endian with a byte-order mark; ISO-8859-1 and Windows-1252 one byte a character).
//
// Document types are accepted and dropped on load; internal entities declared in them are
// expanded (bounded), external entities are never fetched and their references stay empty.
//
// Thread: the thread that created it (not locked).
#pragma once

#include "platform/xml/DomNode.h"
#include "platform/xml/XmlParser.h"

#include <string>
#include <utility>
#include <vector>

namespace xml::detail {

// Prefix -> namespace URI pairs of "SelectionNamespaces", in declaration order.
using NamespaceBindings = std::vector<std::pair<std::string, std::string>>;

class CDomDocument : public CNodeBase<CDomDocument, IXMLDOMDocument2, ISupportErrorInfo> {
public:
    CDomDocument();
    ~CDomDocument() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    // IXMLDOMDocument
    HRESULT get_doctype(IXMLDOMDocumentType** p) override;
    HRESULT get_implementation(IXMLDOMImplementation** p) override;
    HRESULT get_documentElement(IXMLDOMElement** p) override;
    HRESULT putref_documentElement(IXMLDOMElement* e) override;
    HRESULT createElement(BSTR tagName, IXMLDOMElement** p) override;
    HRESULT createDocumentFragment(IXMLDOMDocumentFragment** p) override;
    HRESULT createTextNode(BSTR data, IXMLDOMText** p) override;
    HRESULT createComment(BSTR data, IXMLDOMComment** p) override;
    HRESULT createCDATASection(BSTR data, IXMLDOMCDATASection** p) override;
    HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** p) override;
    HRESULT createAttribute(BSTR name, IXMLDOMAttribute** p) override;
    HRESULT createEntityReference(BSTR name, IXMLDOMEntityReference** p) override;
    HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** p) override;
    HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** p) override;
    HRESULT nodeFromID(BSTR id, IXMLDOMNode** p) override;
    HRESULT load(VARIANT source, VARIANT_BOOL* ok) override;
    HRESULT get_readyState(long* p) override;
    HRESULT get_parseError(IXMLDOMParseError** p) override;
    HRESULT get_url(BSTR* p) override;
    HRESULT get_async(VARIANT_BOOL* p) override;
    HRESULT put_async(VARIANT_BOOL v) override;
    HRESULT abort() override;
    HRESULT loadXML(BSTR text, VARIANT_BOOL* ok) override;
    HRESULT save(VARIANT destination) override;
    HRESULT get_validateOnParse(VARIANT_BOOL* p) override;
    HRESULT put_validateOnParse(VARIANT_BOOL v) override;
    HRESULT get_resolveExternals(VARIANT_BOOL* p) override;
    HRESULT put_resolveExternals(VARIANT_BOOL v) override;
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* p) override;
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL v) override;
    HRESULT put_onreadystatechange(VARIANT) override { return S_OK; }
    HRESULT put_ondataavailable(VARIANT) override { return S_OK; }
    HRESULT put_ontransformnode(VARIANT) override { return S_OK; }
    // IXMLDOMDocument2
    HRESULT get_namespaces(IXMLDOMSchemaCollection** p) override;
    HRESULT get_schemas(VARIANT* p) override;
    HRESULT putref_schemas(VARIANT v) override;
    HRESULT validate(IXMLDOMParseError** p) override;
    HRESULT setProperty(BSTR name, VARIANT value) override;
    HRESULT getProperty(BSTR name, VARIANT* value) override;

    NodeCtx Ctx() { return NodeCtx{this, m_store, NodeRef{m_store->doc.root(), {}}, Self()}; }
    IXMLDOMNode* Self() { return static_cast<IXMLDOMDocument2*>(this); }
    const StorePtr& Store() const { return m_store; }

    const NamespaceBindings& SelectionNamespaces() const { return m_selectionNs; }
    bool XPathSelection() const { return m_xpath; }

    // Parses UTF-8 text into a new tree that replaces the current one; false on failure (the
    // parse error is kept).
    bool LoadUtf8(std::string utf8, const std::wstring& url);
    // Builds a detached node of this document (the create* methods and createNode).
    HRESULT CreateDetached(DOMNodeType type, std::wstring_view name, std::wstring_view data,
                           const std::wstring* nsUri, IXMLDOMNode** out);

private:
    HRESULT Fail(const std::wstring& reason, VARIANT_BOOL* ok);

    StorePtr m_store;
    bool m_async = true;
    bool m_validateOnParse = true;
    bool m_resolveExternals = false;
    bool m_preserveWhiteSpace = false;
    bool m_xpath = false;
    ParseErrorInfo m_error;
    std::wstring m_url;
    std::wstring m_selectionNsText;
    NamespaceBindings m_selectionNs;
    CComPtr<IXMLDOMSchemaCollection> m_schemas;
};

} // namespace xml::detail
