#include "platform/xml/XmlStore.h"

#include "platform/xml/DomNode.h"

#include <cstring>
#include <unordered_map>

namespace xml::detail {

namespace {
constexpr const char* kLimboName = "#limbo";
constexpr const char* kHolderName = "#attr";

bool DeclaresPrefix(std::string_view attrName, std::string_view prefix) {
    if (prefix.empty())
        return attrName == "xmlns";
    return attrName.size() == prefix.size() + 6 && attrName.substr(0, 6) == "xmlns:" &&
           attrName.substr(6) == prefix;
}
} // namespace

std::string_view PrefixOf(std::string_view qname) {
    size_t c = qname.find(':');
    return c == std::string_view::npos ? std::string_view() : qname.substr(0, c);
}

std::string_view LocalOf(std::string_view qname) {
    size_t c = qname.find(':');
    return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

void CXmlStore::MoveCreatedNamespace(const void* from, const void* to) {
    if (m_createdNs.empty())
        return;
    auto it = m_createdNs.find(from);
    if (it == m_createdNs.end())
        return;
    std::string uri = std::move(it->second);
    m_createdNs.erase(it);
    m_createdNs[to] = std::move(uri);
}

bool CXmlStore::BindsPrefix(pugi::xml_node n, std::string_view prefix, std::string_view* uri) const {
    if (const std::string* ns = CreatedNamespace(n.internal_object()); ns && PrefixOf(n.name()) == prefix) {
        *uri = *ns;
        return true;
    }
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        if (name.size() >= 5 && name[0] == 'x' && DeclaresPrefix(name, prefix)) {
            *uri = a.value();
            return true;
        }
        if (!prefix.empty())
            if (const std::string* ns = CreatedNamespace(a.internal_object());
                ns && PrefixOf(name) == prefix) {
                *uri = *ns;
                return true;
            }
    }
    return false;
}

std::string_view CXmlStore::ResolvePrefix(pugi::xml_node e, std::string_view prefix, bool* found) const {
    if (found)
        *found = true;
    std::string_view uri;
    for (pugi::xml_node n = e; n && n.type() == pugi::node_element && !IsLimbo(n); n = n.parent())
        if (BindsPrefix(n, prefix, &uri))
            return uri;
    if (prefix == "xml")
        return kXmlNamespace;
    if (found)
        *found = false;
    return {};
}

std::string_view CXmlStore::NamespaceOf(const NodeRef& n) const {
    if (n.attr) {
        if (const std::string* ns = CreatedNamespace(n.attr.internal_object()))
            return *ns;
        std::string_view name = n.attr.name();
        if (name == "xmlns" || name.substr(0, 6) == "xmlns:")
            return kXmlnsNamespace;
        std::string_view prefix = PrefixOf(name);
        if (prefix.empty())
            return {};
        return ResolvePrefix(n.node, prefix);
    }
    if (n.node.type() != pugi::node_element)
        return {};
    if (const std::string* ns = CreatedNamespace(n.node.internal_object()))
        return *ns;
    return ResolvePrefix(n.node, PrefixOf(n.node.name()));
}

bool CXmlStore::OuterNamespace(pugi::xml_node top, const NodeRef& n, std::string* uri) const {
    std::string_view name;
    if (n.attr) {
        name = n.attr.name();
        if (CreatedNamespace(n.attr.internal_object()) || name == "xmlns" || name.substr(0, 6) == "xmlns:")
            return false;
        if (PrefixOf(name).empty())
            return false;
    } else {
        if (n.node.type() != pugi::node_element || CreatedNamespace(n.node.internal_object()))
            return false;
        name = n.node.name();
    }
    std::string_view prefix = PrefixOf(name);
    if (prefix == "xml")
        return false;
    std::string_view found;
    pugi::xml_node outside = n.node;
    if (top) {
        for (pugi::xml_node e = n.node; e; e = e.parent()) {
            if (BindsPrefix(e, prefix, &found))
                return false;
            if (e == top)
                break;
        }
        outside = top.parent();
    }
    bool bound = false;
    found = ResolvePrefix(outside, prefix, &bound);
    if (!bound || found.empty())
        return false;
    uri->assign(found);
    return true;
}

CXmlStore::OuterPins CXmlStore::OuterNamespaces(pugi::xml_node top) const {
    OuterPins pins;
    if (!top || top.type() != pugi::node_element)
        return pins;
    // Prefixes bound inside the subtree on the path to the current node (with their counts), and
    // what the ancestors of top bind, looked up once per prefix.
    std::unordered_map<std::string_view, int> inside;
    std::vector<std::string_view> pushed;
    std::vector<size_t> marks;
    std::unordered_map<std::string_view, std::pair<bool, std::string_view>> outside;
    auto outer = [&](std::string_view prefix, std::string_view* uri) {
        auto it = outside.find(prefix);
        if (it == outside.end()) {
            bool bound = false;
            std::string_view found = ResolvePrefix(top.parent(), prefix, &bound);
            it = outside.emplace(prefix, std::make_pair(bound && !found.empty(), found)).first;
        }
        *uri = it->second.second;
        return it->second.first;
    };
    auto bind = [&](std::string_view prefix) {
        ++inside[prefix];
        pushed.push_back(prefix);
    };
    size_t ordinal = 0;
    std::string_view uri;
    auto check = [&](std::string_view prefix) {
        if (prefix != "xml" && !inside.count(prefix) && outer(prefix, &uri))
            pins.emplace_back(ordinal, std::string(uri));
    };
    auto enter = [&](pugi::xml_node e) {
        marks.push_back(pushed.size());
        std::string_view name = e.name();
        if (CreatedNamespace(e.internal_object()))
            bind(PrefixOf(name));
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            std::string_view an = a.name();
            if (an == "xmlns")
                bind({});
            else if (an.substr(0, 6) == "xmlns:")
                bind(an.substr(6));
            else if (!PrefixOf(an).empty() && CreatedNamespace(a.internal_object()))
                bind(PrefixOf(an));
        }
        if (!CreatedNamespace(e.internal_object()))
            check(PrefixOf(name));
        ++ordinal;
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            std::string_view an = a.name();
            if (!CreatedNamespace(a.internal_object()) && an != "xmlns" && an.substr(0, 6) != "xmlns:" &&
                !PrefixOf(an).empty())
                check(PrefixOf(an));
            ++ordinal;
        }
    };
    auto leave = [&] {
        for (size_t k = marks.back(); k < pushed.size(); ++k)
            if (--inside[pushed[k]] == 0)
                inside.erase(pushed[k]);
        pushed.resize(marks.back());
        marks.pop_back();
    };
    pugi::xml_node cur = top;
    while (true) {
        if (cur.type() == pugi::node_element) {
            enter(cur);
            if (pugi::xml_node c = cur.first_child()) {
                cur = c;
                continue;
            }
            leave();
        } else {
            ++ordinal;
            for (pugi::xml_attribute a = cur.first_attribute(); a; a = a.next_attribute())
                ++ordinal;
        }
        while (cur != top && !cur.next_sibling()) {
            cur = cur.parent();
            leave();
        }
        if (cur == top)
            return pins;
        cur = cur.next_sibling();
    }
}

