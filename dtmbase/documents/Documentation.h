// CDocumentation: builds an FDT documentation document: a title, the DTM's version information
// and nested lists of documented variables with their units and ranges.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

// One builder serves one caller on one thread. A list opened by PushVariableList takes every
// following variable and list until the matching PopVariableList; AddUnit, AddRange and
// SetStatusFlag act on the variable added last, until the next push or pop. An operation without
// its document, list or variable fails with CBaseException 528; loader and DOM failures pass on.
class CDocumentation {
public:
    CDocumentation() = default;
    CDocumentation(const CDocumentation&) = delete;
    CDocumentation& operator=(const CDocumentation&) = delete;
    virtual ~CDocumentation();

    // Loads the template with validation; a new document replaces an earlier one. The root list
    // becomes the current list.
    void CreateDocument(const std::wstring& title, const std::wstring& name, const std::wstring& vendor,
                        const std::wstring& version, const std::wstring& date,
                        const std::wstring& rootListName);
    CComPtr<IXMLDOMDocument2> GetDocument() const { return m_document; }
    // The new list stands after the nested lists already there and before the variables.
    void PushVariableList(const std::wstring& name);
    // Back to the enclosing list; the root list stays current.
    void PopVariableList();
    // Status flag 0 writes none, 1 to 4 their names, anything else an empty flag.
    void AddDocumentVariable(const std::wstring& name, const std::wstring& display, int statusFlag);
    void SetStatusFlag(int statusFlag);
    // Nothing for an empty text; the unit is the variable's first child.
    void AddUnit(const std::wstring& unit);
    // Nothing when both bounds are empty; a new range stands right after the unit.
    void AddRange(const std::wstring& lower, const std::wstring& upper);
    // "" before CreateDocument.
    std::wstring GetXML() const;

private:
    CComPtr<IXMLDOMElement> NewElement(const wchar_t* name, const wchar_t* namespaceUri) const;

    CComPtr<IXMLDOMDocument2> m_document;
    CComPtr<IXMLDOMElement> m_currentList;
    CComPtr<IXMLDOMElement> m_lastVariable;
};
