#include "platform/xml/DomDocument.h"

#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/Stream.h"
#include "platform/win32/Path.h"
#include "platform/xml/DomCollections.h"
#include "platform/xml/SchemaCollection.h"
#include "platform/xml/XdrValidator.h"
#include "platform/xml/XmlWriter.h"
#include "platform/xml/XslPattern.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace xml::detail {

namespace {

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = std::move(s).str();
    return !f.bad();
}

std::string LowerAscii(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The encoding a saved document is written in: the declaration's (node or "xml" PI), else UTF-8.
std::string SaveEncoding(const CXmlStore& s) {
    for (pugi::xml_node c = s.doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_declaration)
            return LowerAscii(c.attribute("encoding").value());
        if (c.type() == pugi::node_pi && std::strcmp(c.name(), "xml") == 0) {
            std::string_view d = c.value();
            size_t e = d.find("encoding");
            size_t q = e == std::string_view::npos ? e : d.find_first_of("\"'", e);
            size_t q2 = q == std::string_view::npos ? q : d.find(d[q], q + 1);
            if (q2 != std::string_view::npos)
                return LowerAscii(std::string(d.substr(q + 1, q2 - q - 1)));
        }
        if (c.type() == pugi::node_element)
            break;
    }
    return {};
}

std::string Encode(const std::string& utf8, const std::string& encoding) {
    if (encoding == "utf-16" || encoding == "unicode" || encoding == "utf-16le")
        return "\xFF\xFE" + text::ToUtf16LeBytes(WideFromUtf8(utf8));
    if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "windows-1252" ||
        encoding == "cp1252")
        return text::ToAnsi(WideFromUtf8(utf8));
    return utf8;
}

CSchemaCollection* SchemaImpl(IXMLDOMSchemaCollection* p) {
    return p ? dynamic_cast<CSchemaCollection*>(p) : nullptr;
}

xdr::NamespaceHook HookFor(const CXmlStore& s) {
    return [&s](pugi::xml_node e, pugi::xml_attribute a) -> std::optional<std::string> {
        const void* key =
            a ? static_cast<const void*>(a.internal_object()) : static_cast<const void*>(e.internal_object());
        if (const std::string* ns = s.CreatedNamespace(key))
            return *ns;
        return std::nullopt;
    };
}

void SetViolation(const CXmlStore& s, const std::string& text, const xdr::Violation& v, ParseErrorInfo& err) {
    err.errorCode = errors::kValidation;
    err.reason = v.reason;
    ptrdiff_t off = v.node ? v.node.offset_debug() : -1;
    if (off >= 0 && !text.empty())
        SetPosition(text, static_cast<size_t>(off), err);
    (void)s;
}

std::wstring NodeTypeName(std::wstring t) {
    return text::ToLower(t);
}

} // namespace

CDomDocument::CDomDocument() : m_store(std::make_shared<CXmlStore>()) {
    m_store->owner = this;
}

CDomDocument::~CDomDocument() {
    if (m_store->owner == this)
        m_store->owner = nullptr;
}

HRESULT CDomDocument::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNode ||
        riid == IID_IXMLDOMDocument || riid == IID_IXMLDOMDocument2)
        *ppv = static_cast<IXMLDOMDocument2*>(this);
    else if (riid == IID_ISupportErrorInfo)
        *ppv = static_cast<ISupportErrorInfo*>(this);
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

bool CDomDocument::LoadUtf8(std::string utf8, const std::wstring& url) {
    auto store = std::make_shared<CXmlStore>();
    ParseErrorInfo err;
    ParseOptions options;
    options.preserveWhiteSpace = m_preserveWhiteSpace;
    bool ok = ParseUtf8(store->doc, utf8, options, err);
    if (ok && m_validateOnParse) {
        if (CSchemaCollection* schemas = SchemaImpl(m_schemas)) {
            if (auto v = xdr::Validate(store->doc, schemas->Snapshot(), HookFor(*store))) {
                SetViolation(*store, utf8, *v, err);
                store->doc.reset();
                ok = false;
            }
        }
    }
    err.url = url;
    if (m_store->owner == this)
        m_store->owner = nullptr;
    m_store = std::move(store);
    m_store->owner = this;
    m_url = url;
    m_error = ok ? ParseErrorInfo{} : err;
    if (ok)
        m_error.url = url;
    return ok;
}