void CXmlStore::PinOuterNamespaces(pugi::xml_node top) {
    OuterPins pins = OuterNamespaces(top);
    if (pins.empty())
        return;
    std::vector<std::pair<const void*, std::string>> keys;
    size_t ordinal = 0, next = 0;
    auto take = [&](const void* key) {
        if (next < pins.size() && pins[next].first == ordinal)
            keys.emplace_back(key, std::move(pins[next++].second));
        ++ordinal;
    };
    WalkSubtree(
        *this, top, [&](pugi::xml_node x) { take(x.internal_object()); },
        [&](pugi::xml_node, pugi::xml_attribute a) { take(a.internal_object()); });
    for (auto& [key, ns] : keys)
        SetCreatedNamespace(key, std::move(ns));
}

pugi::xml_node CXmlStore::Limbo() {
    if (!m_limbo) {
        Touch();
        m_limbo = doc.append_child(pugi::node_element);
        m_limbo.set_name(kLimboName);
    }
    return m_limbo;
}

pugi::xml_node CXmlStore::TopOf(pugi::xml_node n) const {
    pugi::xml_node root = doc.root();
    if (n == root)
        return n;
    while (n && n.parent() != root)
        n = n.parent();
    return n;
}

pugi::xml_node CXmlStore::DetachedTopOf(pugi::xml_node n) const {
    while (n && n.parent() != m_limbo)
        n = n.parent();
    return n;
}

