// Parsing into a pugixml tree with the checks and error reports of the DOM: well-formedness that
// pugixml leaves out (one root element, unique attributes, declared prefixes, defined entities),
// entity expansion from an internal DTD subset (bounded, external entities never fetched), and
// parse errors with code, reason, line, position and source line. Also the decoding of file
// bytes (BOM, UTF-16, encoding declaration) to UTF-8.
//
// Thread: any (no shared state).
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace xml::detail {

struct ParseErrorInfo {
    long errorCode = 0;
    long line = 0;
    long linepos = 0; // 1-based column, in characters
    long filepos = 0; // characters before the error
    std::wstring reason;
    std::wstring srcText; // the line holding the error
    std::wstring url;
};

struct ParseOptions {
    bool preserveWhiteSpace = false;
};

// Parses text into doc (which is reset). On failure returns false and fills err (without url).
bool ParseUtf8(pugi::xml_document& doc, const std::string& text, const ParseOptions& options,
               ParseErrorInfo& err);

// Decodes the bytes of a file to UTF-8 by byte-order mark or encoding declaration (UTF-8, UTF-16
// LE/BE, ISO-8859-1, Windows-1252, US-ASCII). Unsupported encodings fail with err.
bool DecodeToUtf8(std::string_view bytes, std::string& out, ParseErrorInfo& err);

// Line, column, file position and source line of a byte offset of UTF-8 text.
void SetPosition(std::string_view text, size_t offset, ParseErrorInfo& err);

// Wide text to UTF-8 and back, without the replacement rules of the general conversions (used on
// every load and serialisation, so kept lean).
void AppendUtf8(std::string& out, std::wstring_view s);
std::wstring WideFromUtf8(std::string_view s);
// The same decoding in two steps, for a caller that owns the buffer: the number of wide characters
// s gives, then writing them (at most s.size()) to out, returning how many.
size_t WideLengthOfUtf8(std::string_view s);
size_t WriteWideFromUtf8(std::string_view s, wchar_t* out);

} // namespace xml::detail
