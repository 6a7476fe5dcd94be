#include "platform/xml/DomNode.h"

#include "platform/com/ErrorInfo.h"
#include "platform/xml/DomCollections.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/XmlParser.h"
#include "platform/xml/XmlWriter.h"
#include "platform/xml/XslPattern.h"

#include <cstring>
#include <cwctype>
#include <limits>

namespace xml::detail {

// ---- small helpers -----------------------------------------------------------------------------

HRESULT SetBool(VARIANT_BOOL* out, bool v) {
    if (!out)
        return E_POINTER;
    *out = v ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT SetNull(IUnknown** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return S_FALSE;
}

HRESULT ReportError(HRESULT hr, const std::wstring& description, REFIID iid) {
    CComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        create->SetGUID(iid);
        std::wstring source = L"Msxml2.DOMDocument.3.0";
        create->SetSource(source.data());
        std::wstring d = description;
        create->SetDescription(d.data());
        CComPtr<IErrorInfo> info;
        if (SUCCEEDED(create->QueryInterface(&info.p)))
            SetErrorInfo(0, info);
    }
    return hr;
}

HRESULT OutBstr(BSTR* out, std::string_view utf8) {
    if (!out)
        return E_POINTER;
    // Decoded straight into the BSTR: a serialised document is large, and a wide copy in between
    // would cost as much again.
    size_t n = WideLengthOfUtf8(utf8);
    *out = n <= std::numeric_limits<UINT>::max() / sizeof(wchar_t)
               ? SysAllocStringLen(nullptr, static_cast<UINT>(n))
               : nullptr;
    if (!*out)
        return E_OUTOFMEMORY;
    WriteWideFromUtf8(utf8, *out);
    return S_OK;
}

HRESULT OutBstrW(BSTR* out, std::wstring_view text) {
    if (!out)
        return E_POINTER;
    *out = com::AllocBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::string Utf8Of(BSTR s) {
    std::string r;
    AppendUtf8(r, com::BstrView(s));
    return r;
}

namespace {
bool NameStartChar(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool NameChar(wchar_t c) {
    return NameStartChar(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
} // namespace

bool IsValidName(std::wstring_view name, std::wstring* why) {
    auto fail = [&](const std::wstring& w) {
        if (why)
            *why = w;
        return false;
    };
    if (name.empty())
        return fail(L"An empty name is not allowed.");
    size_t colon = name.find(L':');
    if (colon != std::wstring_view::npos &&
        (colon == 0 || colon + 1 == name.size() || name.find(L':', colon + 1) != std::wstring_view::npos))
        return fail(L"The name '" + std::wstring(name) + L"' is not a valid qualified name.");
    for (size_t i = 0; i < name.size(); ++i) {
        wchar_t c = name[i];
        if (c == L':')
            continue;
        bool start = i == 0 || name[i - 1] == L':';
        if (start ? !NameStartChar(c) : !NameChar(c))
            return fail(std::wstring(start ? L"This name may not begin with the '"
                                           : L"This name may not contain the '") +
                        c + L"' character: '" + std::wstring(name) + L"'.");
    }
    return true;
}

namespace {

DOMNodeType TypeOf(const NodeRef& r) {
    if (r.attr)
        return NODE_ATTRIBUTE;
    switch (r.node.type()) {
    case pugi::node_document:
        return NODE_DOCUMENT;
    case pugi::node_element:
        return NODE_ELEMENT;
    case pugi::node_pcdata:
        return NODE_TEXT;
    case pugi::node_cdata:
        return NODE_CDATA_SECTION;
    case pugi::node_comment:
        return NODE_COMMENT;
    case pugi::node_pi:
    case pugi::node_declaration:
        return NODE_PROCESSING_INSTRUCTION;
    case pugi::node_doctype:
        return NODE_DOCUMENT_TYPE;
    default:
        return NODE_INVALID;
    }
}

// The declaration's pseudo-attributes as processing-instruction data.
std::string DeclarationData(pugi::xml_node n) {
    std::string s;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        if (!s.empty())
            s += ' ';
        s += a.name();
        s += "=\"";
        s += a.value();
        s += '"';
    }
    return s;
}

std::string ValueOf(const NodeRef& r) {
    if (r.attr)
        return r.attr.value();
    if (r.node.type() == pugi::node_declaration)
        return DeclarationData(r.node);
    return r.node.value();
}

void AppendDescendantText(const CXmlStore& store, pugi::xml_node n, std::string& out) {
    WalkSubtree(
        store, n,
        [&](pugi::xml_node x) {
            if (x.type() == pugi::node_pcdata || x.type() == pugi::node_cdata)
                out += x.value();
        },
        [](pugi::xml_node, pugi::xml_attribute) {});
}

// Children as the DOM shows them: without the holder of detached nodes.
pugi::xml_node FirstChildOf(const CXmlStore& s, pugi::xml_node n) {
    pugi::xml_node c = n.first_child();
    while (c && s.IsLimbo(c))
        c = c.next_sibling();
    return c;
}
pugi::xml_node LastChildOf(const CXmlStore& s, pugi::xml_node n) {
    pugi::xml_node c = n.last_child();
    while (c && s.IsLimbo(c))
        c = c.previous_sibling();
    return c;
}
pugi::xml_node NextOf(const CXmlStore& s, pugi::xml_node n) {
    pugi::xml_node c = n.next_sibling();
    while (c && s.IsLimbo(c))
        c = c.next_sibling();
    return c;
}
pugi::xml_node PreviousOf(const CXmlStore& s, pugi::xml_node n) {
    pugi::xml_node c = n.previous_sibling();
    while (c && s.IsLimbo(c))
        c = c.previous_sibling();
    return c;
}

HRESULT OutVariantText(VARIANT* out, std::string_view utf8) {
    if (!out)
        return E_POINTER;
    VariantInit(out);
    out->vt = VT_BSTR;
    out->bstrVal = com::AllocBstr(WideFromUtf8(utf8));
    return S_OK;
}

HRESULT OutVariantNull(VARIANT* out) {
    if (!out)
        return E_POINTER;
    VariantInit(out);
    out->vt = VT_NULL;
    return S_FALSE;
}

bool VariantText(const VARIANT& v, std::string& out) {
    if (v.vt == VT_BSTR) {
        out.clear();
        AppendUtf8(out, com::BstrView(v.bstrVal));
        return true;
    }
    CComVariant t;
    if (FAILED(VariantChangeType(&t, &v, 0, VT_BSTR)))
        return false;
    out.clear();
    AppendUtf8(out, com::BstrView(t.bstrVal));
    return true;
}

bool IsLeaf(const NodeRef& r) {
    return r.attr || (r.node.type() != pugi::node_element && r.node.type() != pugi::node_document);
}

// Visits a subtree and its copy (same shape, limbo left out of the copy) side by side, in the order
// of WalkSubtree: f(node, copy) for nodes and attributes alike.
template <class F> void ParallelWalk(const CXmlStore& from, pugi::xml_node a, pugi::xml_node b, F&& f) {
    auto skipLimbo = [&](pugi::xml_node x) {
        while (x && from.IsLimbo(x))
            x = x.next_sibling();
        return x;
    };
    pugi::xml_node x = a, y = b;
    while (true) {
        f(NodeRef{x, {}}, NodeRef{y, {}});
        for (pugi::xml_attribute p = x.first_attribute(), q = y.first_attribute(); p && q;
             p = p.next_attribute(), q = q.next_attribute())
            f(NodeRef{x, p}, NodeRef{y, q});
        pugi::xml_node cx = skipLimbo(x.first_child()), cy = y.first_child();
        if (cx && cy) {
            x = cx;
            y = cy;
            continue;
        }
        while (true) {
            if (x == a)
                return;
            pugi::xml_node nx = skipLimbo(x.next_sibling()), ny = y.next_sibling();
            if (nx && ny) {
                x = nx;
                y = ny;
                break;
            }
            x = x.parent();
            y = y.parent();
        }
    }
}

// Copies the namespaces of created nodes from one subtree to its copy.
void CopyCreatedNamespaces(const CXmlStore& from, CXmlStore& to, pugi::xml_node a, pugi::xml_node b) {
    if (!from.HasCreatedNamespaces())
        return;
    ParallelWalk(from, a, b, [&](const NodeRef& x, const NodeRef& y) {
        if (const std::string* ns = from.CreatedNamespace(x.Key()))
            to.SetCreatedNamespace(y.Key(), *ns);
    });
}

// Calls f(copy, uri) for the nodes of the copy whose originals in top's subtree take their
// namespace from top's ancestors.
template <class F>
void ForEachOuterNamespace(const CXmlStore& from, pugi::xml_node top, pugi::xml_node copyTop, F&& f) {
    CXmlStore::OuterPins pins = from.OuterNamespaces(top);
    if (pins.empty())
        return;
    size_t ordinal = 0, next = 0;
    ParallelWalk(from, top, copyTop, [&](const NodeRef&, const NodeRef& y) {
        if (next < pins.size() && pins[next].first == ordinal)
            f(y, pins[next++].second);
        ++ordinal;
    });
}

// A copy of from's subtree top (its copy in `to` is copyTop) keeps the namespaces that top's
// ancestors gave it.
void CopyOuterNamespaces(const CXmlStore& from, pugi::xml_node top, CXmlStore& to, pugi::xml_node copyTop) {
    ForEachOuterNamespace(from, top, copyTop, [&](const NodeRef& y, const std::string& uri) {
        to.SetCreatedNamespace(y.Key(), uri);
    });
}

bool IsAncestorOrSelf(pugi::xml_node candidate, pugi::xml_node n) {
    for (; n; n = n.parent())
        if (n == candidate)
            return true;
    return false;
}

pugi::xml_node DocumentElementOf(const CXmlStore& s) {
    for (pugi::xml_node c = s.doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && !s.IsLimbo(c))
            return c;
    return {};
}

// Inserts newChild under the context node, before `before` (null: at the end).
HRESULT Insert(const NodeCtx& c, IXMLDOMNode* newChild, pugi::xml_node before, IXMLDOMNode** out) {
    if (out)
        *out = nullptr;
    if (!newChild)
        return E_INVALIDARG;
    NodeImpl child;
    if (!GetImpl(newChild, &child))
        return ReportError(E_INVALIDARG, L"The node was not created by this DOM.", IID_IXMLDOMNode);
    if (!child.node)
        return ReportError(E_FAIL, L"A document cannot be inserted as a child.", IID_IXMLDOMNode);
    if (child.ref.attr)
        return ReportError(E_FAIL, L"An attribute cannot be inserted as a child node.", IID_IXMLDOMNode);
    if (c.ref.attr || (c.ref.node.type() != pugi::node_element && c.ref.node.type() != pugi::node_document))
        return ReportError(E_FAIL, L"This node type does not take children.", IID_IXMLDOMNode);
    CXmlStore& target = *c.store;
    pugi::xml_node parent = c.ref.node;
    const bool toDocument = parent.type() == pugi::node_document;
    pugi::xml_node moving = child.ref.node;
    const bool sameStore = child.store->get() == &target;
    if (toDocument) {
        pugi::xml_node_type t = moving.type();
        if (t == pugi::node_pcdata || t == pugi::node_cdata)
            return ReportError(E_FAIL, L"Text cannot be inserted at the top level of a document.",
                               IID_IXMLDOMNode);
        if (t == pugi::node_element) {
            pugi::xml_node root = DocumentElementOf(target);
            if (root && !(sameStore && root == moving))
                return ReportError(E_FAIL, L"Only one top level element is allowed in an XML document.",
                                   IID_IXMLDOMNode);
        }
    } else if (moving.type() == pugi::node_declaration) {
        return ReportError(E_FAIL, L"The XML declaration belongs at the top of a document.", IID_IXMLDOMNode);
    }

    target.Touch();
    if (sameStore) {
        if (IsAncestorOrSelf(moving, parent))
            return ReportError(E_FAIL, L"A node cannot be inserted below itself.", IID_IXMLDOMNode);
        if (before != moving) {
            const bool detached = target.IsDetached(moving);
            if (!detached)
                target.PinOuterNamespaces(moving);
            pugi::xml_node oldTop = detached ? target.DetachedTopOf(moving) : pugi::xml_node();
            pugi::xml_node moved =
                before ? parent.insert_move_before(moving, before) : parent.append_move(moving);
            if (!moved)
                return ReportError(E_FAIL, L"The node cannot be inserted here.", IID_IXMLDOMNode);
            if (oldTop && oldTop != moving)
                target.Collect(oldTop);
        }
    } else {
        // Another tree: copy the subtree in and move the wrappers (and created namespaces) over.
        StorePtr source = *child.store;
        pugi::xml_node copy = before ? parent.insert_copy_before(moving, before) : parent.append_copy(moving);
        if (!copy)
            return ReportError(E_FAIL, L"The node cannot be inserted here.", IID_IXMLDOMNode);
        std::vector<std::pair<CDomNode*, NodeRef>> moves;
        ParallelWalk(*source, moving, copy, [&](const NodeRef& x, const NodeRef& y) {
            if (const std::string* ns = source->CreatedNamespace(x.Key()))
                target.SetCreatedNamespace(y.Key(), *ns);
            if (CDomNode* w = source->Find(x.Key()))
                moves.emplace_back(w, y);
        });
        CopyOuterNamespaces(*source, moving, target, copy);
        for (auto& [w, ref] : moves) {
            source->Unregister(w->Ref().Key());
            target.Register(ref.Key(), w);
            w->MoveTo(c.doc, c.store, ref);
        }
        source->Discard(moving);
    }
    if (out) {
        *out = newChild;
        newChild->AddRef();
    }
    return S_OK;
}

// The child node of the context that a VARIANT names (VT_DISPATCH/VT_UNKNOWN), or null.
HRESULT ChildFromVariant(const NodeCtx& c, const VARIANT& v, pugi::xml_node* out) {
    *out = {};
    IUnknown* unk = nullptr;
    if (v.vt == VT_DISPATCH)
        unk = v.pdispVal;
    else if (v.vt == VT_UNKNOWN)
        unk = v.punkVal;
    else if (v.vt == VT_EMPTY || v.vt == VT_NULL || v.vt == VT_ERROR)
        return S_OK;
    else
        return E_INVALIDARG;
    if (!unk)
        return S_OK;
    NodeImpl ref;
    if (!GetImpl(unk, &ref) || !ref.node || ref.ref.attr || ref.store->get() != c.store.get() ||
        ref.ref.node.parent() != c.ref.node)
        return ReportError(E_INVALIDARG, L"The reference node is not a child of this node.", IID_IXMLDOMNode);
    *out = ref.ref.node;
    return S_OK;
}

} // namespace

// ---- wrapping ----------------------------------------------------------------------------------

HRESULT WrapNode(CDomDocument* doc, const StorePtr& store, const NodeRef& ref, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!ref)
        return S_FALSE;
    if (!ref.attr && ref.node == store->doc.root()) {
        if (!store->owner)
            return S_FALSE;
        *out = store->owner->Self();
        (*out)->AddRef();
        return S_OK;
    }
    if (CDomNode* w = store->Find(ref.Key())) {
        *out = w->Self();
        (*out)->AddRef();
        return S_OK;
    }
    CDomNode* w = new CDomNode(doc, store, ref);
    *out = w->Self();
    (*out)->AddRef();
    return S_OK;
}

bool GetImpl(IUnknown* p, NodeImpl* out) {
    if (!p)
        return false;
    if (auto* n = dynamic_cast<CDomNode*>(p)) {
        out->doc = n->Doc();
        out->store = const_cast<StorePtr*>(&n->Store());
        out->ref = n->Ref();
        out->node = n;
        return true;
    }
    if (auto* d = dynamic_cast<CDomDocument*>(p)) {
        out->doc = d;
        out->store = const_cast<StorePtr*>(&d->Store());
        out->ref = NodeRef{d->Store()->doc.root(), {}};
        out->node = nullptr;
        return true;
    }
    return false;
}

// ---- the node surface --------------------------------------------------------------------------

namespace ops {

HRESULT NodeName(const NodeCtx& c, BSTR* out) {
    switch (TypeOf(c.ref)) {
    case NODE_ATTRIBUTE:
        return OutBstr(out, c.ref.attr.name());
    case NODE_ELEMENT:
    case NODE_PROCESSING_INSTRUCTION:
        return OutBstr(out, c.ref.node.name());
    case NODE_TEXT:
        return OutBstrW(out, L"#text");
    case NODE_CDATA_SECTION:
        return OutBstrW(out, L"#cdata-section");
    case NODE_COMMENT:
        return OutBstrW(out, L"#comment");
    case NODE_DOCUMENT:
        return OutBstrW(out, L"#document");
    default:
        return OutBstr(out, c.ref.node.name());
    }
}

HRESULT NodeValue(const NodeCtx& c, VARIANT* out) {
    switch (TypeOf(c.ref)) {
    case NODE_ELEMENT:
    case NODE_DOCUMENT:
    case NODE_DOCUMENT_TYPE:
        return OutVariantNull(out);
    default:
        return OutVariantText(out, ValueOf(c.ref));
    }
}

HRESULT PutNodeValue(const NodeCtx& c, const VARIANT& v) {
    DOMNodeType t = TypeOf(c.ref);
    if (t == NODE_ELEMENT || t == NODE_DOCUMENT || t == NODE_DOCUMENT_TYPE)
        return ReportError(E_FAIL, L"This operation cannot be performed with a node of this type.",
                           IID_IXMLDOMNode);
    std::string text;
    if (!VariantText(v, text))
        return DISP_E_TYPEMISMATCH;
    NodeRef r = c.ref;
    if (r.attr)
        r.attr.set_value(text.c_str());
    else if (r.node.type() == pugi::node_declaration)
        return E_FAIL;
    else
        r.node.set_value(text.c_str());
    return S_OK;
}

HRESULT NodeType(const NodeCtx& c, DOMNodeType* out) {
    if (!out)
        return E_POINTER;
    *out = TypeOf(c.ref);
    return S_OK;
}

HRESULT ParentNode(const NodeCtx& c, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (c.ref.attr || c.ref.node.type() == pugi::node_document)
        return S_FALSE;
    pugi::xml_node p = c.ref.node.parent();
    if (!p || c.store->IsLimbo(p))
        return S_FALSE;
    return WrapNode(c.doc, c.store, NodeRef{p, {}}, out);
}

HRESULT ChildNodes(const NodeCtx& c, IXMLDOMNodeList** out) {
    if (!out)
        return E_POINTER;
    CComPtr<CDomChildList> list = MakeComObject<CDomChildList>(static_cast<IUnknown*>(c.self));
    *out = list.Detach();
    return S_OK;
}

HRESULT FirstChild(const NodeCtx& c, IXMLDOMNode** out) {
    if (IsLeaf(c.ref))
        return NullResult(out);
    return WrapNode(c.doc, c.store, NodeRef{FirstChildOf(*c.store, c.ref.node), {}}, out);
}

HRESULT LastChild(const NodeCtx& c, IXMLDOMNode** out) {
    if (IsLeaf(c.ref))
        return NullResult(out);
    return WrapNode(c.doc, c.store, NodeRef{LastChildOf(*c.store, c.ref.node), {}}, out);
}

HRESULT PreviousSibling(const NodeCtx& c, IXMLDOMNode** out) {
    if (c.ref.attr || c.ref.node.type() == pugi::node_document || c.store->IsLimbo(c.ref.node.parent()))
        return NullResult(out);
    return WrapNode(c.doc, c.store, NodeRef{PreviousOf(*c.store, c.ref.node), {}}, out);
}

HRESULT NextSibling(const NodeCtx& c, IXMLDOMNode** out) {
    if (c.ref.attr || c.ref.node.type() == pugi::node_document || c.store->IsLimbo(c.ref.node.parent()))
        return NullResult(out);
    return WrapNode(c.doc, c.store, NodeRef{NextOf(*c.store, c.ref.node), {}}, out);
}

HRESULT Attributes(const NodeCtx& c, IXMLDOMNamedNodeMap** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The XML declaration's pseudo-attributes are attributes, here as in queries.
    if (c.ref.attr ||
        (c.ref.node.type() != pugi::node_element && c.ref.node.type() != pugi::node_declaration))
        return S_FALSE;
    CComPtr<CDomNamedNodeMap> map = MakeComObject<CDomNamedNodeMap>(static_cast<IUnknown*>(c.self));
    *out = map.Detach();
    return S_OK;
}

HRESULT InsertBefore(const NodeCtx& c, IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** out) {
    pugi::xml_node before;
    HRESULT hr = ChildFromVariant(c, refChild, &before);
    if (FAILED(hr))
        return hr;
    return Insert(c, newChild, before, out);
}

HRESULT AppendChild(const NodeCtx& c, IXMLDOMNode* newChild, IXMLDOMNode** out) {
    return Insert(c, newChild, pugi::xml_node(), out);
}

HRESULT RemoveChild(const NodeCtx& c, IXMLDOMNode* child, IXMLDOMNode** out) {
    if (out)
        *out = nullptr;
    NodeImpl impl;
    if (!child || !GetImpl(child, &impl) || !impl.node || impl.ref.attr ||
        impl.store->get() != c.store.get() || c.ref.attr || impl.ref.node.parent() != c.ref.node)
        return ReportError(E_INVALIDARG, L"The node to remove is not a child of this node.", IID_IXMLDOMNode);
    pugi::xml_node n = impl.ref.node;
    if (n.type() == pugi::node_declaration) {
        // Declarations exist only at the top of a document: keep the detached one as a PI.
        pugi::xml_node pi = c.store->Limbo().append_child(pugi::node_pi);
        pi.set_name("xml");
        pi.set_value(DeclarationData(n).c_str());
        c.store->Unregister(impl.ref.Key());
        c.store->Register(pi.internal_object(), impl.node);
        impl.node->SetRef(NodeRef{pi, {}});
        c.store->Erase(n);
    } else {
        c.store->Discard(n);
    }
    if (out) {
        *out = child;
        child->AddRef();
    }
    return S_OK;
}

HRESULT ReplaceChild(const NodeCtx& c, IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** out) {
    if (out)
        *out = nullptr;
    NodeImpl old;
    if (!oldChild || !GetImpl(oldChild, &old) || !old.node || old.ref.attr ||
        old.store->get() != c.store.get() || old.ref.node.parent() != c.ref.node)
        return ReportError(E_INVALIDARG, L"The node to replace is not a child of this node.",
                           IID_IXMLDOMNode);
    NodeImpl fresh;
    if (!newChild || !GetImpl(newChild, &fresh))
        return E_INVALIDARG;
    if (fresh.node == old.node) {
        if (out) {
            *out = oldChild;
            oldChild->AddRef();
        }
        return S_OK;
    }
    // A new document element replaces the old one: take the old one out first.
    if (c.ref.node.type() == pugi::node_document && old.ref.node.type() == pugi::node_element) {
        HRESULT hr = RemoveChild(c, oldChild, nullptr);
        if (FAILED(hr))
            return hr;
        pugi::xml_node next = NextOf(*c.store, old.ref.node);
        (void)next;
        hr = Insert(c, newChild, pugi::xml_node(), nullptr);
        if (FAILED(hr))
            return hr;
    } else {
        HRESULT hr = Insert(c, newChild, old.ref.node, nullptr);
        if (FAILED(hr))
            return hr;
        hr = RemoveChild(c, oldChild, nullptr);
        if (FAILED(hr))
            return hr;
    }
    if (out) {
        *out = oldChild;
        oldChild->AddRef();
    }
    return S_OK;
}

HRESULT HasChildNodes(const NodeCtx& c, VARIANT_BOOL* out) {
    return SetBool(out, !IsLeaf(c.ref) && FirstChildOf(*c.store, c.ref.node));
}

HRESULT OwnerDocument(const NodeCtx& c, IXMLDOMDocument** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!c.ref.attr && c.ref.node.type() == pugi::node_document)
        return S_FALSE;
    return c.doc->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(out));
}

HRESULT CloneNode(const NodeCtx& c, VARIANT_BOOL deep, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CXmlStore& s = *c.store;
    if (c.ref.attr) {
        pugi::xml_node holder = s.NewAttributeHolder();
        pugi::xml_attribute copy = holder.append_copy(c.ref.attr);
        std::string uri;
        if (const std::string* ns = s.CreatedNamespace(c.ref.Key()))
            s.SetCreatedNamespace(copy.internal_object(), *ns);
        else if (s.OuterNamespace(pugi::xml_node(), c.ref, &uri))
            s.SetCreatedNamespace(copy.internal_object(), uri);
        return WrapNode(c.doc, c.store, NodeRef{holder, copy}, out);
    }
    pugi::xml_node n = c.ref.node;
    if (n.type() == pugi::node_document) {
        CComPtr<IXMLDOMDocument2> doc;
        HRESULT hr = CreateDocument(&doc);
        if (FAILED(hr))
            return hr;
        auto* copy = static_cast<CDomDocument*>(doc.p);
        if (deep)
            for (pugi::xml_node ch = s.doc.first_child(); ch; ch = ch.next_sibling()) {
                if (s.IsLimbo(ch))
                    continue;
                pugi::xml_node nc = copy->Store()->doc.append_copy(ch);
                CopyCreatedNamespaces(s, *copy->Store(), ch, nc);
            }
        return doc->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out));
    }
    pugi::xml_node limbo = s.Limbo();
    pugi::xml_node copy;
    if (n.type() == pugi::node_declaration) {
        copy = limbo.append_child(pugi::node_pi);
        copy.set_name("xml");
        copy.set_value(DeclarationData(n).c_str());
    } else if (deep || n.type() != pugi::node_element) {
        copy = limbo.append_copy(n);
        CopyCreatedNamespaces(s, s, n, copy);
        CopyOuterNamespaces(s, n, s, copy);
    } else {
        copy = limbo.append_child(pugi::node_element);
        copy.set_name(n.name());
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            pugi::xml_attribute ac = copy.append_copy(a);
            if (const std::string* ns = s.CreatedNamespace(a.internal_object()))
                s.SetCreatedNamespace(ac.internal_object(), *ns);
        }
        if (const std::string* ns = s.CreatedNamespace(n.internal_object()))
            s.SetCreatedNamespace(copy.internal_object(), *ns);
        CopyOuterNamespaces(s, n, s, copy);
    }
    if (!copy)
        return E_FAIL;
    return WrapNode(c.doc, c.store, NodeRef{copy, {}}, out);
}

