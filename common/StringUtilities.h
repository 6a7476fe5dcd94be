// Comparisons, trimming, cutting and replacing of wide strings, and the stream string format.
#pragma once

#include "platform/com/Stream.h"

#include <string>
#include <vector>

// Stateless; any thread. Failures are standard exceptions.
class CStringUtilities {
public:
    CStringUtilities() = delete;

    static bool Equals(const std::wstring& a, const std::wstring& b, bool ignoreCase);
    static std::wstring ToLower(const std::wstring& text);
    static std::wstring ToUpper(const std::wstring& text);
    // TAB, LF, CR and blank; the trims strip these only.
    static bool IsWhiteSpace(wchar_t c);
    static std::wstring Trim(const std::wstring& text);
    static std::wstring TrimLeft(const std::wstring& text);
    static std::wstring TrimRight(const std::wstring& text);
    // The whole text when none of the characters occurs.
    static std::wstring SubstringAfterLast(const std::wstring& text, const std::wstring& characters);
    static std::wstring SubstringBeforeFirst(const std::wstring& text, const std::wstring& characters);
    // "" when the text is shorter than start + count.
    static std::wstring Mid(const std::wstring& text, size_t start, size_t count);
    static std::wstring ReplaceFirst(const std::wstring& text, const std::wstring& what,
                                     const std::wstring& with);
    // An empty what is contained in, begins and ends every text.
    static bool Contains(const std::wstring& text, const std::wstring& what);
    static bool StartsWith(const std::wstring& text, const std::wstring& what);
    static bool EndsWith(const std::wstring& text, const std::wstring& what);

    // Append to text and answer it; a null value appends nothing.
    static std::wstring& Append(std::wstring& text, const wchar_t* value);
    static std::wstring& Append(std::wstring& text, const std::wstring& value);
    static std::wstring& Append(std::wstring& text, LONG value);
    // left + right with exactly one separator between them, whichever side brings it.
    static std::wstring Join(const std::wstring& left, const std::wstring& right,
                             const std::wstring& separator);
    // Appends the pieces between the delimiters: "a..b" gives "a", "", "b"; "" gives one "".
    static void Split(const std::wstring& text, std::vector<std::wstring>& pieces, wchar_t delimiter);
    // The size of the text's stream form without its count: two bytes per character.
    static int ByteLength(const std::wstring& text);

    // The data-set stream's string: a 32-bit little-endian byte count, then that many bytes of
    // UTF-16LE code units, no terminator. A write or read that does not complete throws
    // std::runtime_error; a null stream std::invalid_argument.
    static void WriteToStream(const std::wstring& text, IStream* stream);
    static std::wstring ReadFromStream(IStream* stream);
};
