#include "platform/xml/XmlWriter.h"

#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xml::detail {

namespace {

// Appends s, replacing the characters that special marks; runs without them are copied whole.
template <class Replace>
void AppendEscaped(std::string& out, std::string_view s, const bool (&special)[256], Replace&& replace) {
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (!special[static_cast<unsigned char>(c)])
            continue;
        out.append(s.data() + start, i - start);
        out += replace(c);
        start = i + 1;
    }
    out.append(s.data() + start, s.size() - start);
}

struct Specials {
    bool text[256] = {};
    bool attribute[256] = {};
    Specials() {
        for (unsigned char c : {'&', '<', '>', '\r'})
            text[c] = true;
        for (unsigned char c : {'&', '<', '>', '"', '\t', '\n', '\r'})
            attribute[c] = true;
    }
};
const Specials kSpecials;

// Prefix bindings in scope while writing: one stack of URIs per prefix, and the order they were
// bound in for leaving an element. Lookups cost the same at any depth.
class CScope {
public:
    const std::string_view* Lookup(std::string_view prefix) {
        const std::vector<std::string_view>* uris = &m_default;
        if (!prefix.empty()) {
            if (prefix != m_lastPrefix) {
                auto it = m_bound.find(prefix);
                if (it == m_bound.end())
                    return nullptr;
                m_lastPrefix = prefix;
                m_lastUris = &it->second;
            }
            uris = m_lastUris;
        }
        return uris->empty() ? nullptr : &uris->back();
    }
    void Bind(std::string_view prefix, std::string_view uri) {
        UrisOf(prefix).push_back(uri);
        m_order.push_back(prefix);
    }
    size_t Mark() const { return m_order.size(); }
    void Leave(size_t mark) {
        while (m_order.size() > mark) {
            UrisOf(m_order.back()).pop_back();
            m_order.pop_back();
        }
    }

private:
    // The default namespace is met on nearly every element, and a document mostly uses one
    // prefix besides: neither is hashed again and again.
    std::vector<std::string_view>& UrisOf(std::string_view prefix) {
        if (prefix.empty())
            return m_default;
        if (prefix != m_lastPrefix) {
            m_lastPrefix = prefix;
            m_lastUris = &m_bound[prefix];
        }
        return *m_lastUris;
    }

    std::vector<std::string_view> m_default;
    std::unordered_map<std::string_view, std::vector<std::string_view>> m_bound;
    std::string_view m_lastPrefix; // never empty once set; its entry in m_bound is m_lastUris
    std::vector<std::string_view>* m_lastUris = nullptr;
    std::vector<std::string_view> m_order;
};

class CWriter {
public:
    CWriter(const CXmlStore& store, std::string& out, bool forSave, pugi::xml_node top)
        : m_store(store), m_out(out), m_forSave(forSave), m_outside(top.parent()) {}

    // Writes n and its subtree without recursion, so that any depth is safe.
    void Node(pugi::xml_node n) {
        if (n.type() != pugi::node_element) {
            Leaf(n);
            return;
        }
        struct Open {
            std::string_view name;
            pugi::xml_node next;
            size_t mark;
        };
        std::vector<Open> open;
        auto start = [&](pugi::xml_node e) {
            size_t mark = m_scope.Mark();
            std::string_view name = StartTag(e);
            if (pugi::xml_node c = e.first_child()) {
                m_out += '>';
                open.push_back(Open{name, c, mark});
            } else {
                m_out += "/>";
                m_scope.Leave(mark);
            }
        };
        start(n);
        while (!open.empty()) {
            Open& top = open.back();
            if (!top.next) {
                m_out += "</";
                m_out.append(top.name);
                m_out += '>';
                m_scope.Leave(top.mark);
                open.pop_back();
                continue;
            }
            pugi::xml_node c = top.next;
            top.next = c.next_sibling();
            if (c.type() == pugi::node_element)
                start(c);
            else
                Leaf(c);
        }
    }

    void Document(pugi::xml_node root) {
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (m_store.IsLimbo(c))
                continue;
            Node(c);
            m_out += "\r\n";
        }
    }

