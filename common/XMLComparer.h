// Tells whether two XML trees carry the same attributes at the same places, in any order.
#pragma once

#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

// Stateless; runs on the thread of the documents. Element and attribute order, namespace
// declarations and text content do not count; attribute values compare exactly. A missing node
// fails with the E_POINTER COM error.
class CXMLComparer {
public:
    virtual ~CXMLComparer() = default;

    bool Compare(IXMLDOMNode* first, IXMLDOMNode* second);

private:
    // One key per attribute: element path, "/", attribute name, ":", value.
    void CollectKeys(IXMLDOMNode* node, const std::wstring& inheritedPath, std::vector<std::wstring>& keys);
};
