// Small DOM helpers shared by the description writers; DOM failures leave as _com_error.
#pragma once

#include "common/XMLComHelpers.h"

#include <string>

namespace descxml {

// Overwrites in place or appends after the element's attributes.
inline void SetAttribute(IXMLDOMElement* element, const wchar_t* name, const std::wstring& value) {
    xmlcom::Check(element->setAttribute(CComBSTR(name), CComVariant(value.c_str())), element);
}

inline void Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
    CComPtr<IXMLDOMNode> appended;
    xmlcom::Check(parent->appendChild(child, &appended), parent);
}

inline CComPtr<IXMLDOMElement> CreateElement(IXMLDOMDocument* document, const wchar_t* name) {
    CComPtr<IXMLDOMElement> element;
    xmlcom::Check(document->createElement(CComBSTR(name), &element), document);
    if (!element)
        xmlcom::ThrowPointer();
    return element;
}

// Null when the query selects nothing or no element.
inline CComPtr<IXMLDOMElement> SelectElement(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(context, query);
    return CComQIPtr<IXMLDOMElement>(node.p);
}

inline std::wstring Xml(IXMLDOMNode* node) {
    CComBSTR text;
    xmlcom::Check(node->get_xml(&text), node);
    return text.str();
}

inline CComPtr<IXMLDOMDocument> OwnerDocument(IXMLDOMNode* node) {
    CComPtr<IXMLDOMDocument> document;
    xmlcom::Check(node->get_ownerDocument(&document), node);
    if (!document)
        xmlcom::ThrowPointer();
    return document;
}

// An element of a document as the description writers fill it; CTextElement offers the same
// three operations for text written without a DOM.
class CDomElement {
public:
    // A null element is the E_POINTER COM error.
    explicit CDomElement(IXMLDOMElement* element) : m_element(element) {
        if (!m_element)
            xmlcom::ThrowPointer();
    }

    void Set(const wchar_t* name, const std::wstring& value) { SetAttribute(m_element, name, value); }
    // The first child of that name, appended when there is none.
    CDomElement Child(const wchar_t* name) {
        if (CComPtr<IXMLDOMElement> child = SelectElement(m_element, std::wstring(L"./") + name))
            return CDomElement(child);
        return Append(name);
    }
    CDomElement Append(const wchar_t* name) {
        CComPtr<IXMLDOMElement> child = CreateElement(OwnerDocument(m_element), name);
        descxml::Append(m_element, child);
        return CDomElement(child);
    }
    IXMLDOMElement* Get() const { return m_element; }

private:
    CComPtr<IXMLDOMElement> m_element;
};

// Calls visit for each node the query selects, in document order.
template <class Visit> void ForEachSelected(IXMLDOMNode* context, const std::wstring& query, Visit visit) {
    CComPtr<IXMLDOMNodeList> list;
    xmlcom::Check(context->selectNodes(CComBSTR(query), &list), context);
    long count = 0;
    if (list)
        xmlcom::Check(list->get_length(&count), list.p);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        xmlcom::Check(list->get_item(i, &node), list.p);
        if (node)
            visit(node.p);
    }
}

} // namespace descxml
