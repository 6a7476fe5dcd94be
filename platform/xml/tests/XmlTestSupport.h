// Small helpers shared by the DOM tests.
#pragma once

#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xmltest {

inline CComPtr<IXMLDOMDocument2> NewDocument() {
    CComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(xml::CreateDocument(&doc), S_OK);
    return doc;
}

// A document loaded from text; the load must succeed.
inline CComPtr<IXMLDOMDocument2> Load(const std::wstring& text) {
    CComPtr<IXMLDOMDocument2> doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(CComBSTR(text), &ok), S_OK) << std::string(text.begin(), text.end());
    EXPECT_EQ(ok, VARIANT_TRUE);
    return doc;
}

inline std::wstring Xml(IXMLDOMNode* n) {
    CComBSTR s;
    EXPECT_EQ(n->get_xml(&s), S_OK);
    return s.str();
}

inline std::wstring Text(IXMLDOMNode* n) {
    CComBSTR s;
    EXPECT_EQ(n->get_text(&s), S_OK);
    return s.str();
}

inline std::wstring Name(IXMLDOMNode* n) {
    CComBSTR s;
    EXPECT_EQ(n->get_nodeName(&s), S_OK);
    return s.str();
}

// "name" for elements, "@name=value" for attributes, "#text=value" for text, of every selected node.
inline std::vector<std::wstring> Select(IXMLDOMNode* context, const std::wstring& query) {
    std::vector<std::wstring> out;
    CComPtr<IXMLDOMNodeList> list;
    HRESULT hr = context->selectNodes(CComBSTR(query), &list);
    EXPECT_EQ(hr, S_OK) << std::string(query.begin(), query.end());
    if (!list)
        return out;
    long n = 0;
    list->get_length(&n);
    for (long i = 0; i < n; ++i) {
        CComPtr<IXMLDOMNode> item;
        list->get_item(i, &item);
        DOMNodeType t;
        item->get_nodeType(&t);
        if (t == NODE_ATTRIBUTE)
            out.push_back(L"@" + Name(item) + L"=" + Text(item));
        else if (t == NODE_TEXT)
            out.push_back(L"#text=" + Text(item));
        else
            out.push_back(Name(item));
    }
    return out;
}

inline CComPtr<IXMLDOMNode> SelectOne(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> n;
    context->selectSingleNode(CComBSTR(query), &n);
    return n;
}

inline CComPtr<IXMLDOMElement> Root(IXMLDOMDocument* doc) {
    CComPtr<IXMLDOMElement> e;
    EXPECT_EQ(doc->get_documentElement(&e), S_OK);
    return e;
}

} // namespace xmltest
