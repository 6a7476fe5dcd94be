// Serialisation of nodes and subtrees to UTF-8 text, in the one form the DOM's `xml` and save
// produce (see DomDocument.h for the exact form).
//
// Thread: the thread of the tree's document.
#pragma once

#include "platform/xml/XmlStore.h"

#include <string>

namespace xml::detail {

// Appends the text of n: a whole document (root node), an element with its subtree, or a leaf.
// forSave keeps the declaration's encoding.
void WriteXml(const CXmlStore& store, const NodeRef& n, std::string& out, bool forSave = false);

// Escapes for text content and attribute values.
void AppendEscapedText(std::string& out, std::string_view s);
void AppendEscapedAttribute(std::string& out, std::string_view s);

} // namespace xml::detail
