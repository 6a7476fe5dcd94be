#include "platform/xml/XdrSchema.h"

#include "platform/base/Text.h"
#include "platform/xml/XmlDom.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace xml::xdr {

const ElementType* Schema::FindElementType(std::string_view name) const {
    auto it = m_elementTypes.find(name);
    return it == m_elementTypes.end() ? nullptr : &it->second;
}

const AttributeType* Schema::FindAttributeType(std::string_view name) const {
    auto it = m_attributeTypes.find(name);
    return it == m_attributeTypes.end() ? nullptr : &it->second;
}

namespace {

struct CompileError {
    std::string what;
};

[[noreturn]] void Fail(std::string what) {
    throw CompileError{std::move(what)};
}

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

std::string_view PrefixOf(std::string_view qname) {
    size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

std::string_view LocalOf(std::string_view qname) {
    size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// The URI bound to prefix at e by the xmlns declarations of e and its ancestors.
std::optional<std::string> ResolvePrefix(pugi::xml_node e, std::string_view prefix) {
    if (prefix == "xml")
        return std::string("http://www.w3.org/XML/1998/namespace");
    std::string attrName = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attrName.c_str()))
            return std::string(a.value());
    if (prefix.empty())
        return std::string();
    return std::nullopt;
}

std::string NamespaceOf(pugi::xml_node e) {
    return ResolvePrefix(e, PrefixOf(e.name())).value_or(std::string());
}

bool IsXdr(pugi::xml_node e) {
    return e.type() == pugi::node_element && NamespaceOf(e) == kXdrNamespace;
}

// The attribute local of the datatypes namespace (written "dt:type" by convention, any prefix works).
pugi::xml_attribute DtAttribute(pugi::xml_node e, std::string_view local) {
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        std::string_view name = a.name();
        std::string_view prefix = PrefixOf(name);
        if (prefix.empty() || prefix == "xmlns" || LocalOf(name) != local)
            continue;
        if (ResolvePrefix(e, prefix).value_or(std::string()) == kDatatypesNamespace)
            return a;
    }
    return {};
}

} // namespace

// Turns a parsed XDR schema document into a Schema. Errors are thrown as CompileError and
// become the load's error reason.
class CSchemaCompiler {
public:
    CSchemaCompiler(Schema& schema, std::string source) : m_schema(schema) {
        m_schema.m_source = std::move(source);
    }

    void Compile(const pugi::xml_document& doc) {
        pugi::xml_node root = doc.document_element();
        if (!root || !IsXdr(root) || LocalOf(root.name()) != "Schema")
            Fail("the root element " + Quote(root ? root.name() : "") +
                 " is not a Schema element of namespace " + Quote(kXdrNamespace));
        m_schema.m_name = root.attribute("name").value();

        std::vector<pugi::xml_node> elementTypes;
        for (pugi::xml_node c : root.children()) {
            if (!IsXdr(c))
                continue;
            std::string_view local = LocalOf(c.name());
            if (local == "AttributeType") {
                AttributeType at = CompileAttributeType(c, "Schema");
                if (m_schema.m_attributeTypes.count(at.name))
                    Fail("the AttributeType " + Quote(at.name) + " is declared twice");
                std::string name = at.name;
                m_schema.m_attributeTypes.emplace(std::move(name), std::move(at));
            } else if (local == "ElementType") {
                std::string name = c.attribute("name").value();
                if (name.empty())
                    Fail("an ElementType has no name");
                if (m_schema.m_elementTypes.count(name))
                    Fail("the ElementType " + Quote(name) + " is declared twice");
                m_schema.m_elementTypes[name].name = name;
                elementTypes.push_back(c);
            } else if (local != "description") {
                Fail("the element " + Quote(c.name()) + " is not allowed in Schema");
            }
        }
        // Element types may refer to each other in any order: all are known before any compiles.
        for (pugi::xml_node c : elementTypes)
            CompileElementType(c, m_schema.m_elementTypes[c.attribute("name").value()]);
        for (auto& [name, et] : m_schema.m_elementTypes)
            CheckOwnReferences(et.name, et.particle);
    }

private:
    static bool ReadYesNo(pugi::xml_node e, const char* attr, const std::string& owner,
                          std::optional<bool>& out) {
        pugi::xml_attribute a = e.attribute(attr);
        if (!a)
            return false;
        std::string_view v = a.value();
        if (v != "yes" && v != "no")
            Fail("the value " + Quote(v) + " of " + attr + " in " + owner + " is not 'yes' or 'no'");
        out = v == "yes";
        return true;
    }

