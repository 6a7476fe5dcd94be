// Loads a text and walks the nodes that one query selects in it.
#pragma once

#include "common/NamespaceManager.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Lives on the thread that loaded it.
class CXMLDocument {
public:
    virtual ~CXMLDocument() = default;

    // Loads through the process-wide loader (its failures leave as they are) and selects the nodes.
    void Load(const std::wstring& xml, const std::wstring& query, bool validate,
              const INamespaceManager& namespaces);
    // Steps to the next selected node; false after the last one (and before any Load).
    bool MoveNext();
    // The current node's value; without a current node the E_POINTER COM error.
    CComVariant GetValue();

    IXMLDOMDocument2* GetDocument() const { return m_document; }

private:
    CComPtr<IXMLDOMDocument2> m_document;
    CComPtr<IXMLDOMNodeList> m_nodeList;
    CComPtr<IXMLDOMNode> m_currentNode;
    std::wstring m_query;
};
