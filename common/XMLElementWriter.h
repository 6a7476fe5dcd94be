// Builds a document element by element, always adding below the current element.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Lives on the thread of its document. Without a document (its creation failed) every operation
// but MoveToParent fails with the E_POINTER COM error; DOM errors leave as _com_error.
class CXMLElementWriter {
public:
    // Writes into a new, empty document.
    CXMLElementWriter();
    // Writes below the element, which becomes current.
    CXMLElementWriter(IXMLDOMDocument2* document, IXMLDOMElement* element);
    virtual ~CXMLElementWriter() = default;

    // The new element is appended to the current one (or becomes the document element) and becomes
    // current.
    void AddElement(const std::wstring& name);
    void AddElement(const std::wstring& name, const std::wstring& namespaceUri);
    void SetAttribute(const std::wstring& name, const CComVariant& value);
    // Above the document element the writer has no current element: the next AddElement adds to
    // the document.
    void MoveToParent();
    std::wstring GetXML();

    IXMLDOMDocument2* GetDocument() const { return m_document; }

private:
    void Append(IXMLDOMElement* element);

    CComPtr<IXMLDOMDocument2> m_document;
    CComPtr<IXMLDOMElement> m_currentElement;
};
