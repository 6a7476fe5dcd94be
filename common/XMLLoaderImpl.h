// The DTM's XML loader over the platform DOM, with the schema cache it shares with every document.
#pragma once

#include "common/BaseException.h"
#include "common/XMLLoader.h"
#include "common/Lock.h"

#include <string>
#include <vector>

// Any thread: every operation that touches the last parse error or the schema cache holds the
// loader's recursive lock. External entities and DTDs are never resolved, also for validating
// loads; validation uses only the schemas of the cache.
class CXMLLoaderImpl : public CXMLLoader {
public:
    CXMLLoaderImpl();
    ~CXMLLoaderImpl() override;
    CXMLLoaderImpl(const CXMLLoaderImpl&) = delete;
    CXMLLoaderImpl& operator=(const CXMLLoaderImpl&) = delete;

    bool IsValid(const std::wstring& where, const std::wstring& xml, bool validate) override;
    void Validate(const std::wstring& where, const std::wstring& xml, bool validate) override;
    CComPtr<IXMLDOMDocument2> LoadFromFile(const std::wstring& path, bool validate,
                                           const INamespaceManager& namespaces) override;
    CComPtr<IXMLDOMDocument2> LoadFromString(const std::wstring& xml, bool validate,
                                             const INamespaceManager& namespaces) override;
    std::wstring GetLastParseError() override;
    void ClearSchemaCache() override;
    CComPtr<IXMLDOMSchemaCollection> GetSchemaCache() override;
    void SetSchemaCache(IXMLDOMSchemaCollection* cache) override;
    bool AddSchemas(const std::wstring& folder, const std::vector<std::wstring>& fileNames) override;
    bool AddSchemasFromFolder(const std::wstring& folder, bool includeSubfolders) override;
    void CheckNamespace(IXMLDOMDocument2* document, const std::wstring& namespaceUri) override;
    void SetResolveExternals(bool resolveExternals) override;

private:
    CComPtr<IXMLDOMDocument2> CreateDOMDocument(bool validate);
    // Runs the load as Validate and IsValid do; the caught failure, or a placeholder.
    CBaseException TryLoad(const std::wstring& function, const std::wstring& xml, bool validate);
    static std::wstring ValidationFailure(const std::wstring& where, const CBaseException& caught);
    bool EnsureSchemaCache() DTM_REQUIRES(m_lock);
    bool AddSchema(const std::wstring& folder, const std::wstring& path) DTM_REQUIRES(m_lock);
    void SetParseError(IXMLDOMDocument2* document);
    static void CollectSchemaFiles(const std::wstring& folder, std::vector<std::wstring>& paths,
                                   bool recurse);

    CLock m_lock;
    std::wstring m_lastParseError DTM_GUARDED_BY(m_lock);
    CComPtr<IXMLDOMSchemaCollection> m_schemaCache DTM_GUARDED_BY(m_lock);
    bool m_resolveExternals = false;
};
