// Comparisons, trimming, cutting and replacing of wide strings, and the stream string format.
#pragma once

#include "platform/com/Stream.h"

#include <string>

// Stateless; any thread. Failures are standard exceptions.
class CStringUtilities {
public:
    CStringUtilities() = delete;

    static bool Equals(const std::wstring& a, const std::wstring& b, bool ignoreCase);
    static std::wstring ToLower(const std::wstring& text);
    // Strips TAB, LF, CR and blank only.
    static std::wstring Trim(const std::wstring& text);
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

    // The data-set stream's string: a 32-bit little-endian byte count, then that many bytes of
    // UTF-16LE code units, no terminator. A write or read that does not complete throws
    // std::runtime_error; a null stream std::invalid_argument.
    static void WriteToStream(const std::wstring& text, IStream* stream);
    static std::wstring ReadFromStream(IStream* stream);
};
