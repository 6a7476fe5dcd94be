#include "common/XMLElementWriter.h"

#include "common/XMLComHelpers.h"
#include "platform/com/Activation.h"

using xmlcom::Check;

CXMLElementWriter::CXMLElementWriter() {
    CComPtr<IUnknown> unknown;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown))) ||
        !unknown || FAILED(OleRun(unknown)))
        return;
    unknown->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&m_document));
}

CXMLElementWriter::CXMLElementWriter(IXMLDOMDocument2* document, IXMLDOMElement* element)
    : m_document(document), m_currentElement(element) {}

void CXMLElementWriter::AddElement(const std::wstring& name) {
    if (!m_document)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMElement> element;
    CComBSTR elementName(name);
    Check(m_document->createElement(elementName, &element), m_document.p);
    Append(element);
}

void CXMLElementWriter::AddElement(const std::wstring& name, const std::wstring& namespaceUri) {
    if (!m_document)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNode> node;
    CComBSTR elementName(name), uri(namespaceUri);
    Check(m_document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), elementName, uri, &node),
          m_document.p);
    CComQIPtr<IXMLDOMElement> element(node.p);
    Append(element);
}

void CXMLElementWriter::Append(IXMLDOMElement* element) {
    if (!element)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNode> appended;
    if (m_currentElement)
        Check(m_currentElement->appendChild(element, &appended), m_currentElement.p);
    else
        Check(m_document->appendChild(element, &appended), m_document.p);
    m_currentElement = element;
}

void CXMLElementWriter::SetAttribute(const std::wstring& name, const CComVariant& value) {
    if (!m_currentElement)
        xmlcom::ThrowPointer();
    CComBSTR attributeName(name);
    Check(m_currentElement->setAttribute(attributeName, value), m_currentElement.p);
}

void CXMLElementWriter::MoveToParent() {
    if (!m_currentElement)
        return;
    CComPtr<IXMLDOMNode> parent;
    Check(m_currentElement->get_parentNode(&parent), m_currentElement.p);
    CComQIPtr<IXMLDOMElement> parentElement(parent.p);
    m_currentElement = parentElement;
}

std::wstring CXMLElementWriter::GetXML() {
    if (!m_document)
        xmlcom::ThrowPointer();
    CComBSTR text;
    Check(m_document->get_xml(&text), m_document.p);
    return text.str();
}