HRESULT CDomDocument::Fail(const std::wstring& reason, VARIANT_BOOL* ok) {
    if (ok)
        *ok = VARIANT_FALSE;
    (void)reason;
    return S_FALSE;
}

HRESULT CDomDocument::loadXML(BSTR text, VARIANT_BOOL* ok) {
    std::string utf8;
    AppendUtf8(utf8, com::BstrView(text));
    bool loaded = LoadUtf8(std::move(utf8), std::wstring());
    if (ok)
        *ok = loaded ? VARIANT_TRUE : VARIANT_FALSE;
    return loaded ? S_OK : S_FALSE;
}

HRESULT CDomDocument::load(VARIANT source, VARIANT_BOOL* ok) {
    if (ok)
        *ok = VARIANT_FALSE;
    const VARIANT* v = &source;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    if (v->vt != VT_BSTR)
        return E_INVALIDARG;
    std::wstring url(com::BstrView(v->bstrVal));
    std::wstring path = url;
    if (path.compare(0, 8, L"file:///") == 0)
        path = path.substr(8);
    else if (path.compare(0, 7, L"file://") == 0)
        path = path.substr(7);
    std::string bytes, utf8;
    bool remote = path.find(L"://") != std::wstring::npos;
    if (remote || !ReadFile(win32::NativePath(path), bytes)) {
        // Nothing is ever fetched from the network; a file that cannot be read fails the load.
        auto store = std::make_shared<CXmlStore>();
        if (m_store->owner == this)
            m_store->owner = nullptr;
        m_store = store;
        m_store->owner = this;
        m_url = url;
        m_error = ParseErrorInfo{};
        m_error.errorCode = errors::kObjectNotFound;
        m_error.reason = L"The system cannot locate the object specified.";
        m_error.url = url;
        return Fail(m_error.reason, ok);
    }
    ParseErrorInfo err;
    if (!DecodeToUtf8(bytes, utf8, err)) {
        LoadUtf8(std::string(), url);
        err.url = url;
        m_error = err;
        return Fail(err.reason, ok);
    }
    bool loaded = LoadUtf8(std::move(utf8), url);
    if (ok)
        *ok = loaded ? VARIANT_TRUE : VARIANT_FALSE;
    return loaded ? S_OK : S_FALSE;
}

HRESULT CDomDocument::save(VARIANT destination) {
    const VARIANT* v = &destination;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    std::string utf8;
    WriteXml(*m_store, NodeRef{m_store->doc.root(), {}}, utf8, true);
    std::string bytes = Encode(utf8, SaveEncoding(*m_store));
    if (v->vt == VT_BSTR) {
        std::ofstream f(win32::NativePath(com::BstrView(v->bstrVal)), std::ios::binary | std::ios::trunc);
        if (!f)
            return ReportError(E_ACCESSDENIED, L"The file cannot be written.", IID_IXMLDOMDocument);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        f.close();
        return f ? S_OK : ReportError(E_FAIL, L"The file cannot be written.", IID_IXMLDOMDocument);
    }
    IUnknown* unk = v->vt == VT_UNKNOWN ? v->punkVal : v->vt == VT_DISPATCH ? v->pdispVal : nullptr;
    if (!unk)
        return E_INVALIDARG;
    NodeImpl other;
    if (GetImpl(unk, &other) && !other.node) {
        other.doc->LoadUtf8(utf8, std::wstring());
        return S_OK;
    }
    CComPtr<IStream> stream;
    if (SUCCEEDED(unk->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream.p))) && stream) {
        ULONG written = 0;
        return stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    }
    return E_INVALIDARG;
}

HRESULT CDomDocument::get_doctype(IXMLDOMDocumentType** p) {
    return NullResult(p);
}
HRESULT CDomDocument::get_implementation(IXMLDOMImplementation** p) {
    if (p)
        *p = nullptr;
    return E_NOTIMPL;
}

HRESULT CDomDocument::get_documentElement(IXMLDOMElement** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    for (pugi::xml_node c = m_store->doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && !m_store->IsLimbo(c))
            return WrapNodeAs(this, m_store, NodeRef{c, {}}, p);
    return S_FALSE;
}