HRESULT NodeTypeString(const NodeCtx& c, BSTR* out) {
    static const wchar_t* names[] = {L"",
                                     L"element",
                                     L"attribute",
                                     L"text",
                                     L"cdatasection",
                                     L"entityreference",
                                     L"entity",
                                     L"processinginstruction",
                                     L"comment",
                                     L"document",
                                     L"documenttype",
                                     L"documentfragment",
                                     L"notation"};
    DOMNodeType t = TypeOf(c.ref);
    return OutBstrW(out, names[t >= 0 && t <= NODE_NOTATION ? t : 0]);
}

HRESULT Text(const NodeCtx& c, BSTR* out) {
    if (c.ref.attr || IsLeaf(c.ref))
        return OutBstr(out, ValueOf(c.ref));
    std::string s;
    if (c.ref.node.type() == pugi::node_document) {
        if (pugi::xml_node e = DocumentElementOf(*c.store))
            AppendDescendantText(*c.store, e, s);
    } else {
        AppendDescendantText(*c.store, c.ref.node, s);
    }
    return OutBstr(out, s);
}

HRESULT PutText(const NodeCtx& c, BSTR text) {
    std::string t = Utf8Of(text);
    NodeRef r = c.ref;
    if (r.attr) {
        r.attr.set_value(t.c_str());
        return S_OK;
    }
    pugi::xml_node n = c.ref.node;
    switch (n.type()) {
    case pugi::node_element:
        c.store->Touch();
        while (pugi::xml_node ch = n.first_child())
            c.store->Discard(ch);
        if (!t.empty())
            n.append_child(pugi::node_pcdata).set_value(t.c_str());
        return S_OK;
    case pugi::node_document:
    case pugi::node_declaration:
        return ReportError(E_FAIL, L"This operation cannot be performed with a node of this type.",
                           IID_IXMLDOMNode);
    default:
        n.set_value(t.c_str());
        return S_OK;
    }
}

