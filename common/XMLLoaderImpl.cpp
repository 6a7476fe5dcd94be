#include "common/XMLLoaderImpl.h"

#include "common/AutoLock.h"
#include "common/ExceptionGuards.h"
#include "common/Paths.h"
#include "common/Services.h"
#include "common/StringUtilities.h"
#include "common/XMLComHelpers.h"
#include "platform/com/Activation.h"
#include "platform/win32/File.h"

namespace {

std::wstring Hex(ULONG value) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// Creates an in-process object of the class, running, and asks it for I; null on any failure.
template <class I> CComPtr<I> CreateRunning(REFCLSID classId) {
    CComPtr<IUnknown> unknown;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown))) ||
        !unknown)
        return nullptr;
    if (FAILED(OleRun(unknown)))
        return nullptr;
    CComPtr<I> result;
    if (FAILED(unknown->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&result))))
        return nullptr;
    return result;
}

CComVariant DispatchVariant(IDispatch* object) {
    CComVariant value;
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    object->AddRef();
    return value;
}

// Finds the folder's entries once; closes the search when done.
class CFindScope {
public:
    CFindScope(const std::wstring& pattern, WIN32_FIND_DATAW& data)
        : m_handle(FindFirstFileW(pattern.c_str(), &data)) {}
    ~CFindScope() {
        if (m_handle != INVALID_HANDLE_VALUE)
            FindClose(m_handle);
    }
    CFindScope(const CFindScope&) = delete;
    CFindScope& operator=(const CFindScope&) = delete;

    bool Found() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAW& data) { return FindNextFileW(m_handle, &data) != FALSE; }

private:
    HANDLE m_handle;
};

} // namespace

CXMLLoader& GetXMLLoader() {
    static CXMLLoaderImpl loader;
    return loader;
}

CXMLLoaderImpl::CXMLLoaderImpl() = default;

CXMLLoaderImpl::~CXMLLoaderImpl() {
    m_lastParseError.clear();
    m_schemaCache = nullptr;
}

CComPtr<IXMLDOMDocument2> CXMLLoaderImpl::CreateDOMDocument(bool validate) {
    CComPtr<IXMLDOMDocument2> document = CreateRunning<IXMLDOMDocument2>(CLSID_DOMDocument30);
    if (!document)
        throw CBaseException(DTM_LOCATION(L"CXMLLoaderImpl::CreateDOMDocument"),
                             ERR_COM_OBJECT_CREATION_FAILED, L"CLSID_DOMDocument30");
    xmlcom::Check(document->put_async(VARIANT_FALSE), document.p);
    if (validate) {
        CAutoLock lock(m_lock);
        if (!m_schemaCache)
            GetLogger().Log(LOG_LEVEL_WARNING, L"", DTM_LOCATION(L"CXMLLoaderImpl::CreateDOMDocument"),
                            L"XML validation not possible. Schema cache is not available yet!", L"");
        // Documents validated here come from outside (the frame, stored data sets): they never make
        // the DTM read a file or fetch a URL. The schemas come from the cache alone.
        xmlcom::Check(document->put_resolveExternals(VARIANT_FALSE), document.p);
        if (m_schemaCache)
            xmlcom::Check(document->putref_schemas(DispatchVariant(m_schemaCache)), document.p);
        else
            xmlcom::Check(document->put_validateOnParse(VARIANT_FALSE), document.p);
    } else {
        xmlcom::Check(document->put_validateOnParse(VARIANT_FALSE), document.p);
        xmlcom::Check(document->put_resolveExternals(m_resolveExternals ? VARIANT_TRUE : VARIANT_FALSE),
                      document.p);
    }
    return document;
}

CComPtr<IXMLDOMDocument2> CXMLLoaderImpl::LoadFromString(const std::wstring& xml, bool validate,
                                                         const INamespaceManager& namespaces) {
    CAutoLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> document = CreateDOMDocument(validate);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    CComBSTR text(xml);
    if (FAILED(document->loadXML(text, &loaded)) || loaded != VARIANT_TRUE) {
        SetParseError(document);
        throw CBaseException(DTM_LOCATION(L"CXMLLoaderImpl::LoadFromString"), ERR_INVALID_XML_FORMAT,
                             m_lastParseError);
    }
    namespaces.Apply(document);
    return document;
}

