#include "common/XMLComparer.h"

#include "common/XMLComHelpers.h"

#include <algorithm>

using xmlcom::Check;

bool CXMLComparer::Compare(IXMLDOMNode* first, IXMLDOMNode* second) {
    std::vector<std::wstring> firstKeys, secondKeys;
    CollectKeys(first, L"", firstKeys);
    CollectKeys(second, L"", secondKeys);
    std::sort(firstKeys.begin(), firstKeys.end());
    std::sort(secondKeys.begin(), secondKeys.end());
    return firstKeys == secondKeys;
}

void CXMLComparer::CollectKeys(IXMLDOMNode* node, const std::wstring& inheritedPath,
                               std::vector<std::wstring>& keys) {
    if (!node)
        xmlcom::ThrowPointer();
    // Children take this node's inherited path, not its own, so a root's name enters only its own
    // keys: roots of other names over equal content compare equal.
    const std::wstring ownPath = inheritedPath + xmlcom::NodeName(node);
    if (xmlcom::NodeType(node) == NODE_ELEMENT) {
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        Check(node->get_attributes(&attributes), node);
        long count = 0;
        if (attributes)
            Check(attributes->get_length(&count), attributes.p);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> attribute;
            Check(attributes->get_item(i, &attribute), attributes.p);
            if (!attribute)
                continue;
            const std::wstring name = xmlcom::NodeName(attribute);
            if (name.find(L"xmlns") != std::wstring::npos)
                continue;
            keys.push_back(ownPath + L"/" + name + L":" + xmlcom::NodeValueText(attribute));
        }
    }
    CComPtr<IXMLDOMNode> child;
    Check(node->get_firstChild(&child), node);
    while (child) {
        if (xmlcom::NodeType(child) == NODE_ELEMENT)
            CollectKeys(child, inheritedPath + L"/" + xmlcom::NodeName(child), keys);
        CComPtr<IXMLDOMNode> next;
        Check(child->get_nextSibling(&next), child.p);
        child = next;
    }
}