HRESULT Xml(const NodeCtx& c, BSTR* out) {
    // The text is only a step to the BSTR: a thread keeps a buffer of moderate size for its next
    // call instead of growing a new one each time.
    constexpr std::size_t kKeptBytes = 512 * 1024;
    thread_local std::string text;
    text.clear();
    WriteXml(*c.store, c.ref, text);
    const HRESULT hr = OutBstr(out, text);
    if (text.capacity() > kKeptBytes)
        std::string().swap(text);
    return hr;
}

HRESULT SelectNodes(const NodeCtx& c, BSTR query, IXMLDOMNodeList** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::wstring error;
    auto q = CompileQuery(com::BstrView(query), c.doc->XPathSelection(), &error);
    if (!q)
        return ReportError(E_FAIL, error, IID_IXMLDOMNode);
    std::vector<NodeRef> nodes;
    Evaluate(*q, *c.store, c.doc->SelectionNamespaces(), c.ref, nodes, false);
    CComPtr<CDomNodeList> list = MakeComObject<CDomNodeList>(c.doc, c.store, std::move(nodes));
    *out = list.Detach();
    return S_OK;
}

HRESULT SelectSingleNode(const NodeCtx& c, BSTR query, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::wstring error;
    auto q = CompileQuery(com::BstrView(query), c.doc->XPathSelection(), &error);
    if (!q)
        return ReportError(E_FAIL, error, IID_IXMLDOMNode);
    std::vector<NodeRef> nodes;
    Evaluate(*q, *c.store, c.doc->SelectionNamespaces(), c.ref, nodes, true);
    if (nodes.empty())
        return S_FALSE;
    return WrapNode(c.doc, c.store, nodes.front(), out);
}