HRESULT CDomDocument::putref_documentElement(IXMLDOMElement* e) {
    if (!e)
        return E_INVALIDARG;
    CComPtr<IXMLDOMElement> old;
    get_documentElement(&old);
    CComPtr<IXMLDOMNode> out;
    if (old)
        return replaceChild(e, old, &out);
    return appendChild(e, &out);
}

HRESULT CDomDocument::CreateDetached(DOMNodeType type, std::wstring_view name, std::wstring_view data,
                                     const std::wstring* nsUri, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::wstring why;
    if ((type == NODE_ELEMENT || type == NODE_ATTRIBUTE || type == NODE_PROCESSING_INSTRUCTION) &&
        !IsValidName(name, &why))
        return ReportError(E_FAIL, why, IID_IXMLDOMDocument);
    std::string n, d;
    AppendUtf8(n, name);
    AppendUtf8(d, data);
    CXmlStore& s = *m_store;
    std::string uri;
    if (nsUri)
        AppendUtf8(uri, *nsUri);
    bool prefixed = name.find(L':') != std::wstring_view::npos;
    if (type == NODE_ATTRIBUTE) {
        pugi::xml_node holder = s.NewAttributeHolder();
        pugi::xml_attribute a = holder.append_attribute(n.c_str());
        if (!uri.empty())
            s.SetCreatedNamespace(a.internal_object(), uri);
        return WrapNode(this, m_store, NodeRef{holder, a}, out);
    }
    pugi::xml_node_type pt;
    switch (type) {
    case NODE_ELEMENT:
        pt = pugi::node_element;
        break;
    case NODE_TEXT:
        pt = pugi::node_pcdata;
        break;
    case NODE_CDATA_SECTION:
        pt = pugi::node_cdata;
        break;
    case NODE_COMMENT:
        pt = pugi::node_comment;
        break;
    case NODE_PROCESSING_INSTRUCTION:
        pt = pugi::node_pi;
        break;
    default:
        return ReportError(E_NOTIMPL, L"This node type cannot be created.", IID_IXMLDOMDocument);
    }
    pugi::xml_node node = s.Limbo().append_child(pt);
    if (pt == pugi::node_element || pt == pugi::node_pi)
        node.set_name(n.c_str());
    if (pt != pugi::node_element)
        node.set_value(d.c_str());
    // A created element keeps the namespace it was created in (none for createElement of an
    // unprefixed name), whatever default namespace the place it lands in has.
    if (pt == pugi::node_element && (!uri.empty() || !prefixed))
        s.SetCreatedNamespace(node.internal_object(), uri);
    return WrapNode(this, m_store, NodeRef{node, {}}, out);
}

HRESULT CDomDocument::createElement(BSTR tagName, IXMLDOMElement** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    CComPtr<IXMLDOMNode> n;
    HRESULT hr = CreateDetached(NODE_ELEMENT, com::BstrView(tagName), {}, nullptr, &n);
    if (FAILED(hr))
        return hr;
    return n->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(p));
}

HRESULT CDomDocument::createDocumentFragment(IXMLDOMDocumentFragment** p) {
    if (p)
        *p = nullptr;
    return E_NOTIMPL;
}

template <class I>
static HRESULT CreateAs(CDomDocument* d, DOMNodeType t, std::wstring_view name, std::wstring_view data,
                        I** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    CComPtr<IXMLDOMNode> n;
    HRESULT hr = d->CreateDetached(t, name, data, nullptr, &n);
    if (FAILED(hr))
        return hr;
    return n->QueryInterface(__uuidof(I), reinterpret_cast<void**>(p));
}

