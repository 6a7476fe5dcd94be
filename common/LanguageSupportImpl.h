// The process-wide table of language texts, loaded from the language XML or the binary language file.
#pragma once

#include "common/LanguageSupport.h"
#include "common/Lock.h"

#include <map>
#include <string>

struct IXMLDOMDocument2;

// Any thread: m_lock (re-entrant) guards every field, and each loader holds it for its whole run, so
// readers see either the old table or the new one. A failed load leaves table, file and language as
// they were.
class CLanguageSupportImpl : public CLanguageSupport {
public:
    CLanguageSupportImpl();
    ~CLanguageSupportImpl() override;
    CLanguageSupportImpl(const CLanguageSupportImpl&) = delete;
    CLanguageSupportImpl& operator=(const CLanguageSupportImpl&) = delete;

    bool HasText(const std::wstring& key) override;
    // Returns at once when this file and this language are the ones loaded. Throws 526 for a file
    // that does not load or parse, 520 (message: the language id) for a language the file lacks.
    void SetLanguageFromFile(const std::wstring& filePath, const std::wstring& languageId,
                             bool keep) override;
    // Returns at once when this file is the one loaded. Throws the system error number of a failed
    // open (2 for a missing file) and 515 for a file of 4 GB or more. A file that ends inside a
    // record keeps the records before it.
    void SetLanguageFromBinaryFile(const std::wstring& filePath, bool keep) override;
    // Throws 526 for a text that does not parse, 520 for a language it lacks.
    void SetLanguageFromString(const std::wstring& xml, const std::wstring& languageId, bool keep) override;
    std::wstring GetText(const std::wstring& key) override;
    std::wstring GetErrorTextKey(USHORT code) override;
    std::wstring GetLanguage() override;
    // Empties the table and forgets the loaded file and language.
    void Clear() override;
    void SetMissingTextPrefix(const std::wstring& prefix) override;
    // Replaces the text of an existing key.
    void AddText(const std::wstring& key, const std::wstring& text) override;

    // Test seam: the state after construction.
    void ResetForTest();

private:
    // The steps shared by the XML loaders, under m_lock; function names the thrower of a 520.
    void SetLanguage(IXMLDOMDocument2* document, const std::wstring& languageId, bool keep,
                     const wchar_t* function) DTM_REQUIRES(m_lock);

    CLock m_lock;
    std::wstring m_loadedFile DTM_GUARDED_BY(m_lock);
    std::wstring m_language DTM_GUARDED_BY(m_lock);
    std::map<std::wstring, std::wstring> m_texts DTM_GUARDED_BY(m_lock);
    std::wstring m_missingTextPrefix DTM_GUARDED_BY(m_lock) = L"##";
};
