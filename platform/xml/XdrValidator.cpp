#include "platform/xml/XdrValidator.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace xml::xdr {
namespace {

constexpr std::string_view kXSchema = "x-schema:";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

std::string_view PrefixOf(std::string_view qname) {
    size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

std::string_view LocalOf(std::string_view qname) {
    size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsXSchema(std::string_view uri) {
    return uri.size() >= kXSchema.size() && Lower(uri.substr(0, 9)) == kXSchema;
}

bool IsNamespaceDeclaration(std::string_view name) {
    return name == "xmlns" || name.substr(0, 6) == "xmlns:";
}

// A child element as content models see it.
struct ChildKey {
    pugi::xml_node node;
    std::string_view ns;
    std::string_view local;
};

bool Matches(const ChildKey& child, const TypeRef& ref, std::string_view ownNs) {
    return child.local == ref.local && child.ns == (ref.foreign ? std::string_view(ref.uri) : ownNs);
}

// Matches a list of child elements against a content model. The sets hold the child positions a
// partial match can have reached; the furthest position any partial match reached is where the
// content goes wrong, and the names tried there are what was expected.
class CContentMatcher {
public:
    CContentMatcher(const std::vector<ChildKey>& kids, std::string_view ownNs)
        : m_kids(kids), m_ownNs(ownNs) {}

    // True when the whole list matches; else *failAt is the first child that cannot be matched
    // (kids.size() when the list ends too early) and *expected the names allowed there.
    bool Run(const Particle& top, size_t* failAt, std::vector<const TypeRef*>* expected) {
        Set end = Match(top, Set{0});
        if (std::binary_search(end.begin(), end.end(), static_cast<uint32_t>(m_kids.size())))
            return true;
        *failAt = m_furthest;
        if (m_expectedAt == m_furthest)
            *expected = m_expected;
        return false;
    }

private:
    using Set = std::vector<uint32_t>; // sorted, unique

    static Set Union(const Set& a, const Set& b) {
        Set out;
        std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        return out;
    }

    void Expect(uint32_t pos, const TypeRef* ref) {
        if (pos < m_expectedAt)
            return;
        if (pos > m_expectedAt) {
            m_expectedAt = pos;
            m_expected.clear();
        }
        if (std::find(m_expected.begin(), m_expected.end(), ref) == m_expected.end())
            m_expected.push_back(ref);
    }

    static bool Nullable(const Particle& p) { return p.minOccurs == 0 || NullableOnce(p); }

    static bool NullableOnce(const Particle& p) {
        if (p.kind == Particle::Kind::Element)
            return false;
        if (p.order == Order::One)
            return p.items.empty() || std::any_of(p.items.begin(), p.items.end(), Nullable);
        return std::all_of(p.items.begin(), p.items.end(), Nullable);
    }

    // Once, then (maxOccurs="*") again from every position not reached before, until none is new.
    Set Match(const Particle& p, const Set& in) {
        Set once = Once(p, in);
        if (!p.unbounded)
            return p.minOccurs == 0 ? Union(in, once) : once;
        Set result = p.minOccurs == 0 ? in : Set();
        std::unordered_set<uint32_t> reached(result.begin(), result.end());
        Set frontier = std::move(once);
        while (!frontier.empty()) {
            Set fresh;
            for (uint32_t pos : frontier)
                if (reached.insert(pos).second)
                    fresh.push_back(pos);
            if (fresh.empty())
                break;
            result.insert(result.end(), fresh.begin(), fresh.end());
            frontier = Once(p, fresh);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    Set Once(const Particle& p, const Set& in) {
        if (p.kind == Particle::Kind::Element) {
            Set out;
            for (uint32_t pos : in) {
                Expect(pos, &p.ref);
                if (pos < m_kids.size() && Matches(m_kids[pos], p.ref, m_ownNs)) {
                    out.push_back(pos + 1);
                    m_furthest = std::max(m_furthest, pos + 1);
                }
            }
            return out;
        }
        if (p.items.empty())
            return in;
        switch (p.order) {
        case Order::Seq: {
            Set cur = in;
            for (const Particle& item : p.items) {
                cur = Match(item, cur);
                if (cur.empty())
                    break;
            }
            return cur;
        }
        case Order::One: {
            Set out;
            for (const Particle& item : p.items)
                out = Union(out, Match(item, in));
            return out;
        }
        case Order::Many:
            return Many(p, in);
        }
        return {};
    }

    // Members in any order and any number, none required: the members' own bounds do not count
    // in a many group. Each occurrence of a member group is still matched whole.
    Set Many(const Particle& p, const Set& in) {
        Set result = in;
        std::unordered_set<uint32_t> reached(in.begin(), in.end());
        Set frontier = in;
        while (!frontier.empty()) {
            Set next;
            for (const Particle& item : p.items)
                next = Union(next, Once(item, frontier));
            Set fresh;
            for (uint32_t pos : next)
                if (reached.insert(pos).second)
                    fresh.push_back(pos);
            result.insert(result.end(), fresh.begin(), fresh.end());
            frontier = std::move(fresh);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    const std::vector<ChildKey>& m_kids;
    std::string_view m_ownNs;
    uint32_t m_furthest = 0;
    uint32_t m_expectedAt = 0;
    std::vector<const TypeRef*> m_expected;
};

// Decides acceptance for models whose element names are all distinct (ElementType::unambiguous):
// a child can then only be the one element of its name, so a group that can take the current
// child must take it, and no search is needed. A list it refuses goes through CContentMatcher,
// which says where and why.
class CGreedyMatcher {
public:
    CGreedyMatcher(const std::vector<ChildKey>& kids, std::string_view ownNs)
        : m_kids(kids), m_ownNs(ownNs) {}

    bool Run(const Particle& top) {
        size_t pos = 0;
        return Match(top, pos) && pos == m_kids.size();
    }

private:
    bool Takes(const Particle& p, size_t pos) const {
        if (pos >= m_kids.size())
            return false;
        if (p.kind == Particle::Kind::Element)
            return Matches(m_kids[pos], p.ref, m_ownNs);
        return std::any_of(p.items.begin(), p.items.end(), [&](const Particle& i) { return Takes(i, pos); });
    }

    static bool NullableOnce(const Particle& p) {
        if (p.kind == Particle::Kind::Element)
            return false;
        auto nullable = [](const Particle& i) { return i.minOccurs == 0 || NullableOnce(i); };
        if (p.order == Order::One)
            return p.items.empty() || std::any_of(p.items.begin(), p.items.end(), nullable);
        return std::all_of(p.items.begin(), p.items.end(), nullable);
    }

    bool Match(const Particle& p, size_t& pos) const {
        int count = 0;
        while ((p.unbounded || count == 0) && Takes(p, pos)) {
            if (!Once(p, pos))
                return false;
            ++count;
        }
        return count >= p.minOccurs || NullableOnce(p);
    }

    bool Once(const Particle& p, size_t& pos) const {
        if (p.kind == Particle::Kind::Element) {
            if (!Takes(p, pos))
                return false;
            ++pos;
            return true;
        }
        switch (p.order) {
        case Order::Seq:
            for (const Particle& item : p.items)
                if (!Match(item, pos))
                    return false;
            return true;
        case Order::One:
            for (const Particle& item : p.items)
                if (Takes(item, pos))
                    return Match(item, pos);
            return NullableOnce(p);
        case Order::Many:
            for (bool progress = true; progress;) {
                progress = false;
                for (const Particle& item : p.items) {
                    if (!Takes(item, pos))
                        continue;
                    if (!Once(item, pos))
                        return false;
                    progress = true;
                }
            }
            return true;
        }
        return false;
    }

    const std::vector<ChildKey>& m_kids;
    std::string_view m_ownNs;
};

std::string Expecting(const std::vector<const TypeRef*>& expected) {
    if (expected.empty())
        return " No further child elements are allowed.";
    std::vector<std::string_view> names; // a model may name an element more than once
    for (const TypeRef* r : expected)
        if (std::find(names.begin(), names.end(), r->written) == names.end())
            names.push_back(r->written);
    std::string out = " Expecting: ";
    for (size_t i = 0; i < names.size(); ++i)
        out += std::string(i ? ", " : "") + std::string(names[i]);
    return out + ".";
}

// One element being walked: its declaration and where its content first goes wrong.
struct Frame {
    pugi::xml_node elem;
    const ElementType* decl = nullptr;
    std::string_view ns;
    size_t scopeMark = 0;
    pugi::xml_node next;
    pugi::xml_node offending; // the child at which the content model fails
    std::string offendingReason;
    bool incomplete = false;
    std::string incompleteReason;
};

// Walks one document in document order, as a validating parser meets its nodes.
class CValidator {
public:
    CValidator(const std::map<std::wstring, std::shared_ptr<const Schema>>& schemas,
               const NamespaceHook& hook)
        : m_hook(hook) {
        for (const auto& [uri, schema] : schemas) {
            if (!schema)
                continue;
            std::string key = text::ToUtf8(uri);
            m_byLowerName.emplace_back(IsXSchema(key) ? Lower(key) : std::string(), schema.get());
            m_exact.emplace_back(std::move(key), schema.get());
        }
    }

    std::optional<Violation> Run(pugi::xml_document& doc) {
        for (pugi::xml_node top : doc.children()) {
            if (top.type() != pugi::node_element || top.name()[0] == '#')
                continue;
            if (auto v = Walk(top))
                return v;
        }
        for (const auto& [id, owner] : m_references)
            if (!m_ids.count(id))
                return Fail(owner, "The ID " + Quoted(id) + " referred to by element " +
                                       Quoted(owner.name()) + " is not declared in the document.");
        return std::nullopt;
    }

private:
    static Violation Fail(pugi::xml_node node, const std::string& reason) {
        return {text::FromUtf8(reason), node};
    }

    const Schema* Find(std::string_view uri) const {
        if (uri.empty())
            return nullptr;
        for (const auto& [key, schema] : m_exact)
            if (key == uri)
                return schema;
        if (!IsXSchema(uri))
            return nullptr;
        std::string lower = Lower(uri);
        for (const auto& [key, schema] : m_byLowerName)
            if (key == lower)
                return schema;
        return nullptr;
    }

    void PushDeclarations(pugi::xml_node e) {
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            if (name == "xmlns")
                m_scope.emplace_back(std::string_view(), a.value());
            else if (name.substr(0, 6) == "xmlns:")
                m_scope.emplace_back(name.substr(6), a.value());
        }
    }

    std::string_view Lookup(std::string_view prefix) const {
        if (prefix == "xml")
            return kXmlNamespace;
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it)
            if (it->first == prefix)
                return it->second;
        return {};
    }

    // The namespace of e once e's own declarations are in scope.
    std::string_view ElementNamespace(pugi::xml_node e) {
        if (m_hook)
            if (auto uri = m_hook(e, {}))
                return m_hookStrings.emplace_back(std::move(*uri));
        return Lookup(PrefixOf(e.name()));
    }

    // The namespace of a child of the current element, before its declarations are in scope.
    std::string_view ChildNamespace(pugi::xml_node c) {
        if (m_hook)
            if (auto uri = m_hook(c, {}))
                return m_hookStrings.emplace_back(std::move(*uri));
        std::string_view prefix = PrefixOf(c.name());
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            bool declares = prefix.empty() ? name == "xmlns"
                                           : name.size() == prefix.size() + 6 &&
                                                 name.substr(0, 6) == "xmlns:" && name.substr(6) == prefix;
            if (declares)
                return a.value();
        }
        return Lookup(prefix);
    }

    std::string_view AttributeNamespace(pugi::xml_node e, pugi::xml_attribute a) {
        if (m_hook)
            if (auto uri = m_hook(e, a))
                return m_hookStrings.emplace_back(std::move(*uri));
        std::string_view prefix = PrefixOf(a.name());
        return prefix.empty() ? std::string_view() : Lookup(prefix);
    }

    std::optional<Violation> Walk(pugi::xml_node root) {
        if (auto v = Enter(root))
            return v;
        while (!m_stack.empty()) {
            Frame& f = m_stack.back();
            if (!f.next) {
                if (auto v = Leave(f))
                    return v;
                m_scope.resize(f.scopeMark);
                m_stack.pop_back();
                continue;
            }
            pugi::xml_node c = f.next;
            f.next = c.next_sibling();
            if (c.type() == pugi::node_element) {
                if (c == f.offending)
                    return Fail(c, f.offendingReason);
                if (auto v = Enter(c)) // invalidates f
                    return v;
            } else if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && f.decl &&
                       !IsXmlSpaceOnly(c.value())) {
                if (f.decl->content == Content::EltOnly)
                    return Fail(f.elem, "Text is not allowed in element " + Quoted(f.elem.name()) +
                                            " according to the DTD/Schema.");
                if (f.decl->content == Content::Empty)
                    return Fail(f.elem,
                                "Element " + Quoted(f.elem.name()) +
                                    " must be empty according to the DTD/Schema, but it contains text.");
            }
        }
        return std::nullopt;
    }

    std::optional<Violation> Enter(pugi::xml_node e) {
        Frame f;
        f.elem = e;
        f.scopeMark = m_scope.size();
        f.next = e.first_child();
        PushDeclarations(e);
        f.ns = ElementNamespace(e);
        const Schema* schema = Find(f.ns);
        if (!schema && IsXSchema(f.ns))
            return Fail(e, "No schema for the namespace " + Quoted(f.ns) + " of element " + Quoted(e.name()) +
                               " is in the schema collection.");
        if (schema) {
            f.decl = schema->FindElementType(LocalOf(e.name()));
            if (!f.decl)
                return Fail(e, "The element " + Quoted(e.name()) +
                                   " is used but not declared in the DTD/Schema.");
        }
        if (auto v = CheckAttributes(e, f.decl))
            return v;
        if (f.decl)
            CheckContent(f);
        m_stack.push_back(std::move(f));
        return std::nullopt;
    }

    std::optional<Violation> Leave(const Frame& f) {
        if (!f.decl)
            return std::nullopt;
        if (f.incomplete)
            return Fail(f.elem, f.incompleteReason);
        if (f.decl->type && f.decl->type->type != DataType::String && f.decl->type->type != DataType::Uri) {
            std::string value;
            for (pugi::xml_node c : f.elem.children())
                if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                    value += c.value();
            if (!f.decl->type->IsValid(value))
                return Fail(f.elem, "The value of element " + Quoted(f.elem.name()) +
                                        " is invalid according to its data type: " +
                                        f.decl->type->Explain(value) + ".");
        }
        return std::nullopt;
    }

    void CheckContent(Frame& f) {
        const ElementType& d = *f.decl;
        std::vector<ChildKey>& kids = m_kids;
        kids.clear();
        for (pugi::xml_node c = f.elem.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                kids.push_back({c, ChildNamespace(c), LocalOf(c.name())});
        if (kids.empty() && d.content != Content::EltOnly)
            return;
        auto name = [&] { return Quoted(f.elem.name()); }; // reasons are built only on failure
        auto listed = [&](const ChildKey& k) {
            return std::any_of(d.names.begin(), d.names.end(),
                               [&](const TypeRef* r) { return Matches(k, *r, f.ns); });
        };
        switch (d.content) {
        case Content::Empty:
            f.offending = kids.front().node;
            f.offendingReason = "Element " + name() +
                                " must be empty according to the DTD/Schema, but it contains element " +
                                Quoted(kids.front().node.name()) + ".";
            return;
        case Content::TextOnly:
            if (d.model == Model::Closed) {
                f.offending = kids.front().node;
                f.offendingReason =
                    "Element " + name() +
                    " may contain only text according to the DTD/Schema, but it contains element " +
                    Quoted(kids.front().node.name()) + ".";
            }
            return;
        case Content::Mixed:
            if (d.model == Model::Closed)
                for (const ChildKey& k : kids)
                    if (!listed(k)) {
                        f.offending = k.node;
                        f.offendingReason =
                            "Element content is invalid according to the DTD/Schema: element " +
                            Quoted(k.node.name()) + " is not expected in " + name() + "." +
                            Expecting(d.names);
                        return;
                    }
            return;
        case Content::EltOnly:
            break;
        }
        if (d.model == Model::Open)
            kids.erase(
                std::remove_if(kids.begin(), kids.end(), [&](const ChildKey& k) { return !listed(k); }),
                kids.end());
        if (d.unambiguous && CGreedyMatcher(kids, f.ns).Run(d.particle))
            return;
        size_t failAt = 0;
        std::vector<const TypeRef*> expected;
        if (CContentMatcher(kids, f.ns).Run(d.particle, &failAt, &expected))
            return;
        if (failAt < kids.size()) {
            f.offending = kids[failAt].node;
            f.offendingReason = "Element content is invalid according to the DTD/Schema: element " +
                                Quoted(kids[failAt].node.name()) + " is not expected in " + name() + "." +
                                Expecting(expected);
        } else {
            f.incomplete = true;
            f.incompleteReason = "Element content is incomplete according to the DTD/Schema: element " +
                                 name() + " ends too early." + Expecting(expected);
        }
    }

    static const AttributeUse* FindUse(const ElementType& d, std::string_view ns, std::string_view local) {
        for (const AttributeUse& u : d.attributes)
            if (u.ref.local == local && (u.ref.foreign ? std::string_view(u.ref.uri) == ns : ns.empty()))
                return &u;
        return nullptr;
    }

    // The declaration behind a use: resolved for own uses, looked up in the foreign schema else.
    const AttributeType* DeclOf(const AttributeUse& u) const {
        if (u.decl)
            return u.decl;
        const Schema* s = Find(u.ref.uri);
        return s ? s->FindAttributeType(u.ref.local) : nullptr;
    }

    std::optional<Violation> CheckAttributes(pugi::xml_node e, const ElementType* d) {
        auto element = [&] { return Quoted(e.name()); };
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            if (IsNamespaceDeclaration(name) || PrefixOf(name) == "xml")
                continue;
            std::string_view ns = AttributeNamespace(e, a);
            std::string_view local = LocalOf(name);
            const Schema* owner = Find(ns);
            if (!owner && IsXSchema(ns))
                return Fail(e, "No schema for the namespace " + Quoted(ns) + " of attribute " + Quoted(name) +
                                   " on element " + element() + " is in the schema collection.");
            auto undeclared = [&] {
                return "The attribute " + Quoted(name) + " on element " + element() +
                       " is not defined in the DTD/Schema.";
            };
            // A prefix without a declaration names no namespace, but neither is it the plain name.
            bool undeclaredPrefix = ns.empty() && !PrefixOf(name).empty();
            const AttributeUse* use = d && !undeclaredPrefix ? FindUse(*d, ns, local) : nullptr;
            const AttributeType* decl = nullptr;
            if (use) {
                decl = DeclOf(*use);
                if (!decl && use->ref.foreign && owner)
                    return Fail(e, undeclared());
            } else if (d && d->model == Model::Closed) {
                return Fail(e, undeclared());
            } else if (owner) {
                decl = owner->FindAttributeType(local);
                if (!decl)
                    return Fail(e, undeclared());
            }
            if (!decl)
                continue;
            std::string_view value = a.value();
            if (!decl->type.IsValid(value))
                return Fail(e, "Attribute " + Quoted(name) + " on element " + element() +
                                   " has an invalid value according to the DTD/Schema: " +
                                   decl->type.Explain(value) + ".");
            if (use) {
                bool required = use->required.value_or(decl->required);
                const auto& fixed = use->defaultValue ? use->defaultValue : decl->defaultValue;
                if (required && fixed && decl->type.Normalised(value) != decl->type.Normalised(*fixed))
                    return Fail(e, "Attribute " + Quoted(name) + " on element " + element() +
                                       " has a value that does not match the fixed value " + Quoted(*fixed) +
                                       " defined in the DTD/Schema.");
            }
            if (auto v = TrackIds(e, decl->type, value))
                return v;
        }
        if (!d)
            return std::nullopt;
        for (const AttributeUse& u : d->attributes) {
            const AttributeType* decl = DeclOf(u);
            bool present = false;
            for (pugi::xml_attribute a = e.first_attribute(); a && !present; a = a.next_attribute()) {
                std::string_view name = a.name();
                if (LocalOf(name) != u.ref.local || IsNamespaceDeclaration(name))
                    continue;
                present = u.ref.foreign ? AttributeNamespace(e, a) == u.ref.uri : PrefixOf(name).empty();
            }
            if (present)
                continue;
            if (u.required.value_or(decl && decl->required))
                return Fail(e, "Required attribute " + Quoted(u.ref.written) + " of element " + element() +
                                   " is missing.");
            const auto& fallback = u.defaultValue ? u.defaultValue : decl ? decl->defaultValue : std::nullopt;
            if (!fallback)
                continue;
            std::string qname = u.ref.local;
            if (u.ref.foreign) {
                std::string_view prefix = PrefixFor(u.ref.uri);
                if (prefix.empty())
                    continue; // no prefix in scope to write it with
                qname = std::string(prefix) + ":" + qname;
            }
            e.append_attribute(qname.c_str()).set_value(fallback->c_str());
        }
        return std::nullopt;
    }

    // A prefix bound to uri here and not hidden by a nearer declaration of the same prefix.
    std::string_view PrefixFor(std::string_view uri) const {
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it)
            if (!it->first.empty() && it->second == uri && Lookup(it->first) == uri)
                return it->first;
        return {};
    }

    std::optional<Violation> TrackIds(pugi::xml_node e, const TypeInfo& type, std::string_view value) {
        if (type.type == DataType::Id) {
            std::string id = type.Normalised(value);
            if (!m_ids.insert(id).second)
                return Fail(e,
                            "The ID " + Quoted(id) + " on element " + Quoted(e.name()) + " is duplicated.");
        } else if (type.type == DataType::IdRef || type.type == DataType::IdRefs) {
            std::string refs = type.Normalised(value);
            size_t start = 0;
            while (start < refs.size()) {
                size_t end = refs.find(' ', start);
                if (end == std::string::npos)
                    end = refs.size();
                m_references.emplace_back(refs.substr(start, end - start), e);
                start = end + 1;
            }
        }
        return std::nullopt;
    }

    const NamespaceHook& m_hook;
    // Few schemas: a scan of views beats hashing a fresh string per node.
    std::vector<std::pair<std::string, const Schema*>> m_exact;
    std::vector<std::pair<std::string, const Schema*>> m_byLowerName;   // x-schema keys lower-cased
    std::vector<std::pair<std::string_view, std::string_view>> m_scope; // prefix -> uri, innermost last
    std::deque<std::string> m_hookStrings;
    std::vector<Frame> m_stack;
    std::vector<ChildKey> m_kids; // scratch of CheckContent
    std::unordered_set<std::string> m_ids;
    std::vector<std::pair<std::string, pugi::xml_node>> m_references;
};

} // namespace

std::optional<Violation> Validate(pugi::xml_document& doc,
                                  const std::map<std::wstring, std::shared_ptr<const Schema>>& schemas,
                                  const NamespaceHook& namespaceOf) {
    return CValidator(schemas, namespaceOf).Run(doc);
}

} // namespace xml::xdr