HRESULT CDomDocument::createTextNode(BSTR data, IXMLDOMText** p) {
    return CreateAs(this, NODE_TEXT, {}, com::BstrView(data), p);
}
HRESULT CDomDocument::createComment(BSTR data, IXMLDOMComment** p) {
    return CreateAs(this, NODE_COMMENT, {}, com::BstrView(data), p);
}
HRESULT CDomDocument::createCDATASection(BSTR data, IXMLDOMCDATASection** p) {
    return CreateAs(this, NODE_CDATA_SECTION, {}, com::BstrView(data), p);
}
HRESULT CDomDocument::createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** p) {
    return CreateAs(this, NODE_PROCESSING_INSTRUCTION, com::BstrView(target), com::BstrView(data), p);
}
HRESULT CDomDocument::createAttribute(BSTR name, IXMLDOMAttribute** p) {
    return CreateAs(this, NODE_ATTRIBUTE, com::BstrView(name), {}, p);
}
HRESULT CDomDocument::createEntityReference(BSTR, IXMLDOMEntityReference** p) {
    if (p)
        *p = nullptr;
    return E_NOTIMPL;
}

HRESULT CDomDocument::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** p) {
    return ops::GetElementsByTagName(Ctx(), tagName, p);
}

HRESULT CDomDocument::createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    long t = NODE_INVALID;
    if (type.vt == VT_BSTR) {
        static const std::pair<const wchar_t*, DOMNodeType> names[] = {
            {L"element", NODE_ELEMENT},
            {L"attribute", NODE_ATTRIBUTE},
            {L"text", NODE_TEXT},
            {L"cdatasection", NODE_CDATA_SECTION},
            {L"comment", NODE_COMMENT},
            {L"processinginstruction", NODE_PROCESSING_INSTRUCTION},
            {L"entityreference", NODE_ENTITY_REFERENCE},
            {L"documentfragment", NODE_DOCUMENT_FRAGMENT},
        };
        std::wstring want = NodeTypeName(std::wstring(com::BstrView(type.bstrVal)));
        for (const auto& [n, v] : names)
            if (want == n)
                t = v;
        if (t == NODE_INVALID)
            return ReportError(E_INVALIDARG, L"Unknown node type '" + want + L"'.", IID_IXMLDOMDocument);
    } else {
        CComVariant n;
        if (FAILED(VariantChangeType(&n, &type, 0, VT_I4)))
            return E_INVALIDARG;
        t = n.lVal;
    }
    std::wstring ns(com::BstrView(namespaceURI));
    std::wstring_view nm = com::BstrView(name);
    switch (t) {
    case NODE_ELEMENT:
    case NODE_ATTRIBUTE:
    case NODE_PROCESSING_INSTRUCTION:
        return CreateDetached(static_cast<DOMNodeType>(t), nm, {}, &ns, p);
    case NODE_TEXT:
    case NODE_CDATA_SECTION:
    case NODE_COMMENT:
        return CreateDetached(static_cast<DOMNodeType>(t), {}, {}, nullptr, p);
    default:
        return ReportError(E_NOTIMPL, L"This node type cannot be created.", IID_IXMLDOMDocument);
    }
}

HRESULT CDomDocument::nodeFromID(BSTR, IXMLDOMNode** p) {
    return NullResult(p);
}

HRESULT CDomDocument::get_readyState(long* p) {
    if (!p)
        return E_POINTER;
    *p = 4; // completed: loading is always synchronous
    return S_OK;
}

HRESULT CDomDocument::get_parseError(IXMLDOMParseError** p) {
    if (!p)
        return E_POINTER;
    CComPtr<CDomParseError> e = MakeComObject<CDomParseError>(m_error);
    *p = e.Detach();
    return S_OK;
}

HRESULT CDomDocument::get_url(BSTR* p) {
    if (!p)
        return E_POINTER;
    if (m_url.empty()) {
        *p = nullptr;
        return S_FALSE;
    }
    return OutBstrW(p, m_url);
}

HRESULT CDomDocument::get_async(VARIANT_BOOL* p) {
    return SetBool(p, m_async);
}
HRESULT CDomDocument::put_async(VARIANT_BOOL v) {
    m_async = v != VARIANT_FALSE;
    return S_OK;
}
HRESULT CDomDocument::abort() {
    return S_OK;
}
HRESULT CDomDocument::get_validateOnParse(VARIANT_BOOL* p) {
    return SetBool(p, m_validateOnParse);
}
HRESULT CDomDocument::put_validateOnParse(VARIANT_BOOL v) {
    m_validateOnParse = v != VARIANT_FALSE;
    return S_OK;
}
HRESULT CDomDocument::get_resolveExternals(VARIANT_BOOL* p) {
    return SetBool(p, m_resolveExternals);
}
HRESULT CDomDocument::put_resolveExternals(VARIANT_BOOL v) {
    // Kept for reading back only: external entities and DTDs are never fetched.
    m_resolveExternals = v != VARIANT_FALSE;
    return S_OK;
}
HRESULT CDomDocument::get_preserveWhiteSpace(VARIANT_BOOL* p) {
    return SetBool(p, m_preserveWhiteSpace);
}
HRESULT CDomDocument::put_preserveWhiteSpace(VARIANT_BOOL v) {
    m_preserveWhiteSpace = v != VARIANT_FALSE;
    return S_OK;
}