CComPtr<IXMLDOMDocument2> CXMLLoaderImpl::LoadFromFile(const std::wstring& path, bool validate,
                                                       const INamespaceManager& namespaces) {
    CAutoLock lock(m_lock);
    CComPtr<IXMLDOMDocument2> document = CreateDOMDocument(validate);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(document->load(CComVariant(path), &loaded)) || loaded != VARIANT_TRUE) {
        SetParseError(document);
        throw CBaseException(DTM_LOCATION(L"CXMLLoaderImpl::LoadFromFile"), ERR_INVALID_XML_FORMAT,
                             m_lastParseError);
    }
    namespaces.Apply(document);
    return document;
}

void CXMLLoaderImpl::SetParseError(IXMLDOMDocument2* document) {
    CAutoLock lock(m_lock);
    m_lastParseError.clear();
    CComPtr<IXMLDOMParseError> error;
    if (FAILED(document->get_parseError(&error)) || !error)
        return;
    long code = 0, line = 0, linePosition = 0, filePosition = 0;
    CComBSTR reason, source, url;
    error->get_errorCode(&code);
    error->get_line(&line);
    error->get_linepos(&linePosition);
    error->get_filepos(&filePosition);
    error->get_reason(&reason);
    error->get_srcText(&source);
    error->get_url(&url);

    std::wstring text = L"Error #: " + Hex(static_cast<ULONG>(code));
    text += L"\n Line #: " + std::to_wstring(line);
    text += L"\n LinePos #: " + std::to_wstring(linePosition);
    text += L"\n Position in File #: " + std::to_wstring(filePosition);
    if (reason.Length() != 0)
        text += L"\n Reason in File #: " + reason.str();
    if (source.Length() != 0)
        text += L"\n Source Text #: " + source.str();
    if (url.Length() != 0)
        text += L"\n Document URL #: " + url.str();
    m_lastParseError = text;
}

CBaseException CXMLLoaderImpl::TryLoad(const std::wstring& function, const std::wstring& xml, bool validate) {
    CBaseException caught;
    try {
        LoadFromString(xml, validate, GetNullNamespaceManager());
    } catch (...) {
        caught = ConvertCaughtException(function, DTM_SOURCE_FILE, __LINE__);
    }
    return caught;
}

std::wstring CXMLLoaderImpl::ValidationFailure(const std::wstring& where, const CBaseException& caught) {
    return L"XML validation at -->" + where + L"<-- failed!\n" + caught.GetMessage();
}

void CXMLLoaderImpl::Validate(const std::wstring& where, const std::wstring& xml, bool validate) {
    CAutoLock lock(m_lock);
    CBaseException caught = TryLoad(L"CXMLLoaderImpl::Validate", xml, validate);
    if (caught.IsSet())
        throw CBaseException(DTM_LOCATION(L"CXMLLoaderImpl::Validate"), ERR_INVALID_XML_FORMAT,
                             ValidationFailure(where, caught));
}

bool CXMLLoaderImpl::IsValid(const std::wstring& where, const std::wstring& xml, bool validate) {
    CAutoLock lock(m_lock);
    CBaseException caught = TryLoad(L"CXMLLoaderImpl::IsValid", xml, validate);
    if (!caught.IsSet())
        return true;
    GetLogger().Log(LOG_LEVEL_WARNING, L"", DTM_LOCATION(L"CXMLLoaderImpl::IsValid"), caught.GetDescription(),
                    ValidationFailure(where, caught));
    return false;
}

std::wstring CXMLLoaderImpl::GetLastParseError() {
    CAutoLock lock(m_lock);
    return m_lastParseError;
}

void CXMLLoaderImpl::ClearSchemaCache() {
    CAutoLock lock(m_lock);
    m_schemaCache = nullptr;
    m_lastParseError.clear();
}

