#include "common/XMLDocument.h"

#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"

using xmlcom::Check;

void CXMLDocument::Load(const std::wstring& xml, const std::wstring& query, bool validate,
                        const INamespaceManager& namespaces) {
    m_currentNode = nullptr;
    m_nodeList = nullptr;
    m_document = GetXMLLoader().LoadFromString(xml, validate, namespaces);
    m_query = query;
    CComBSTR text(query);
    Check(m_document->selectNodes(text, &m_nodeList), m_document.p);
    if (!m_nodeList)
        xmlcom::ThrowPointer();
    Check(m_nodeList->reset(), m_nodeList.p);
}

bool CXMLDocument::MoveNext() {
    m_currentNode = nullptr;
    if (!m_nodeList)
        return false;
    Check(m_nodeList->nextNode(&m_currentNode), m_nodeList.p);
    return m_currentNode != nullptr;
}

CComVariant CXMLDocument::GetValue() {
    if (!m_currentNode)
        xmlcom::ThrowPointer();
    return xmlcom::NodeValue(m_currentNode);
}
