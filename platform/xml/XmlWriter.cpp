#include "platform/xml/XmlWriter.h"

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace xml::detail {

namespace {

using Scope = std::vector<std::pair<std::string_view, std::string_view>>;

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

std::optional<std::string_view> Lookup(const Scope& scope, std::string_view prefix) {
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
        if (it->first == prefix)
            return it->second;
    return std::nullopt;
}

class CWriter {
public:
    CWriter(const CXmlStore& store, std::string& out, bool forSave)
        : m_store(store), m_out(out), m_forSave(forSave) {}

    void Node(pugi::xml_node n) {
        switch (n.type()) {
        case pugi::node_element:
            Element(n);
            break;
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

    void Document(pugi::xml_node root) {
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (m_store.IsLimbo(c))
                continue;
            Node(c);
            m_out += "\r\n";
        }
    }

private:
    // Declares (prefix, uri) unless the written scope already binds the prefix to it.
    void Need(std::string_view prefix, std::string_view uri) {
        if (prefix == "xml" || prefix == "xmlns")
            return;
        std::optional<std::string_view> cur = Lookup(m_scope, prefix);
        if (!cur) {
            if (uri.empty())
                return;
        } else if (*cur == uri || (!prefix.empty() && uri.empty())) {
            return;
        }
        m_extra.emplace_back(prefix, uri);
        m_scope.emplace_back(prefix, uri);
    }

    void Element(pugi::xml_node e) {
        const size_t mark = m_scope.size();
        std::string_view name = e.name();
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const char* an = a.name();
            if (an[0] == 'x' && std::strncmp(an, "xmlns", 5) == 0) {
                if (an[5] == 0)
                    m_scope.emplace_back(std::string_view(), a.value());
                else if (an[5] == ':')
                    m_scope.emplace_back(std::string_view(an + 6), a.value());
            }
        }
        m_extra.clear();
        std::string_view prefix = PrefixOf(name);
        if (const std::string* ns = m_store.CreatedNamespace(e.internal_object()))
            Need(prefix, *ns);
        else if (!Lookup(m_scope, prefix))
            Need(prefix, m_store.ResolvePrefix(e, prefix));
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            std::string_view an = a.name();
            std::string_view ap = PrefixOf(an);
            if (ap.empty() || ap == "xmlns")
                continue;
            if (const std::string* ns = m_store.CreatedNamespace(a.internal_object()))
                Need(ap, *ns);
            else if (!Lookup(m_scope, ap))
                Need(ap, m_store.ResolvePrefix(e, ap));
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
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            m_out += ' ';
            m_out += a.name();
            m_out += "=\"";
            AppendEscapedAttribute(m_out, a.value());
            m_out += '"';
        }
        pugi::xml_node c = e.first_child();
        if (!c) {
            m_out += "/>";
        } else {
            m_out += '>';
            for (; c; c = c.next_sibling())
                Node(c);
            m_out += "</";
            m_out.append(name);
            m_out += '>';
        }
        m_scope.resize(mark);
    }

    const CXmlStore& m_store;
    std::string& m_out;
    bool m_forSave;
    Scope m_scope;
    Scope m_extra;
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
    CWriter w(store, out, forSave);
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
