// Validation of a parsed document against the XDR schemas of the namespaces it uses.
//
// Rules kept (as the XDR validator of the DOM this layer stands in for):
// - Every element and attribute whose namespace URI is a key of the map is validated by that
//   schema: an element must be declared by an ElementType, a qualified attribute by a global
//   AttributeType. Elements of other namespaces are not validated (their descendants still are).
// - A namespace "x-schema:..." used by an element or attribute and missing from the map is a
//   violation naming it. Keys are matched exactly, then x-schema keys without regard to case, as
//   such a namespace names a file.
// - Content models: seq in order, one for exactly one alternative, many for its members in any
//   order and any number (their own minOccurs/maxOccurs do not count there, as documented for
//   XDR); mixed content checks names only.
// - Open models accept elements and attributes the model does not mention (of the schema's own
//   namespace only when declared); closed models accept only what the model declares.
// - Declared attribute defaults of validated elements are appended to their attributes (one of a
//   foreign namespace only when a prefix for it is in scope). Values of type id are unique in the
//   document, and every idref(s) value names one of them.
// - The first violation in document order is returned, found as a streaming parser would meet it
//   (start tag, then each child in turn, then the end tag); the walk stops there.
//
// Thread: the thread that owns doc; schemas may be shared with other threads.
#pragma once

#include "platform/xml/XdrSchema.h"

#include <pugixml.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace xml::xdr {

struct Violation {
    std::wstring reason;
    pugi::xml_node node; // the element the reason is about (the owner element for attributes)
};

// Gives the namespace URI of an element (attr empty) or attribute when the caller knows it better
// than the xmlns declarations in scope (nodes created with a namespace); nullopt defers to them.
using NamespaceHook =
    std::function<std::optional<std::string>(pugi::xml_node element, pugi::xml_attribute attr)>;

// Validates doc's document element and everything below it (top-level elements whose names begin
// with '#' are internal holders and are skipped), fills defaults, returns the first violation.
std::optional<Violation> Validate(pugi::xml_document& doc,
                                  const std::map<std::wstring, std::shared_ptr<const Schema>>& schemas,
                                  const NamespaceHook& namespaceOf = {});

} // namespace xml::xdr
