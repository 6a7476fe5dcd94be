// Query literals and escaped text for XML that is put together as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value as a query literal ('...' or "...") that matches exactly that text. The query
// language has no escape inside a literal, so a quote is handled by choosing the other delimiter;
// a value that holds both quote kinds cannot be written and gives no literal.
std::optional<std::wstring> QuoteXPathLiteral(const std::wstring& value);

// The value escaped for use as element text or as an attribute value in either quote kind:
// & < > " ' tab and line breaks become references, so the text loads back unchanged (a tab or
// line break in an attribute included). Characters XML cannot hold at all (the other control
// characters) become U+FFFD, so the document still loads.
std::wstring EscapeXmlText(const std::wstring& value);

// The value as the document writes an attribute value in double quotes (& < > " tab and line
// breaks become references, the rest stays), for text that must read as the document's own.
std::wstring EscapeAttributeAsWritten(const std::wstring& value);
// The same, appended to text.
void AppendAttributeAsWritten(std::wstring& text, std::wstring_view value);
// As AppendAttributeAsWritten, with what the document cannot store (code points beyond Unicode,
// lone surrogates) as U+FFFD: the text of a value that went through the document.
void AppendAttributeAsStored(std::wstring& text, std::wstring_view value);