HRESULT NamespaceURI(const NodeCtx& c, BSTR* out) {
    DOMNodeType t = TypeOf(c.ref);
    if (t != NODE_ELEMENT && t != NODE_ATTRIBUTE)
        return OutBstrW(out, L"");
    return OutBstr(out, c.store->NamespaceOf(c.ref));
}

HRESULT Prefix(const NodeCtx& c, BSTR* out) {
    DOMNodeType t = TypeOf(c.ref);
    if (t == NODE_ATTRIBUTE) {
        std::string_view name = c.ref.attr.name();
        return OutBstr(out, name == "xmlns" ? std::string_view("xmlns") : PrefixOf(name));
    }
    if (t != NODE_ELEMENT)
        return OutBstrW(out, L"");
    return OutBstr(out, PrefixOf(c.ref.node.name()));
}

HRESULT BaseName(const NodeCtx& c, BSTR* out) {
    switch (TypeOf(c.ref)) {
    case NODE_ATTRIBUTE: {
        std::string_view name = c.ref.attr.name();
        return OutBstr(out, name == "xmlns" ? std::string_view() : LocalOf(name));
    }
    case NODE_ELEMENT:
        return OutBstr(out, LocalOf(c.ref.node.name()));
    case NODE_PROCESSING_INSTRUCTION:
        return OutBstr(out, c.ref.node.name());
    default:
        return OutBstrW(out, L"");
    }
}

