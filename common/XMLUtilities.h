// Reading, writing, inserting, removing and copying DOM nodes addressed by a node and a query.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

// Stateless; runs on the thread of the document it is given. A query selects the first node it
// finds from the given node ("/..." starts at the document root). Failures: CBaseException 551 for
// a missing node (and refused removals), 558 with the query when a mandatory query finds nothing,
// 545 with the name for a missing mandatory attribute, 516 when CloneNode cannot create its element;
// errors of the DOM itself leave as _com_error.
class CXMLUtilities {
public:
    CXMLUtilities() = delete;

    // "" when nothing is selected and not mandatory. An element has no value: type-mismatch COM error.
    static std::wstring GetNodeValue(IXMLDOMNode* node, const std::wstring& query, bool mandatory);
    // An empty text when nothing is selected and not mandatory; an element's value is the null variant.
    static CComVariant GetNodeValueVariant(IXMLDOMNode* node, const std::wstring& query, bool mandatory);
    // An empty query reads the node's own attribute. The name matches the local or the full name.
    static std::wstring GetAttributeValue(IXMLDOMNode* node, const std::wstring& query,
                                          const std::wstring& attributeName, bool mandatory);
    // Creates the attribute when missing; a query that selects nothing changes nothing.
    static void SetAttributeValue(IXMLDOMNode* node, const std::wstring& query,
                                  const std::wstring& attributeName, const std::wstring& value);
    // Does nothing when the node is missing or the query selects nothing.
    static void SetNodeValue(IXMLDOMNode* node, const std::wstring& query, const std::wstring& value);
    // Removing an attribute that is not there succeeds.
    static void RemoveXMLAttribute(IXMLDOMNode* node, const std::wstring& name);
    static void RemoveXMLElement(IXMLDOMNode* node);
    // The new node takes the old node's place under its parent.
    static void ReplaceXMLElement(IXMLDOMNode* oldNode, IXMLDOMNode* newNode);
    // A new, unattached element of the new name (the source's when empty) in the source's namespace,
    // with the source's attributes and copies of its children.
    static CComPtr<IXMLDOMElement> CloneNode(IXMLDOMNode* source, const std::wstring& newName);
    // Appends the node, or inserts it as the first child; clone inserts a deep copy instead.
    static void InsertNode(IXMLDOMNode* parent, IXMLDOMNode* node, bool clone, bool asFirstChild);
    // InsertNode under the node the query selects below the root (nothing selected: E_POINTER).
    static void InsertNodeAt(IXMLDOMNode* root, const std::wstring& query, IXMLDOMNode* node, bool clone,
                             bool asFirstChild);
    // Inserts the child before the first child named (full or local name) in names, the elements the
    // schema puts after it; appends when none is there.
    static void InsertChildInOrder(IXMLDOMNode* parent, IXMLDOMNode* child,
                                   const std::vector<std::wstring>& names);
    // Inserts the child after the leading run of children named (full or local name) in
    // leadingNames, before the first child of another name; appends when every child is named so.
    // An empty list makes the child the first.
    static void InsertChildAfterLeading(IXMLDOMNode* parent, IXMLDOMNode* child,
                                        const std::vector<std::wstring>& leadingNames);
};
