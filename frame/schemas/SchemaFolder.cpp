#include "frame/schemas/SchemaFolder.h"

#include "platform/base/Text.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <vector>

namespace frameschemas {

std::string SchemaFolder(Flavour flavour) {
    return std::string(FRAME_SCHEMA_ROOT) + (flavour == Flavour::Fdt12 ? "/FDT1.2/" : "/FDT1.2.1/");
}

namespace {

CComPtr<IXMLDOMSchemaCollection> LoadFolder(Flavour flavour, std::wstring* reason) {
    CComPtr<IXMLDOMSchemaCollection> cache;
    if (FAILED(xml::CreateSchemaCache(&cache)))
        return nullptr;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SchemaFolder(flavour), ec))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    // Referenced schemas need not be added first; a stable order keeps reasons reproducible.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        CComBSTR uri(L"x-schema:" + text::FromUtf8(file.filename().string()));
        if (FAILED(cache->add(uri, CComVariant(text::FromUtf8(file.string()))))) {
            if (reason)
                *reason = L"schema " + text::FromUtf8(file.string()) + L" does not load";
            return nullptr;
        }
    }
    return cache;
}

} // namespace

CComPtr<IXMLDOMSchemaCollection> LoadSchemaCache(Flavour flavour, std::wstring* reason) {
    // The folder is read and compiled once per process (every parent channel of a frame wants
    // it); each caller gets a collection of its own holding the compiled schemas, which are
    // never changed, and collections guard themselves.
    static std::mutex mutex;
    static std::array<CComPtr<IXMLDOMSchemaCollection>, 2> folders;
    std::lock_guard lock(mutex);
    CComPtr<IXMLDOMSchemaCollection>& folder = folders[static_cast<std::size_t>(flavour)];
    if (!folder)
        folder = LoadFolder(flavour, reason);
    CComPtr<IXMLDOMSchemaCollection> cache;
    if (!folder || FAILED(xml::CreateSchemaCache(&cache)) || FAILED(cache->addCollection(folder)))
        return nullptr;
    return cache;
}

CComPtr<IXMLDOMDocument2> LoadValidated(IXMLDOMSchemaCollection* cache, const std::wstring& text,
                                        std::wstring* reason) {
    CComPtr<IXMLDOMDocument2> document;
    if (!cache || FAILED(xml::CreateDocument(&document)))
        return nullptr;
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    CComVariant schemas;
    schemas.vt = VT_DISPATCH;
    schemas.pdispVal = cache;
    cache->AddRef();
    if (FAILED(document->putref_schemas(schemas)))
        return nullptr;
    document->put_validateOnParse(VARIANT_TRUE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    CComBSTR source(text);
    if (SUCCEEDED(document->loadXML(source, &loaded)) && loaded == VARIANT_TRUE)
        return document;
    if (reason) {
        CComPtr<IXMLDOMParseError> error;
        CComBSTR why;
        if (SUCCEEDED(document->get_parseError(&error)) && error)
            error->get_reason(&why);
        *reason = why.Length() ? why.str() : L"not loaded";
    }
    return nullptr;
}

} // namespace frameschemas