CComPtr<IXMLDOMSchemaCollection> CXMLLoaderImpl::GetSchemaCache() {
    CAutoLock lock(m_lock);
    return m_schemaCache;
}

void CXMLLoaderImpl::SetSchemaCache(IXMLDOMSchemaCollection* cache) {
    CAutoLock lock(m_lock);
    m_schemaCache = cache;
}

void CXMLLoaderImpl::SetResolveExternals(bool resolveExternals) {
    CAutoLock lock(m_lock);
    m_resolveExternals = resolveExternals;
}

bool CXMLLoaderImpl::EnsureSchemaCache() {
    if (!m_schemaCache)
        m_schemaCache = CreateRunning<IXMLDOMSchemaCollection>(CLSID_XMLSchemaCache30);
    return m_schemaCache != nullptr;
}

bool CXMLLoaderImpl::AddSchema(const std::wstring& /*folder*/, const std::wstring& path) {
    // Both separators end a folder here: a file name holds neither.
    const std::wstring uri = L"x-schema:" + CStringUtilities::SubstringAfterLast(path, L"\\/");
    CComBSTR uriText(uri);
    CComPtr<IXMLDOMNode> present;
    if (m_schemaCache->get(uriText, &present) == S_OK && present)
        return false;

    CBaseException caught;
    try {
        xmlcom::Check(m_schemaCache->add(uriText, CComVariant(path)), m_schemaCache.p);
    } catch (...) {
        caught = ConvertCaughtException(L"CXMLLoaderImpl::AddSchema", DTM_SOURCE_FILE, __LINE__);
    }
    if (!caught.IsSet())
        return true;
    GetLogger().Log(LOG_LEVEL_ERROR, L"", caught.GetLocation(), caught.GetDescription(), caught.GetMessage());
    GetLogger().WriteLine(path);
    return false;
}

bool CXMLLoaderImpl::AddSchemas(const std::wstring& folder, const std::vector<std::wstring>& fileNames) {
    CAutoLock lock(m_lock);
    m_lastParseError.clear();
    if (!EnsureSchemaCache())
        return false;
    bool added = false;
    for (const std::wstring& name : fileNames)
        added = AddSchema(folder, JoinPath(folder, name)) || added;
    return added;
}

bool CXMLLoaderImpl::AddSchemasFromFolder(const std::wstring& folder, bool includeSubfolders) {
    CAutoLock lock(m_lock);
    m_lastParseError.clear();
    std::vector<std::wstring> paths;
    CollectSchemaFiles(folder, paths, includeSubfolders);
    if (!EnsureSchemaCache())
        return false;
    bool added = false;
    for (const std::wstring& path : paths)
        added = AddSchema(folder, path) || added;
    return added;
}

void CXMLLoaderImpl::CollectSchemaFiles(const std::wstring& folder, std::vector<std::wstring>& paths,
                                        bool recurse) {
    WIN32_FIND_DATAW entry{};
    CFindScope find(JoinPath(folder, L"*"), entry);
    if (!find.Found())
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (CStringUtilities::StartsWith(name, L"."))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (recurse)
                CollectSchemaFiles(JoinPath(folder, name), paths, recurse);
        } else if (CStringUtilities::EndsWith(CStringUtilities::ToLower(name), L".xml")) {
            paths.push_back(JoinPath(folder, name));
        }
    } while (find.Next(entry));
}

void CXMLLoaderImpl::CheckNamespace(IXMLDOMDocument2* document, const std::wstring& namespaceUri) {
    if (!document)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMSchemaCollection> namespaces;
    if (SUCCEEDED(document->get_namespaces(&namespaces)) && namespaces) {
        long count = 0;
        namespaces->get_length(&count);
        for (long i = 0; i < count; ++i) {
            CComBSTR uri;
            if (SUCCEEDED(namespaces->get_namespaceURI(i, &uri)) && uri.view() == namespaceUri)
                return;
        }
    }
    throw CBaseException(DTM_LOCATION(L"CXMLLoaderImpl::CheckNamespace"), ERR_INVALID_XML_FORMAT,
                         namespaceUri);
}
