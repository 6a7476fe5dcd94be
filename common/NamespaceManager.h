// Namespace managers: the query prefixes ("SelectionNamespaces") a loaded document gets.
#pragma once

#include "platform/xml/XmlDom.h"

#include <string>

// Hands a document the prefixes that later queries on it use. Holds no lock: a manager is built by
// one thread; the process-wide ones never change after construction and serve every thread.
class INamespaceManager {
public:
    virtual ~INamespaceManager() = default;
    // Gives the document the manager's declarations; a null document is ignored.
    virtual void Apply(IXMLDOMDocument2* document) const = 0;
    virtual void AddNamespace(const std::wstring& prefix, const std::wstring& uri) = 0;
};

// Declares nothing: queries then match prefixes as the document writes them.
class CNullNamespaceManager : public INamespaceManager {
public:
    void Apply(IXMLDOMDocument2*) const override {}
    void AddNamespace(const std::wstring&, const std::wstring&) override {}
};

class CNamespaceManager : public INamespaceManager {
public:
    // Sets "SelectionNamespaces" only when something was declared.
    void Apply(IXMLDOMDocument2* document) const override;
    // Appends "xmlns:prefix='uri' " (with its trailing blank).
    void AddNamespace(const std::wstring& prefix, const std::wstring& uri) override;

    const std::wstring& GetDeclarations() const { return m_declarations; }

private:
    std::wstring m_declarations;
};

// The five FDT prefixes fdt, dtmInfo, appId, func and ops, fixed at construction.
class CFdtCommonNamespaceManager : public INamespaceManager {
public:
    CFdtCommonNamespaceManager();

    void Apply(IXMLDOMDocument2* document) const override;
    // Does nothing: the FDT prefixes are fixed.
    void AddNamespace(const std::wstring&, const std::wstring&) override {}

    const std::wstring& GetDeclarations() const { return m_declarations; }

private:
    std::wstring m_declarations;
};

// The process-wide managers, alive from library load to unload.
const INamespaceManager& GetNullNamespaceManager();
const INamespaceManager& GetFdtCommonNamespaceManager();
