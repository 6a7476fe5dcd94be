// CXmlStore: one pugixml tree with what the DOM keeps beside it - the registry that gives every
// pugixml node at most one COM wrapper, the namespaces of created nodes, and the hidden holder of
// nodes that belong to no parent (created, removed or cloned and not yet inserted).
//
// pugixml cannot keep a node without a parent, nor move one into another document, so detached
// nodes live under a hidden top-level element ("limbo") of the same tree; every walk of the
// document skips it. Detached subtrees that no wrapper reaches are freed; while any node list or
// attribute map of the store is alive that is put off, because lists hold plain pugixml handles.
//
// Thread: the thread of the owning document.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xml::detail {

class CDomNode;
class CDomDocument;

// A DOM node as the tree holds it: a node, or an attribute together with its element.
struct NodeRef {
    pugi::xml_node node;
    pugi::xml_attribute attr;

    bool IsAttribute() const { return static_cast<bool>(attr); }
    const void* Key() const {
        return attr ? static_cast<const void*>(attr.internal_object())
                    : static_cast<const void*>(node.internal_object());
    }
    explicit operator bool() const { return static_cast<bool>(node); }
    bool operator==(const NodeRef& o) const { return node == o.node && attr == o.attr; }
};

// Names as pugixml stores them ("p:local"): the parts either side of the colon.
std::string_view PrefixOf(std::string_view qname);
std::string_view LocalOf(std::string_view qname);

inline constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
inline constexpr const char* kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

class CXmlStore {
public:
    CXmlStore() = default;
    CXmlStore(const CXmlStore&) = delete;
    CXmlStore& operator=(const CXmlStore&) = delete;

    pugi::xml_document doc;
    // The document whose current tree this is; null once the document loaded another one.
    CDomDocument* owner = nullptr;

    // Wrapper registry (keys are NodeRef::Key()).
    CDomNode* Find(const void* key) const {
        auto it = m_wrappers.find(key);
        return it == m_wrappers.end() ? nullptr : it->second;
    }
    void Register(const void* key, CDomNode* w) { m_wrappers[key] = w; }
    void Unregister(const void* key) { m_wrappers.erase(key); }

    // Namespace URIs given to created elements and attributes; parsed nodes have none and take
    // theirs from the xmlns declarations in scope.
    const std::string* CreatedNamespace(const void* key) const {
        if (m_createdNs.empty())
            return nullptr;
        auto it = m_createdNs.find(key);
        return it == m_createdNs.end() ? nullptr : &it->second;
    }
    void SetCreatedNamespace(const void* key, std::string uri) { m_createdNs[key] = std::move(uri); }
    void MoveCreatedNamespace(const void* from, const void* to);
    bool HasCreatedNamespaces() const { return !m_createdNs.empty(); }

    // The namespace URI of an element or attribute ("" when none).
    std::string_view NamespaceOf(const NodeRef& n) const;
    // The URI bound to prefix at element e ("" for an undeclared prefix); found is false then.
    std::string_view ResolvePrefix(pugi::xml_node e, std::string_view prefix, bool* found = nullptr) const;

    // When n (top or inside top's subtree) takes its namespace from a declaration above top, that
    // URI: what a copy or a detached top must keep once those ancestors are gone. A null top keeps
    // nothing of n's ancestry (an attribute leaving its element). Created names, names bound inside
    // the subtree and names in no namespace give false.
    bool OuterNamespace(pugi::xml_node top, const NodeRef& n, std::string* uri) const;
    // OuterNamespace for the whole subtree of element top in one walk: the URIs by the position of
    // their node in WalkSubtree's order (nodes and attributes counted alike), ascending.
    using OuterPins = std::vector<std::pair<size_t, std::string>>;
    OuterPins OuterNamespaces(pugi::xml_node top) const;
    // Gives the nodes of top's subtree that depend on declarations above top their URIs, so that
    // moving the subtree away keeps its names' meaning.
    void PinOuterNamespaces(pugi::xml_node top);

    // Detached nodes.
    pugi::xml_node Limbo();
    bool IsLimbo(pugi::xml_node n) const { return m_limbo && n == m_limbo; }
    // The top-level node (child of the root) that holds n.
    pugi::xml_node TopOf(pugi::xml_node n) const;
    bool IsDetached(pugi::xml_node n) const { return m_limbo && TopOf(n) == m_limbo; }
    // The holder directly under limbo that holds n (n in limbo only).
    pugi::xml_node DetachedTopOf(pugi::xml_node n) const;
    // Moves a node (with its subtree) under limbo and frees it when nothing refers to it.
    void Discard(pugi::xml_node n);
    // Moves an attribute off its element onto a holder of its own under limbo; its wrapper (if
    // any) follows. Returns the attribute in its new place.
    NodeRef DetachAttribute(NodeRef a);
    // A new holder element under limbo for a detached attribute.
    pugi::xml_node NewAttributeHolder();
    bool IsAttributeHolder(pugi::xml_node n) const;
    // Frees the detached subtree top when no wrapper refers into it (or marks it for later).
    void Collect(pugi::xml_node top);
    // Frees a node at once; the caller vouches that nothing refers to it.
    void Erase(pugi::xml_node n);
    void EraseAttribute(pugi::xml_node e, pugi::xml_attribute a);

    // Node lists and maps pin the tree: nothing detached is freed while they exist.
    void AddPin() { ++m_pins; }
    void ReleasePin();

    // Whether any wrapper refers to a node or attribute of the subtree.
    bool IsReferenced(pugi::xml_node n) const;

    // Every change of the tree's structure (not of values) calls Touch, which retires the index.
    void Touch() { ++m_version; }

    // The document tree in document order as a flat array (without limbo), built when first asked
    // for after a change: queries scan it instead of walking pugixml's links.
    struct IndexEntry {
        pugi::xml_node node;
        const char* name;
        uint32_t end; // one past the last entry of the node's subtree
        pugi::xml_node_type type;
    };
    const std::vector<IndexEntry>& Index() const;

    // Whether element n itself binds prefix (a declaration or a created name); *uri the binding.
    bool BindsPrefix(pugi::xml_node n, std::string_view prefix, std::string_view* uri) const;

private:
    void PurgeKeys(pugi::xml_node n);

    std::unordered_map<const void*, CDomNode*> m_wrappers;
    std::unordered_map<const void*, std::string> m_createdNs;
    pugi::xml_node m_limbo;
    uint64_t m_version = 0;
    mutable uint64_t m_indexVersion = ~uint64_t(0);
    mutable std::vector<IndexEntry> m_index;
    long m_pins = 0;
    bool m_collectPending = false;
};

using StorePtr = std::shared_ptr<CXmlStore>;

// Walks n's subtree in document order (n first), skipping limbo, calling f(node) for nodes and
// fa(element, attribute) for attributes (before the element's children).
template <class F, class FA> void WalkSubtree(const CXmlStore& store, pugi::xml_node n, F&& f, FA&& fa) {
    pugi::xml_node cur = n;
    if (!cur)
        return;
    while (true) {
        if (!store.IsLimbo(cur)) {
            f(cur);
            for (pugi::xml_attribute a = cur.first_attribute(); a; a = a.next_attribute())
                fa(cur, a);
            if (pugi::xml_node c = cur.first_child()) {
                cur = c;
                continue;
            }
        }
        while (cur != n && !cur.next_sibling())
            cur = cur.parent();
        if (cur == n)
            return;
        cur = cur.next_sibling();
    }
}

} // namespace xml::detail