HRESULT CDomDocument::get_namespaces(IXMLDOMSchemaCollection** p) {
    if (!p)
        return E_POINTER;
    std::vector<std::wstring> uris;
    std::vector<std::string> seen;
    auto add = [&](std::string_view uri) {
        if (uri.empty() || uri == kXmlnsNamespace || uri == kXmlNamespace)
            return;
        for (const auto& s : seen)
            if (s == uri)
                return;
        seen.emplace_back(uri);
        uris.push_back(WideFromUtf8(uri));
    };
    const CXmlStore& s = *m_store;
    WalkSubtree(
        s, s.doc.root(),
        [&](pugi::xml_node n) {
            if (n.type() == pugi::node_element)
                add(s.NamespaceOf(NodeRef{n, {}}));
        },
        [&](pugi::xml_node e, pugi::xml_attribute a) {
            if (e.type() == pugi::node_element)
                add(s.NamespaceOf(NodeRef{e, a}));
        });
    CComPtr<CSchemaCollection> c = MakeComObject<CSchemaCollection>(std::move(uris));
    *p = c.Detach();
    return S_OK;
}

HRESULT CDomDocument::get_schemas(VARIANT* p) {
    if (!p)
        return E_POINTER;
    VariantInit(p);
    if (!m_schemas) {
        p->vt = VT_NULL;
        return S_FALSE;
    }
    p->vt = VT_DISPATCH;
    p->pdispVal = m_schemas.p;
    m_schemas->AddRef();
    return S_OK;
}

HRESULT CDomDocument::putref_schemas(VARIANT v) {
    const VARIANT* x = &v;
    if (x->vt == (VT_BYREF | VT_VARIANT) && x->pvarVal)
        x = x->pvarVal;
    IUnknown* unk = nullptr;
    if (x->vt == VT_DISPATCH)
        unk = x->pdispVal;
    else if (x->vt == VT_UNKNOWN)
        unk = x->punkVal;
    else if (x->vt != VT_NULL && x->vt != VT_EMPTY)
        return E_INVALIDARG;
    if (!unk) {
        m_schemas = nullptr;
        return S_OK;
    }
    CComPtr<IXMLDOMSchemaCollection> c;
    if (FAILED(unk->QueryInterface(IID_IXMLDOMSchemaCollection, reinterpret_cast<void**>(&c.p))))
        return E_INVALIDARG;
    m_schemas = c;
    return S_OK;
}

HRESULT CDomDocument::validate(IXMLDOMParseError** p) {
    if (p)
        *p = nullptr;
    ParseErrorInfo err;
    CSchemaCollection* schemas = SchemaImpl(m_schemas);
    if (!schemas) {
        err.errorCode = errors::kValidation;
        err.reason = L"No schema collection is set for validation.";
    } else if (auto v = xdr::Validate(m_store->doc, schemas->Snapshot(), HookFor(*m_store))) {
        SetViolation(*m_store, std::string(), *v, err);
    }
    if (p) {
        CComPtr<CDomParseError> e = MakeComObject<CDomParseError>(err);
        *p = e.Detach();
    }
    return err.errorCode ? S_FALSE : S_OK;
}

