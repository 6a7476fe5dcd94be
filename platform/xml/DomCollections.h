// The list-like objects of the DOM: CDomNodeList (the result of a query, fixed when made),
// CDomChildList (childNodes, live), CDomNamedNodeMap (attributes, live) and CDomParseError.
//
// Lists hold plain tree handles and pin their tree, so removed nodes stay valid while a list
// exists. An attribute that was removed from its element meanwhile reads as null.
//
// Thread: the thread of the owning document.
#pragma once

#include "platform/xml/DomNode.h"
#include "platform/xml/XmlParser.h"

#include <vector>

namespace xml::detail {

class CDomNodeList : public CComObjectBase<CDomNodeList, IXMLDOMNodeList> {
public:
    CDomNodeList(CDomDocument* doc, StorePtr store, std::vector<NodeRef> nodes);
    ~CDomNodeList() override;

    HRESULT get_item(long index, IXMLDOMNode** p) override;
    HRESULT get_length(long* p) override;
    HRESULT nextNode(IXMLDOMNode** p) override;
    HRESULT reset() override;
    HRESULT get__newEnum(IUnknown** p) override;

    void* QueryInterfaceExtra(REFIID riid);

private:
    CComPtr<CDomDocument> m_doc;
    StorePtr m_store;
    std::vector<NodeRef> m_nodes;
    size_t m_next = 0;
};

class CDomChildList : public CComObjectBase<CDomChildList, IXMLDOMNodeList> {
public:
    // owner: the node (or document) whose children the list shows.
    explicit CDomChildList(IUnknown* owner);
    ~CDomChildList() override;

    HRESULT get_item(long index, IXMLDOMNode** p) override;
    HRESULT get_length(long* p) override;
    HRESULT nextNode(IXMLDOMNode** p) override;
    HRESULT reset() override;
    HRESULT get__newEnum(IUnknown** p) override;

    void* QueryInterfaceExtra(REFIID riid);

private:
    bool Owner(NodeImpl& impl) const;

    CComPtr<IUnknown> m_owner;
    StorePtr m_pinned;
    long m_index = 0;
    pugi::xml_node m_last; // the node nextNode returned last, to go on from without counting
};

class CDomNamedNodeMap : public CComObjectBase<CDomNamedNodeMap, IXMLDOMNamedNodeMap> {
public:
    explicit CDomNamedNodeMap(IUnknown* element);
    ~CDomNamedNodeMap() override;

    HRESULT getNamedItem(BSTR name, IXMLDOMNode** p) override;
    HRESULT setNamedItem(IXMLDOMNode* item, IXMLDOMNode** p) override;
    HRESULT removeNamedItem(BSTR name, IXMLDOMNode** p) override;
    HRESULT get_item(long index, IXMLDOMNode** p) override;
    HRESULT get_length(long* p) override;
    HRESULT getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** p) override;
    HRESULT removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** p) override;
    HRESULT nextNode(IXMLDOMNode** p) override;
    HRESULT reset() override;
    HRESULT get__newEnum(IUnknown** p) override;

    void* QueryInterfaceExtra(REFIID riid);

private:
    bool Element(NodeImpl& impl) const;
    pugi::xml_attribute Qualified(const NodeImpl& e, BSTR baseName, BSTR namespaceURI) const;

    CComPtr<IUnknown> m_element;
    StorePtr m_pinned;
    long m_next = 0;
};

class CDomParseError : public CComObjectBase<CDomParseError, IXMLDOMParseError> {
public:
    explicit CDomParseError(ParseErrorInfo info) : m_info(std::move(info)) {}

    HRESULT get_errorCode(long* p) override;
    HRESULT get_url(BSTR* p) override;
    HRESULT get_reason(BSTR* p) override;
    HRESULT get_srcText(BSTR* p) override;
    HRESULT get_line(long* p) override;
    HRESULT get_linepos(long* p) override;
    HRESULT get_filepos(long* p) override;

    void* QueryInterfaceExtra(REFIID riid);

private:
    ParseErrorInfo m_info;
};

} // namespace xml::detail
