// Queries of selectNodes/selectSingleNode: compiled once into CQuery and kept in a process-wide
// cache keyed by language and text.
//
// The default language is XSL Patterns: location paths (absolute, relative, "//", ".", "..", "*",
// "@name", "@p:name", "@*", text(), node(), comment(), pi()), predicates with "=", "!=", "<", "<=",
// ">", ">=" (also $eq$ ... $ge$ and $ieq$/$ine$), "and"/"or"/"not()" (also $and$ $or$ $not$),
// literals in either quote (a quote never ends a literal of the other kind), numbers, index
// predicates counted from 0, unions with "|" (also in parentheses) and the functions position(),
// last(), index(), end(), count(), contains(), starts-with(), string(), string-length(),
// normalize-space(), number(), concat(), name(), local-name(), true(), false().
// "<", "<=", ">" and ">=" compare as text unless one side is a number, as XSL Patterns do.
// With SelectionLanguage "XPath" the same engine counts positions from 1 and orders by number.
//
// Names: an unprefixed name matches the name as written, whatever the default namespace; a prefix
// of "SelectionNamespaces" matches by namespace URI and local name; an undeclared prefix matches
// the prefix written in the document. "@*" leaves out namespace declarations.
//
// Thread: compiled queries are immutable and shared by all threads; evaluation runs on the tree's
// thread.
#pragma once

#include "platform/xml/XmlStore.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xml::detail {

class CQuery;
using NamespaceBindings = std::vector<std::pair<std::string, std::string>>;

// The compiled query for text, from the cache or compiled now; null with *error on a syntax error.
std::shared_ptr<const CQuery> CompileQuery(std::wstring_view text, bool xpath, std::wstring* error);

// Appends the nodes that q selects from context, in document order without duplicates; stops
// after the first when firstOnly.
void Evaluate(const CQuery& q, const CXmlStore& store, const NamespaceBindings& ns, const NodeRef& context,
              std::vector<NodeRef>& out, bool firstOnly);

// Parses a SelectionNamespaces value ("xmlns:p='uri' xmlns:q=\"uri\" ..."); false on bad syntax.
bool ParseSelectionNamespaces(std::wstring_view text, NamespaceBindings& out);

} // namespace xml::detail