    // dt:type as an attribute or as a <datatype dt:type="..."/> child, with dt:values.
    static std::optional<TypeInfo> ReadType(pugi::xml_node e, const std::string& owner) {
        pugi::xml_node holder = e;
        pugi::xml_attribute type = DtAttribute(e, "type");
        if (!type) {
            for (pugi::xml_node c : e.children()) {
                if (IsXdr(c) && LocalOf(c.name()) == "datatype") {
                    holder = c;
                    type = DtAttribute(c, "type");
                    if (!type)
                        Fail("the datatype element of " + owner + " has no dt:type");
                    break;
                }
            }
        }
        if (!type)
            return std::nullopt;
        auto dt = DataTypeFromName(TrimXmlSpace(type.value()));
        if (!dt)
            Fail("the data type " + Quote(type.value()) + " of " + owner + " is unknown");
        TypeInfo info{*dt, {}};
        if (*dt == DataType::Enumeration) {
            pugi::xml_attribute values = DtAttribute(holder, "values");
            if (!values)
                values = DtAttribute(e, "values");
            std::string_view list = values.value();
            size_t i = 0;
            while (i < list.size()) {
                while (i < list.size() && IsXmlSpaceOnly(list.substr(i, 1)))
                    ++i;
                size_t start = i;
                while (i < list.size() && !IsXmlSpaceOnly(list.substr(i, 1)))
                    ++i;
                if (i > start)
                    info.values.emplace_back(list.substr(start, i - start));
            }
            if (info.values.empty())
                Fail("the enumeration of " + owner + " has no dt:values");
        }
        return info;
    }

    static AttributeType CompileAttributeType(pugi::xml_node e, const std::string& scope) {
        AttributeType at;
        at.name = e.attribute("name").value();
        if (at.name.empty())
            Fail("an AttributeType in " + scope + " has no name");
        std::string owner = "AttributeType " + Quote(at.name);
        std::optional<bool> required;
        ReadYesNo(e, "required", owner, required);
        at.required = required.value_or(false);
        if (auto type = ReadType(e, owner))
            at.type = std::move(*type);
        if (pugi::xml_attribute d = e.attribute("default")) {
            if (!at.type.IsValid(d.value()))
                Fail("the default of " + owner + " is invalid: " + at.type.Explain(d.value()));
            at.defaultValue = d.value();
        }
        return at;
    }

    static TypeRef ReadRef(pugi::xml_node e, const std::string& owner) {
        std::string_view written = e.attribute("type").value();
        if (written.empty())
            Fail("an " + std::string(LocalOf(e.name())) + " element in " + owner + " has no type");
        TypeRef ref;
        ref.written = written;
        ref.local = LocalOf(written);
        std::string_view prefix = PrefixOf(written);
        if (!prefix.empty()) {
            auto uri = ResolvePrefix(e, prefix);
            if (!uri)
                Fail("the prefix of " + Quote(written) + " in " + owner + " is not declared");
            ref.foreign = true;
            ref.uri = *uri;
        }
        return ref;
    }

    static void ReadOccurs(pugi::xml_node e, const std::string& owner, Particle& p) {
        if (pugi::xml_attribute a = e.attribute("minOccurs")) {
            std::string_view v = TrimXmlSpace(a.value());
            if (v != "0" && v != "1")
                Fail("minOccurs " + Quote(a.value()) + " in " + owner + " is not 0 or 1");
            p.minOccurs = v == "1" ? 1 : 0;
        }
        if (pugi::xml_attribute a = e.attribute("maxOccurs")) {
            std::string_view v = TrimXmlSpace(a.value());
            if (v != "1" && v != "*")
                Fail("maxOccurs " + Quote(a.value()) + " in " + owner + " is not 1 or *");
            p.unbounded = v == "*";
        }
    }