HRESULT GetElementsByTagName(const NodeCtx& c, BSTR name, IXMLDOMNodeList** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::string want = Utf8Of(name);
    bool any = want == "*";
    std::vector<NodeRef> nodes;
    if (!c.ref.attr)
        WalkSubtree(
            *c.store, c.ref.node,
            [&](pugi::xml_node n) {
                if (n != c.ref.node && n.type() == pugi::node_element && (any || want == n.name()))
                    nodes.push_back(NodeRef{n, {}});
            },
            [](pugi::xml_node, pugi::xml_attribute) {});
    CComPtr<CDomNodeList> list = MakeComObject<CDomNodeList>(c.doc, c.store, std::move(nodes));
    *out = list.Detach();
    return S_OK;
}

} // namespace ops

// ---- CDomNode ---------------------------------------------------------------------------------

CDomNode::CDomNode(CDomDocument* doc, StorePtr store, const NodeRef& ref)
    : m_doc(doc), m_store(std::move(store)), m_ref(ref) {
    m_store->Register(m_ref.Key(), this);
}

CDomNode::~CDomNode() {
    m_store->Unregister(m_ref.Key());
    if (m_store->IsDetached(m_ref.node))
        m_store->Collect(m_store->DetachedTopOf(m_ref.node));
}

void CDomNode::MoveTo(CDomDocument* doc, StorePtr store, const NodeRef& ref) {
    if (doc != m_doc.p)
        m_doc = doc;
    m_store = std::move(store);
    m_ref = ref;
}

