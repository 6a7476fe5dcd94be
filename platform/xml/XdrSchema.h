// The compiled form of an XDR schema ("urn:schemas-microsoft-com:xml-data"): element types with
// their content models and attribute uses, and the schema's global attribute types.
//
// A schema knows nothing of the namespace URI it is used under: names it declares are "own" and
// take the namespace under which a document's schema map holds the schema. Names it references
// through a prefix ("fdt:Something") are "foreign" and carry the URI that prefix had in the schema
// file; those are validated by the schema of that URI, when the map has one.
//
// Thread: any. A Schema is immutable once loaded and may be shared across threads.
#pragma once

#include "platform/xml/XdrDatatype.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xml::xdr {

inline constexpr const char* kXdrNamespace = "urn:schemas-microsoft-com:xml-data";
inline constexpr const char* kDatatypesNamespace = "urn:schemas-microsoft-com:datatypes";

enum class Content { Empty, TextOnly, EltOnly, Mixed };
enum class Model { Open, Closed };
enum class Order { Seq, One, Many };

// A name used by a declaration: own (declared by this schema) or foreign (uri of its prefix).
struct TypeRef {
    bool foreign = false;
    std::string uri;     // foreign only
    std::string local;   // the referenced ElementType/AttributeType name
    std::string written; // as the schema wrote it, for messages ("fdt:Something")
};

struct AttributeType {
    std::string name;
    TypeInfo type;
    bool required = false;
    std::optional<std::string> defaultValue;
};

// An <attribute> of an ElementType. The overrides are as written; for own uses `decl` is resolved
// (a local AttributeType of the element type, else a global one), for foreign uses it is null and
// the declaration is looked up in the foreign schema while validating.
struct AttributeUse {
    TypeRef ref;
    std::optional<bool> required;
    std::optional<std::string> defaultValue;
    const AttributeType* decl = nullptr;
};

// An <element> reference or a <group> of a content model, with its occurrence bounds.
struct Particle {
    enum class Kind { Element, Group };
    Kind kind = Kind::Group;
    int minOccurs = 1;
    bool unbounded = false; // maxOccurs="*"
    TypeRef ref;            // Element
    Order order = Order::Seq;
    std::vector<Particle> items; // Group
};

struct ElementType {
    ElementType() = default;
    ElementType(const ElementType&) = delete; // names and uses point into this object
    ElementType& operator=(const ElementType&) = delete;

    std::string name;
    Content content = Content::Mixed;
    Model model = Model::Open;
    std::optional<TypeInfo> type; // dt:type: the text content's data type (textOnly only)
    Particle particle;            // the implicit top group (order of the ElementType, once)
    std::vector<AttributeUse> attributes;
    std::vector<const TypeRef*> names; // every element name the content model mentions, once
    // Every element of the content model has a distinct name, so a child list can be matched
    // without search (each child can only be the element of its name).
    bool unambiguous = false;
    std::map<std::string, AttributeType, std::less<>> localAttributeTypes;
};

class Schema {
public:
    Schema() = default;
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    const ElementType* FindElementType(std::string_view name) const;
    const AttributeType* FindAttributeType(std::string_view name) const; // global ones
    const std::string& Name() const { return m_name; }     // the Schema element's name attribute
    const std::string& Source() const { return m_source; } // file path or the text's given name

private:
    friend class CSchemaCompiler;
    std::string m_name;
    std::string m_source;
    std::map<std::string, ElementType, std::less<>> m_elementTypes;
    std::map<std::string, AttributeType, std::less<>> m_attributeTypes;
};

// Loads and compiles an XDR schema file (path in native form, UTF-8). On failure returns null and
// sets *error (when error is not null) to a reason that names the file and the problem. Only the
// file itself is read: no DTD, entity or other schema is ever fetched.
std::shared_ptr<const Schema> LoadSchema(const std::string& nativePath, std::wstring* error);
// As LoadSchema, from UTF-8 text (an encoding declaration in it is not followed); sourceName stands
// in for the file name in error reasons. A file's bytes are decoded by their byte-order mark or
// declaration instead (UTF-8, UTF-16, Latin-1).
std::shared_ptr<const Schema> LoadSchemaFromText(std::string_view xmlText, std::wstring* error,
                                                 std::string_view sourceName = "schema text");

} // namespace xml::xdr