    static Order ReadOrder(std::string_view v, const std::string& owner) {
        if (v == "seq")
            return Order::Seq;
        if (v == "one")
            return Order::One;
        if (v == "many")
            return Order::Many;
        Fail("the order " + Quote(v) + " of " + owner + " is not seq, one or many");
    }

    // element and group children of e, in order, as particles.
    // Content models are read and matched recursively, so their nesting is bounded.
    static void ReadItems(pugi::xml_node e, const std::string& owner, std::vector<Particle>& items,
                          int depth = 0) {
        if (depth > limits::kSchemaGroupDepth)
            Fail("the groups of " + owner + " are nested deeper than " +
                 std::to_string(limits::kSchemaGroupDepth) + " levels");
        for (pugi::xml_node c : e.children()) {
            if (!IsXdr(c))
                continue;
            std::string_view local = LocalOf(c.name());
            if (local == "element") {
                Particle p;
                p.kind = Particle::Kind::Element;
                p.ref = ReadRef(c, owner);
                ReadOccurs(c, owner, p);
                items.push_back(std::move(p));
            } else if (local == "group") {
                Particle p;
                p.kind = Particle::Kind::Group;
                std::string groupOwner = "a group of " + owner;
                pugi::xml_attribute order = c.attribute("order");
                p.order = order ? ReadOrder(order.value(), groupOwner) : Order::Seq;
                ReadOccurs(c, groupOwner, p);
                ReadItems(c, owner, p.items, depth + 1);
                items.push_back(std::move(p));
            } else if (e.type() == pugi::node_element && LocalOf(e.name()) == "group" &&
                       local != "description") {
                Fail("the element " + Quote(c.name()) + " is not allowed in a group of " + owner);
            }
        }
    }

    void CompileElementType(pugi::xml_node e, ElementType& et) {
        std::string owner = "ElementType " + Quote(et.name);
        pugi::xml_attribute content = e.attribute("content");
        if (content) {
            std::string_view v = content.value();
            if (v == "empty")
                et.content = Content::Empty;
            else if (v == "textOnly")
                et.content = Content::TextOnly;
            else if (v == "eltOnly")
                et.content = Content::EltOnly;
            else if (v == "mixed")
                et.content = Content::Mixed;
            else
                Fail("the content " + Quote(v) + " of " + owner +
                     " is not empty, textOnly, eltOnly or mixed");
        }
        if (pugi::xml_attribute model = e.attribute("model")) {
            std::string_view v = model.value();
            if (v != "open" && v != "closed")
                Fail("the model " + Quote(v) + " of " + owner + " is not open or closed");
            et.model = v == "closed" ? Model::Closed : Model::Open;
        }
        et.type = ReadType(e, owner);
        if (et.type) {
            if (content && et.content != Content::TextOnly)
                Fail("the content of " + owner + " must be textOnly as it has a data type");
            et.content = Content::TextOnly;
        }
        pugi::xml_attribute order = e.attribute("order");
        et.particle.kind = Particle::Kind::Group;
        et.particle.order = order ? ReadOrder(order.value(), owner)
                                  : (et.content == Content::Mixed ? Order::Many : Order::Seq);
        if (et.content == Content::Mixed && et.particle.order != Order::Many)
            Fail("mixed content of " + owner + " requires order many");

        for (pugi::xml_node c : e.children()) {
            if (!IsXdr(c) || LocalOf(c.name()) != "AttributeType")
                continue;
            AttributeType at = CompileAttributeType(c, owner);
            if (et.localAttributeTypes.count(at.name))
                Fail("the AttributeType " + Quote(at.name) + " is declared twice in " + owner);
            std::string name = at.name;
            et.localAttributeTypes.emplace(std::move(name), std::move(at));
        }
        std::set<std::pair<std::string, std::string>> used;
        for (pugi::xml_node c : e.children()) {
            if (!IsXdr(c))
                continue;
            std::string_view local = LocalOf(c.name());
            if (local == "attribute") {
                AttributeUse use;
                use.ref = ReadRef(c, owner);
                if (!used.emplace(use.ref.foreign ? use.ref.uri : "", use.ref.local).second)
                    Fail("the attribute " + Quote(use.ref.written) + " is used twice in " + owner);
                std::string useOwner = "the attribute " + Quote(use.ref.written) + " of " + owner;
                ReadYesNo(c, "required", useOwner, use.required);
                if (pugi::xml_attribute d = c.attribute("default"))
                    use.defaultValue = d.value();
                if (!use.ref.foreign) {
                    auto local = et.localAttributeTypes.find(use.ref.local);
                    use.decl = local != et.localAttributeTypes.end()
                                   ? &local->second
                                   : m_schema.FindAttributeType(use.ref.local);
                    if (!use.decl)
                        Fail(useOwner + " refers to an undeclared AttributeType");
                    if (use.defaultValue && !use.decl->type.IsValid(*use.defaultValue))
                        Fail("the default of " + useOwner +
                             " is invalid: " + use.decl->type.Explain(*use.defaultValue));
                }
                et.attributes.push_back(std::move(use));
            } else if (local == "element" || local == "group") {
                if (et.content == Content::Empty || et.content == Content::TextOnly)
                    Fail(owner + " declares child elements but its content is " +
                         (et.content == Content::Empty ? "empty" : "textOnly"));
            } else if (local != "AttributeType" && local != "datatype" && local != "description" &&
                       local != "extends") {
                Fail("the element " + Quote(c.name()) + " is not allowed in " + owner);
            }
        }
        ReadItems(e, owner, et.particle.items);
        CollectNames(et.particle, et.names);
        et.unambiguous = et.names.size() == CountElements(et.particle);
    }