DOMNodeType CDomNode::Type() const {
    return TypeOf(m_ref);
}

HRESULT CDomNode::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    DOMNodeType t = Type();
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNode)
        *ppv = Self();
    else if (riid == IID_ISupportErrorInfo)
        *ppv = static_cast<ISupportErrorInfo*>(this);
    else if (riid == IID_IXMLDOMElement && t == NODE_ELEMENT)
        *ppv = static_cast<IXMLDOMElement*>(this);
    else if (riid == IID_IXMLDOMAttribute && t == NODE_ATTRIBUTE)
        *ppv = static_cast<IXMLDOMAttribute*>(this);
    else if (riid == IID_IXMLDOMCDATASection && t == NODE_CDATA_SECTION)
        *ppv = static_cast<IXMLDOMCDATASection*>(this);
    else if ((riid == IID_IXMLDOMText || riid == IID_IXMLDOMCharacterData) &&
             (t == NODE_TEXT || t == NODE_CDATA_SECTION))
        *ppv = static_cast<IXMLDOMText*>(static_cast<IXMLDOMCDATASection*>(this));
    else if ((riid == IID_IXMLDOMComment || riid == IID_IXMLDOMCharacterData) && t == NODE_COMMENT)
        *ppv = static_cast<IXMLDOMComment*>(this);
    else if (riid == IID_IXMLDOMProcessingInstruction && t == NODE_PROCESSING_INSTRUCTION)
        *ppv = static_cast<IXMLDOMProcessingInstruction*>(this);
    if (riid == IID_IXMLDOMCharacterData && *ppv) {
        // Hand out the CharacterData sub-object of the matching path.
        if (t == NODE_COMMENT)
            *ppv = static_cast<IXMLDOMCharacterData*>(static_cast<IXMLDOMComment*>(this));
        else
            *ppv = static_cast<IXMLDOMCharacterData*>(static_cast<IXMLDOMCDATASection*>(this));
    }
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// IXMLDOMElement