private:
    void Leaf(pugi::xml_node n) {
        switch (n.type()) {
        case pugi::node_pcdata:
            AppendEscapedText(m_out, n.value());
            break;
        case pugi::node_cdata: {
            std::string_view v = n.value();
            m_out += "<![CDATA[";
            size_t pos;
            while ((pos = v.find("]]>")) != std::string_view::npos) {
                m_out.append(v.substr(0, pos + 2));
                m_out += "]]><![CDATA[";
                v.remove_prefix(pos + 2);
            }
            m_out.append(v);
            m_out += "]]>";
            break;
        }
        case pugi::node_comment:
            m_out += "<!--";
            m_out += n.value();
            m_out += "-->";
            break;
        case pugi::node_pi:
            m_out += "<?";
            m_out += n.name();
            if (*n.value()) {
                m_out += ' ';
                m_out += n.value();
            }
            m_out += "?>";
            break;
        case pugi::node_declaration:
            m_out += "<?xml";
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                if (!m_forSave && std::strcmp(a.name(), "encoding") == 0)
                    continue;
                m_out += ' ';
                m_out += a.name();
                m_out += "=\"";
                AppendEscapedAttribute(m_out, a.value());
                m_out += '"';
            }
            m_out += "?>";
            break;
        case pugi::node_doctype:
            m_out += "<!DOCTYPE ";
            m_out += n.value();
            m_out += '>';
            break;
        default:
            break;
        }
    }

    // What a prefix that nothing written so far binds means at e: e's own created names, else
    // the declarations above the written node (looked up once per prefix).
    std::string_view Unwritten(pugi::xml_node e, std::string_view prefix) {
        std::string_view uri;
        if (m_store.BindsPrefix(e, prefix, &uri))
            return uri;
        auto it = m_outer.find(prefix);
        if (it == m_outer.end())
            it = m_outer.emplace(prefix, m_store.ResolvePrefix(m_outside, prefix)).first;
        return it->second;
    }

    // Declares (prefix, uri) unless the written scope already binds the prefix to it. Every
    // binding met is kept in scope, declared or not, so that nodes below need not look above.
    void Need(std::string_view prefix, std::string_view uri) {
        if (prefix == "xml" || prefix == "xmlns")
            return;
        const std::string_view* cur = m_scope.Lookup(prefix);
        if (!cur) {
            if (uri.empty()) {
                m_scope.Bind(prefix, uri);
                return;
            }
        } else if (*cur == uri || (!prefix.empty() && uri.empty())) {
            return;
        }
        m_extra.emplace_back(prefix, uri);
        m_scope.Bind(prefix, uri);
    }

    // Returns e's name.
    std::string_view StartTag(pugi::xml_node e) {
        std::string_view name = e.name();
        // Walked once: the namespace pass and the writing pass read the names from here.
        m_attrs.clear();
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            std::string_view an = a.name();
            m_attrs.push_back(Attr{an, a});
            if (an.starts_with("xmlns")) {
                if (an.size() == 5)
                    m_scope.Bind(std::string_view(), a.value());
                else if (an[5] == ':')
                    m_scope.Bind(an.substr(6), a.value());
            }
        }
        m_extra.clear();
        std::string_view prefix = PrefixOf(name);
        if (const std::string* ns = m_store.CreatedNamespace(e.internal_object()))
            Need(prefix, *ns);
        else if (!m_scope.Lookup(prefix))
            Need(prefix, Unwritten(e, prefix));
        for (const Attr& a : m_attrs) {
            std::string_view ap = PrefixOf(a.name);
            if (ap.empty() || ap == "xmlns")
                continue;
            if (const std::string* ns = m_store.CreatedNamespace(a.attr.internal_object()))
                Need(ap, *ns);
            else if (!m_scope.Lookup(ap))
                Need(ap, Unwritten(e, ap));
        }

        m_out += '<';
        m_out.append(name);
        for (const auto& [p, uri] : m_extra) {
            m_out += p.empty() ? " xmlns=\"" : " xmlns:";
            if (!p.empty()) {
                m_out.append(p);
                m_out += "=\"";
            }
            AppendEscapedAttribute(m_out, uri);
            m_out += '"';
        }
        for (const Attr& a : m_attrs) {
            m_out += ' ';
            m_out.append(a.name);
            m_out += "=\"";
            AppendEscapedAttribute(m_out, a.attr.value());
            m_out += '"';
        }
        return name;
    }

    struct Attr {
        std::string_view name;
        pugi::xml_attribute attr;
    };

    const CXmlStore& m_store;
    std::string& m_out;
    bool m_forSave;
    pugi::xml_node m_outside; // the parent of the written node
    CScope m_scope;
    std::vector<std::pair<std::string_view, std::string_view>> m_extra;
    std::vector<Attr> m_attrs;
    std::unordered_map<std::string_view, std::string_view> m_outer;
};

} // namespace

void AppendEscapedText(std::string& out, std::string_view s) {
    AppendEscaped(out, s, kSpecials.text, [](char c) -> const char* {
        switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return "&#13;";
        }
    });
}

void AppendEscapedAttribute(std::string& out, std::string_view s) {
    AppendEscaped(out, s, kSpecials.attribute, [](char c) -> const char* {
        switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        default:
            return "&#13;";
        }
    });
}

void WriteXml(const CXmlStore& store, const NodeRef& n, std::string& out, bool forSave) {
    CWriter w(store, out, forSave, n.node);
    if (n.attr) {
        out += n.attr.name();
        out += "=\"";
        AppendEscapedAttribute(out, n.attr.value());
        out += '"';
        return;
    }
    if (n.node.type() == pugi::node_document)
        w.Document(n.node);
    else
        w.Node(n.node);
}

} // namespace xml::detail