void CXmlStore::Discard(pugi::xml_node n) {
    if (!n || IsLimbo(n) || n == doc.root())
        return;
    Touch();
    pugi::xml_node limbo = Limbo();
    if (n.parent() != limbo) {
        PinOuterNamespaces(n);
        limbo.append_move(n);
    }
    Collect(n);
}

pugi::xml_node CXmlStore::NewAttributeHolder() {
    pugi::xml_node h = Limbo().append_child(pugi::node_element);
    h.set_name(kHolderName);
    return h;
}

bool CXmlStore::IsAttributeHolder(pugi::xml_node n) const {
    return n && n.parent() == m_limbo && m_limbo && std::strcmp(n.name(), kHolderName) == 0;
}

NodeRef CXmlStore::DetachAttribute(NodeRef a) {
    if (IsAttributeHolder(a.node))
        return a;
    pugi::xml_node holder = NewAttributeHolder();
    pugi::xml_attribute copy = holder.append_copy(a.attr);
    NodeRef moved{holder, copy};
    std::string uri;
    if (OuterNamespace(pugi::xml_node(), a, &uri))
        SetCreatedNamespace(copy.internal_object(), uri);
    MoveCreatedNamespace(a.attr.internal_object(), copy.internal_object());
    if (CDomNode* w = Find(a.Key())) {
        Unregister(a.Key());
        Register(moved.Key(), w);
        w->SetRef(moved);
    }
    pugi::xml_node owner = a.node;
    owner.remove_attribute(a.attr);
    Collect(holder);
    return moved;
}

bool CXmlStore::IsReferenced(pugi::xml_node n) const {
    if (m_wrappers.empty())
        return false;
    bool found = false;
    WalkSubtree(
        *this, n, [&](pugi::xml_node x) { found = found || m_wrappers.count(x.internal_object()) != 0; },
        [&](pugi::xml_node, pugi::xml_attribute a) {
            found = found || m_wrappers.count(a.internal_object()) != 0;
        });
    return found;
}

void CXmlStore::Collect(pugi::xml_node top) {
    if (!top || top.parent() != m_limbo)
        return;
    if (m_pins > 0) {
        m_collectPending = true;
        return;
    }
    if (!IsReferenced(top))
        Erase(top);
}

void CXmlStore::PurgeKeys(pugi::xml_node n) {
    if (m_createdNs.empty())
        return;
    WalkSubtree(
        *this, n, [&](pugi::xml_node x) { m_createdNs.erase(x.internal_object()); },
        [&](pugi::xml_node, pugi::xml_attribute a) { m_createdNs.erase(a.internal_object()); });
}

void CXmlStore::Erase(pugi::xml_node n) {
    Touch();
    PurgeKeys(n);
    n.parent().remove_child(n);
}

void CXmlStore::EraseAttribute(pugi::xml_node e, pugi::xml_attribute a) {
    if (!m_createdNs.empty())
        m_createdNs.erase(a.internal_object());
    e.remove_attribute(a);
}

const std::vector<CXmlStore::IndexEntry>& CXmlStore::Index() const {
    if (m_indexVersion == m_version)
        return m_index;
    m_index.clear();
    std::vector<uint32_t> open;
    pugi::xml_node root = doc.root();
    m_index.push_back(IndexEntry{root, "", 0, pugi::node_document});
    open.push_back(0);
    for (pugi::xml_node n = root.first_child(); n;) {
        if (!IsLimbo(n)) {
            m_index.push_back(IndexEntry{n, n.name(), 0, n.type()});
            if (pugi::xml_node c = n.first_child()) {
                open.push_back(static_cast<uint32_t>(m_index.size() - 1));
                n = c;
                continue;
            }
            m_index.back().end = static_cast<uint32_t>(m_index.size());
        }
        while (!n.next_sibling() && n != root) {
            n = n.parent();
            if (n == root)
                break;
            m_index[open.back()].end = static_cast<uint32_t>(m_index.size());
            open.pop_back();
        }
        if (n == root)
            break;
        n = n.next_sibling();
    }
    m_index[0].end = static_cast<uint32_t>(m_index.size());
    m_indexVersion = m_version;
    return m_index;
}

void CXmlStore::ReleasePin() {
    if (--m_pins > 0 || !m_collectPending || !m_limbo)
        return;
    m_collectPending = false;
    for (pugi::xml_node c = m_limbo.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (!IsReferenced(c))
            Erase(c);
        c = next;
    }
}

} // namespace xml::detail
