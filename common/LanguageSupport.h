// The table of language texts by key (the process-wide table is GetLanguageSupport()).
#pragma once

#include "platform/base/Format.h"
#include "platform/base/Types.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

// Every operation is safe from any thread; an implementation guards its own table.
class CLanguageSupport {
public:
    virtual ~CLanguageSupport() = default;
    virtual bool HasText(const std::wstring& key) = 0;
    // keep: merge into the present table instead of replacing it.
    virtual void SetLanguageFromFile(const std::wstring& filePath, const std::wstring& languageId,
                                     bool keep) = 0;
    virtual void SetLanguageFromBinaryFile(const std::wstring& filePath, bool keep) = 0;
    virtual void SetLanguageFromString(const std::wstring& xml, const std::wstring& languageId,
                                       bool keep) = 0;
    // A missing key gives the missing-text prefix followed by the key.
    virtual std::wstring GetText(const std::wstring& key) = 0;
    // "ERROR_TEXT_" followed by the code in decimal.
    virtual std::wstring GetErrorTextKey(USHORT code) = 0;
    virtual std::wstring GetLanguage() = 0;
    virtual void Clear() = 0;
    virtual void SetMissingTextPrefix(const std::wstring& prefix) = 0;
    virtual void AddText(const std::wstring& key, const std::wstring& text) = 0;
};

// The text of the key in the process-wide table ("##" + key when it has none).
std::wstring GetText(const std::wstring& key);

// Logs a language text whose conversions do not fit the arguments it was given (level 2).
void LogLanguageTextMismatch(const std::wstring& format, const char* reason);

// Language texts are printf formats written by translators, so a conversion may not fit the
// arguments the code passes. Such a text comes back unformatted (and is logged) instead of reading
// arguments that are not there.
template <class... Args> std::wstring FormatLanguageText(const std::wstring& format, Args&&... args) {
    try {
        return text::FormatSafe(format, std::forward<Args>(args)...);
    } catch (const text::FormatError& e) {
        LogLanguageTextMismatch(format, e.what());
        return format;
    } catch (const std::bad_alloc&) {
        // Texts are shown, never fatal, whatever their arguments hold.
        LogLanguageTextMismatch(format, "out of memory");
        return format;
    } catch (const std::length_error&) {
        LogLanguageTextMismatch(format, "text too long");
        return format;
    }
}
