// CSchemaCollection: the built-in class XMLSchemaCache30 - XDR schemas by namespace URI, compiled
// once when added and shared by every document that validates against the collection. Also the
// read-only list of namespace URIs that a document's `namespaces` returns.
//
// Thread: any (locked); the compiled schemas are immutable.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/XdrSchema.h"
#include "platform/xml/XmlDom.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xml::detail {

class CSchemaCollection
    : public CComObjectBase<CSchemaCollection, IXMLDOMSchemaCollection, ISupportErrorInfo> {
public:
    CSchemaCollection() = default;
    // The read-only namespace list of a document.
    explicit CSchemaCollection(std::vector<std::wstring> namespaces);

    // add(uri, path) loads the XDR schema file (a Windows path) or takes a DOM document holding
    // one; a schema that does not load fails with E_FAIL and an error object naming the reason.
    // A second add of the same URI replaces the schema. get answers the schema's root element
    // (a new read-only copy each time), S_FALSE with null when the URI has none.
    HRESULT add(BSTR namespaceURI, VARIANT var) override;
    HRESULT get(BSTR namespaceURI, IXMLDOMNode** schemaNode) override;
    HRESULT remove(BSTR namespaceURI) override;
    HRESULT get_length(long* length) override;
    HRESULT get_namespaceURI(long index, BSTR* uri) override;
    HRESULT addCollection(IXMLDOMSchemaCollection* other) override;
    HRESULT get__newEnum(IUnknown** p) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    void* QueryInterfaceExtra(REFIID riid);

    // The schemas by namespace URI, for validation.
    std::map<std::wstring, std::shared_ptr<const xdr::Schema>> Snapshot() const;

private:
    struct Entry {
        std::wstring uri;
        std::shared_ptr<const xdr::Schema> schema;
        std::string text; // the schema document (UTF-8), for get
    };

    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
    bool m_readOnly = false;
};

} // namespace xml::detail