namespace {
pugi::xml_attribute FindAttribute(pugi::xml_node e, std::string_view name) {
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
        if (name == a.name())
            return a;
    return {};
}

// Takes an attribute off its element: its wrapper (if any) keeps a detached copy.
void DropAttribute(CXmlStore& s, const NodeRef& a) {
    if (s.Find(a.Key()))
        s.DetachAttribute(a);
    else
        s.EraseAttribute(a.node, a.attr);
}
} // namespace

HRESULT CDomNode::get_tagName(BSTR* p) {
    if (Type() != NODE_ELEMENT)
        return E_FAIL;
    return OutBstr(p, m_ref.node.name());
}

HRESULT CDomNode::getAttribute(BSTR name, VARIANT* value) {
    if (!value)
        return E_POINTER;
    if (Type() != NODE_ELEMENT)
        return OutVariantNull(value);
    pugi::xml_attribute a = FindAttribute(m_ref.node, Utf8Of(name));
    if (!a)
        return OutVariantNull(value);
    return OutVariantText(value, a.value());
}

HRESULT CDomNode::setAttribute(BSTR name, VARIANT value) {
    if (Type() != NODE_ELEMENT)
        return E_FAIL;
    std::wstring why;
    if (!IsValidName(com::BstrView(name), &why))
        return ReportError(E_FAIL, why, IID_IXMLDOMElement);
    std::string text;
    if (!VariantText(value, text))
        return ReportError(DISP_E_TYPEMISMATCH, L"The value cannot be converted to text.",
                           IID_IXMLDOMElement);
    std::string n = Utf8Of(name);
    pugi::xml_attribute a = FindAttribute(m_ref.node, n);
    if (!a)
        a = m_ref.node.append_attribute(n.c_str());
    a.set_value(text.c_str());
    return S_OK;
}

HRESULT CDomNode::removeAttribute(BSTR name) {
    if (Type() != NODE_ELEMENT)
        return E_FAIL;
    if (pugi::xml_attribute a = FindAttribute(m_ref.node, Utf8Of(name)))
        DropAttribute(*m_store, NodeRef{m_ref.node, a});
    return S_OK;
}

HRESULT CDomNode::getAttributeNode(BSTR name, IXMLDOMAttribute** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    if (Type() != NODE_ELEMENT)
        return S_FALSE;
    pugi::xml_attribute a = FindAttribute(m_ref.node, Utf8Of(name));
    if (!a)
        return S_FALSE;
    return WrapNodeAs(m_doc.p, m_store, NodeRef{m_ref.node, a}, p);
}

HRESULT CDomNode::setAttributeNode(IXMLDOMAttribute* attr, IXMLDOMAttribute** p) {
    if (p)
        *p = nullptr;
    NodeImpl impl;
    if (Type() != NODE_ELEMENT || !attr || !GetImpl(attr, &impl) || !impl.ref.attr)
        return E_INVALIDARG;
    if (impl.ref.node == m_ref.node && impl.store->get() == m_store.get())
        return S_OK;
    CXmlStore& from = **impl.store;
    if (!from.IsAttributeHolder(impl.ref.node))
        return ReportError(E_FAIL, L"The attribute is in use by another element.", IID_IXMLDOMElement);
    StorePtr source = *impl.store;
    CComPtr<IXMLDOMAttribute> replaced;
    if (pugi::xml_attribute old = FindAttribute(m_ref.node, impl.ref.attr.name())) {
        NodeRef oldRef{m_ref.node, old};
        if (m_store->Find(oldRef.Key()))
            WrapNodeAs(m_doc.p, m_store, oldRef, &replaced);
        DropAttribute(*m_store, oldRef);
    }
    pugi::xml_attribute copy = m_ref.node.append_copy(impl.ref.attr);
    NodeRef moved{m_ref.node, copy};
    if (const std::string* ns = from.CreatedNamespace(impl.ref.Key()))
        m_store->SetCreatedNamespace(moved.Key(), *ns);
    pugi::xml_node holder = impl.ref.node;
    source->Unregister(impl.ref.Key());
    m_store->Register(moved.Key(), impl.node);
    impl.node->MoveTo(m_doc.p, m_store, moved);
    source->Erase(holder);
    if (p && replaced)
        *p = replaced.Detach();
    return S_OK;
}