    static size_t CountElements(const Particle& p) {
        size_t n = 0;
        for (const Particle& item : p.items)
            n += item.kind == Particle::Kind::Element ? 1 : CountElements(item);
        return n;
    }

    static void CollectNames(const Particle& p, std::vector<const TypeRef*>& names) {
        for (const Particle& item : p.items) {
            if (item.kind == Particle::Kind::Group) {
                CollectNames(item, names);
                continue;
            }
            bool seen = false;
            for (const TypeRef* n : names)
                seen = seen || (n->foreign == item.ref.foreign && n->uri == item.ref.uri &&
                                n->local == item.ref.local);
            if (!seen)
                names.push_back(&item.ref);
        }
    }

    void CheckOwnReferences(const std::string& owner, const Particle& p) const {
        for (const Particle& item : p.items) {
            if (item.kind == Particle::Kind::Group)
                CheckOwnReferences(owner, item);
            else if (!item.ref.foreign && !m_schema.FindElementType(item.ref.local))
                Fail("ElementType " + Quote(owner) + " refers to the undeclared ElementType " +
                     Quote(item.ref.local));
        }
    }

    Schema& m_schema;
};

namespace {

std::shared_ptr<const Schema> CompileBuffer(std::string_view bytes, pugi::xml_encoding encoding,
                                            const std::string& source, std::wstring* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<const Schema> {
        if (error)
            *error = text::FromUtf8("Schema '" + source + "': " + what + ".");
        return nullptr;
    };
    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, encoding);
    if (!parsed) {
        size_t line = 1, column = 1;
        for (ptrdiff_t i = 0; i < parsed.offset && static_cast<size_t>(i) < bytes.size(); ++i) {
            if (bytes[i] == '\n')
                ++line, column = 1;
            else
                ++column;
        }
        return fail("not well-formed XML: " + std::string(parsed.description()) + " at line " +
                    std::to_string(line) + ", column " + std::to_string(column));
    }
    auto schema = std::make_shared<Schema>();
    try {
        CSchemaCompiler(*schema, source).Compile(doc);
    } catch (const CompileError& e) {
        return fail(e.what);
    }
    return schema;
}

} // namespace

std::shared_ptr<const Schema> LoadSchema(const std::string& nativePath, std::wstring* error) {
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) {
        int code = errno;
        if (error)
            *error =
                text::FromUtf8("Schema '" + nativePath + "' cannot be read: " + std::strerror(code) + ".");
        return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CompileBuffer(bytes, pugi::encoding_auto, nativePath, error);
}

std::shared_ptr<const Schema> LoadSchemaFromText(std::string_view xmlText, std::wstring* error,
                                                 std::string_view sourceName) {
    return CompileBuffer(xmlText, pugi::encoding_utf8, std::string(sourceName), error);
}

} // namespace xml::xdr