HRESULT CDomDocument::setProperty(BSTR name, VARIANT value) {
    std::wstring_view n = com::BstrView(name);
    CComVariant t;
    if (FAILED(VariantChangeType(&t, &value, 0, VT_BSTR)))
        return ReportError(E_INVALIDARG, L"The property value must be text.", IID_IXMLDOMDocument2);
    std::wstring_view v = com::BstrView(t.bstrVal);
    if (n == L"SelectionNamespaces") {
        NamespaceBindings b;
        if (!ParseSelectionNamespaces(v, b))
            return ReportError(E_FAIL,
                               L"SelectionNamespaces property value is invalid: '" + std::wstring(v) + L"'.",
                               IID_IXMLDOMDocument2);
        m_selectionNs.swap(b);
        m_selectionNsText.assign(v);
        return S_OK;
    }
    if (n == L"SelectionLanguage") {
        if (v == L"XPath")
            m_xpath = true;
        else if (v == L"XSLPattern")
            m_xpath = false;
        else
            return ReportError(E_FAIL, L"SelectionLanguage must be 'XPath' or 'XSLPattern'.",
                               IID_IXMLDOMDocument2);
        return S_OK;
    }
    return ReportError(E_FAIL, L"Property name is invalid: '" + std::wstring(n) + L"'.",
                       IID_IXMLDOMDocument2);
}

HRESULT CDomDocument::getProperty(BSTR name, VARIANT* value) {
    if (!value)
        return E_POINTER;
    VariantInit(value);
    std::wstring_view n = com::BstrView(name);
    if (n == L"SelectionNamespaces") {
        value->vt = VT_BSTR;
        value->bstrVal = com::AllocBstr(m_selectionNsText);
        return S_OK;
    }
    if (n == L"SelectionLanguage") {
        value->vt = VT_BSTR;
        value->bstrVal = com::AllocBstr(m_xpath ? L"XPath" : L"XSLPattern");
        return S_OK;
    }
    return ReportError(E_FAIL, L"Property name is invalid: '" + std::wstring(n) + L"'.",
                       IID_IXMLDOMDocument2);
}

} // namespace xml::detail

// ---- creation and registration -----------------------------------------------------------------

namespace xml {

HRESULT CreateDocument(IXMLDOMDocument2** document) {
    if (!document)
        return E_POINTER;
    CComPtr<detail::CDomDocument> d = MakeComObject<detail::CDomDocument>();
    *document = d.Detach();
    return S_OK;
}

HRESULT CreateSchemaCache(IXMLDOMSchemaCollection** cache) {
    if (!cache)
        return E_POINTER;
    CComPtr<detail::CSchemaCollection> c = MakeComObject<detail::CSchemaCollection>();
    *cache = c.Detach();
    return S_OK;
}

namespace {

template <class Make> com::ClassCreator Creator(Make make) {
    return [make](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        CComPtr<IUnknown> obj;
        HRESULT hr = make(&obj.p);
        if (FAILED(hr))
            return hr;
        return obj->QueryInterface(riid, ppv);
    };
}

HRESULT MakeDocument(IUnknown** out) {
    IXMLDOMDocument2* d = nullptr;
    HRESULT hr = CreateDocument(&d);
    *out = d;
    return hr;
}

HRESULT MakeCache(IUnknown** out) {
    IXMLDOMSchemaCollection* c = nullptr;
    HRESULT hr = CreateSchemaCache(&c);
    *out = c;
    return hr;
}

// The version-independent classes ("Msxml2.DOMDocument", "Msxml2.XMLSchemaCache") make the same
// objects as the 3.0 ones.
constexpr CLSID kDocumentVersionIndependent = DTM_GUID("{F6D90F11-9C73-11D3-B32E-00C04F990BB4}");
constexpr CLSID kSchemaCacheVersionIndependent = DTM_GUID("{373984C9-B845-449B-91E7-45AC83036ADE}");

struct Registration {
    Registration() {
        com::RegisterBuiltinClass(CLSID_DOMDocument30, L"Msxml2.DOMDocument.3.0", Creator(MakeDocument));
        com::RegisterBuiltinClass(kDocumentVersionIndependent, L"Msxml2.DOMDocument", Creator(MakeDocument));
        com::RegisterBuiltinClass(CLSID_XMLSchemaCache30, L"Msxml2.XMLSchemaCache.3.0", Creator(MakeCache));
        com::RegisterBuiltinClass(kSchemaCacheVersionIndependent, L"Msxml2.XMLSchemaCache",
                                  Creator(MakeCache));
    }
};
const Registration g_registration;

} // namespace
} // namespace xml