HRESULT CDomNode::removeAttributeNode(IXMLDOMAttribute* attr, IXMLDOMAttribute** p) {
    if (p)
        *p = nullptr;
    NodeImpl impl;
    if (Type() != NODE_ELEMENT || !attr || !GetImpl(attr, &impl) || !impl.ref.attr ||
        impl.ref.node != m_ref.node || impl.store->get() != m_store.get())
        return E_INVALIDARG;
    m_store->DetachAttribute(impl.ref);
    if (p) {
        *p = attr;
        attr->AddRef();
    }
    return S_OK;
}

HRESULT CDomNode::getElementsByTagName(BSTR name, IXMLDOMNodeList** p) {
    return ops::GetElementsByTagName(Ctx(), name, p);
}

HRESULT CDomNode::normalize() {
    return S_OK;
}

// IXMLDOMAttribute

HRESULT CDomNode::get_name(BSTR* p) {
    return ops::NodeName(Ctx(), p);
}

HRESULT CDomNode::get_value(VARIANT* p) {
    return ops::NodeValue(Ctx(), p);
}

HRESULT CDomNode::put_value(VARIANT v) {
    return ops::PutNodeValue(Ctx(), v);
}

// IXMLDOMCharacterData, IXMLDOMText, IXMLDOMProcessingInstruction

HRESULT CDomNode::get_data(BSTR* p) {
    return OutBstr(p, ValueOf(m_ref));
}

HRESULT CDomNode::put_data(BSTR d) {
    if (m_ref.attr || m_ref.node.type() == pugi::node_element || m_ref.node.type() == pugi::node_declaration)
        return E_FAIL;
    m_ref.node.set_value(Utf8Of(d).c_str());
    return S_OK;
}

HRESULT CDomNode::get_length(long* p) {
    if (!p)
        return E_POINTER;
    *p = static_cast<long>(WideFromUtf8(ValueOf(m_ref)).size());
    return S_OK;
}

namespace {
// Edits the character data as wide text; false when offset/count are out of range.
template <class Edit> HRESULT EditData(CDomNode& n, long offset, Edit&& edit) {
    const NodeRef& r = n.Ref();
    if (r.attr || r.node.type() == pugi::node_element)
        return E_FAIL;
    std::wstring w = WideFromUtf8(r.node.value());
    if (offset < 0 || static_cast<size_t>(offset) > w.size())
        return E_INVALIDARG;
    edit(w);
    std::string u;
    AppendUtf8(u, w);
    pugi::xml_node target = r.node;
    target.set_value(u.c_str());
    return S_OK;
}
} // namespace

HRESULT CDomNode::substringData(long offset, long count, BSTR* p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    std::wstring w = WideFromUtf8(ValueOf(m_ref));
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) > w.size())
        return E_INVALIDARG;
    return OutBstrW(p, std::wstring_view(w).substr(static_cast<size_t>(offset), static_cast<size_t>(count)));
}

HRESULT CDomNode::appendData(BSTR d) {
    return EditData(*this, 0, [&](std::wstring& w) { w.append(com::BstrView(d)); });
}

HRESULT CDomNode::insertData(long offset, BSTR d) {
    return EditData(*this, offset,
                    [&](std::wstring& w) { w.insert(static_cast<size_t>(offset), com::BstrView(d)); });
}

HRESULT CDomNode::deleteData(long offset, long count) {
    if (count < 0)
        return E_INVALIDARG;
    return EditData(*this, offset, [&](std::wstring& w) {
        w.erase(static_cast<size_t>(offset), static_cast<size_t>(count));
    });
}

HRESULT CDomNode::replaceData(long offset, long count, BSTR d) {
    if (count < 0)
        return E_INVALIDARG;
    return EditData(*this, offset, [&](std::wstring& w) {
        w.replace(static_cast<size_t>(offset), static_cast<size_t>(count), com::BstrView(d));
    });
}

HRESULT CDomNode::splitText(long offset, IXMLDOMText** p) {
    if (p)
        *p = nullptr;
    DOMNodeType t = Type();
    if (t != NODE_TEXT && t != NODE_CDATA_SECTION)
        return E_FAIL;
    std::wstring w = WideFromUtf8(m_ref.node.value());
    if (offset < 0 || static_cast<size_t>(offset) > w.size())
        return E_INVALIDARG;
    std::string left, right;
    AppendUtf8(left, std::wstring_view(w).substr(0, static_cast<size_t>(offset)));
    AppendUtf8(right, std::wstring_view(w).substr(static_cast<size_t>(offset)));
    pugi::xml_node parent = m_ref.node.parent();
    m_store->Touch();
    pugi::xml_node rest = parent.insert_child_after(m_ref.node.type(), m_ref.node);
    rest.set_value(right.c_str());
    m_ref.node.set_value(left.c_str());
    if (!p)
        return S_OK;
    return WrapNodeAs(m_doc.p, m_store, NodeRef{rest, {}}, p);
}

HRESULT CDomNode::get_target(BSTR* p) {
    if (Type() != NODE_PROCESSING_INSTRUCTION)
        return E_FAIL;
    return OutBstr(p, m_ref.node.name());
}

} // namespace xml::detail
