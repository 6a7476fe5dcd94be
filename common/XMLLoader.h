// The XML loader interface: creates, parses and validates every XML document of the DTM.
#pragma once

#include "common/NamespaceManager.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

// Failures are CBaseException: 526 for text that does not parse or validate (message: the parse
// error text), 534 when no document can be made; failing DOM property calls leave as _com_error.
// A document handed out belongs to the caller (and to the thread that loaded it); the loader keeps
// no reference. An implementation guards its own state: any thread may call it.
class CXMLLoader {
public:
    // Validate without throwing: false, and a warning entry, when the text fails.
    virtual bool IsValid(const std::wstring& where, const std::wstring& xml, bool validate) = 0;
    // Throws 526 "XML validation at -->where<-- failed!\n" followed by the parse error text.
    virtual void Validate(const std::wstring& where, const std::wstring& xml, bool validate) = 0;
    // The path goes to the parser unchanged: callers make it absolute first.
    virtual CComPtr<IXMLDOMDocument2> LoadFromFile(const std::wstring& path, bool validate,
                                                   const INamespaceManager& namespaces) = 0;
    virtual CComPtr<IXMLDOMDocument2> LoadFromString(const std::wstring& xml, bool validate,
                                                     const INamespaceManager& namespaces) = 0;
    virtual std::wstring GetLastParseError() = 0;
    // Drops the shared schema cache (for every DTM of the process) and the last parse error.
    virtual void ClearSchemaCache() = 0;
    virtual CComPtr<IXMLDOMSchemaCollection> GetSchemaCache() = 0;
    virtual void SetSchemaCache(IXMLDOMSchemaCollection* cache) = 0;
    // Adds folder\name for each name, under "x-schema:" + name; the first schema of a name stays.
    // True when at least one schema was newly added.
    virtual bool AddSchemas(const std::wstring& folder, const std::vector<std::wstring>& fileNames) = 0;
    // Every "*.xml" (any case) of the folder, names beginning with "." left out.
    virtual bool AddSchemasFromFolder(const std::wstring& folder, bool includeSubfolders) = 0;
    // Throws 526 with the URI as message when the document uses no such namespace.
    virtual void CheckNamespace(IXMLDOMDocument2* document, const std::wstring& namespaceUri) = 0;
    // Applies to loads without validation only.
    virtual void SetResolveExternals(bool resolveExternals) = 0;
    virtual ~CXMLLoader() = default;
};

// The process-wide loader with its schema cache, alive from library load to unload.
CXMLLoader& GetXMLLoader();
