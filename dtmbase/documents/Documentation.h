// CDocumentation: builds an FDT documentation document: a title, the DTM's version information
// and nested lists of documented variables with their units and ranges.
#pragma once

#include "DeviceModel/DocumentationSourceInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <string>

// The documentation builder of the DTM; CreateDocument loads the template with validation.
class CDocumentation : public IDocumentationBuilder {
public:
    CDocumentation() = default;
    CDocumentation(const CDocumentation&) = delete;
    CDocumentation& operator=(const CDocumentation&) = delete;
    ~CDocumentation() override;

    void CreateDocument(const std::wstring& title, const std::wstring& name, const std::wstring& vendor,
                        const std::wstring& version, const std::wstring& date,
                        const std::wstring& rootListName) override;
    CComPtr<IXMLDOMDocument2> GetDocument() const override { return m_document; }
    void PushVariableList(const std::wstring& name) override;
    void PopVariableList() override;
    void AddDocumentVariable(const std::wstring& name, const std::wstring& display, int statusFlag) override;
    void SetStatusFlag(int statusFlag) override;
    void AddUnit(const std::wstring& unit) override;
    void AddRange(const std::wstring& lower, const std::wstring& upper) override;
    std::wstring GetXML() const override;

private:
    CComPtr<IXMLDOMElement> NewElement(const wchar_t* name, const wchar_t* namespaceUri) const;

    CComPtr<IXMLDOMDocument2> m_document;
    CComPtr<IXMLDOMElement> m_currentList;
    CComPtr<IXMLDOMElement> m_lastVariable;
};

// Makes a CDocumentation for each request.
class CDocumentationBuilderFactory : public IDocumentationBuilderFactory {
public:
    std::unique_ptr<IDocumentationBuilder> CreateDocumentationBuilder() override {
        return std::make_unique<CDocumentation>();
    }
};
