#include "dtmbase/documents/DocumentXml.h"

using xmlcom::Check;

namespace fdtdoc {

std::vector<CComPtr<IXMLDOMNode>> SelectNodes(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNodeList> list;
    CComBSTR text(query);
    Check(context->selectNodes(text, &list), context);
    std::vector<CComPtr<IXMLDOMNode>> nodes;
    long count = 0;
    if (list)
        Check(list->get_length(&count), list.p);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        Check(list->get_item(i, &node), list.p);
        if (node)
            nodes.push_back(node);
    }
    return nodes;
}

CComPtr<IXMLDOMElement> NewElement(IXMLDOMDocument* document, const std::wstring& name,
                                   const std::wstring& namespaceUri) {
    if (!document)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNode> node;
    Check(document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), CComBSTR(name),
                               CComBSTR(namespaceUri), &node),
          document);
    CComQIPtr<IXMLDOMElement> element(node.p);
    if (!element)
        xmlcom::ThrowPointer();
    return element;
}

std::wstring NodeXml(IXMLDOMNode* node) {
    CComBSTR text;
    Check(node->get_xml(&text), node);
    return text.str();
}

} // namespace fdtdoc
