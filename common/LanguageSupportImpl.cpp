#include "common/LanguageSupportImpl.h"

#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/Services.h"
#include "common/XMLLoaderImpl.h"
#include "common/XmlEscape.h"
#include "platform/base/Text.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/win32/Error.h"
#include "platform/win32/File.h"
#include "platform/win32/Handle.h"
#include "platform/xml/XmlDom.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A local loader, so that the language file's external references resolve without changing the
// process-wide loader's setting.
CComPtr<IXMLDOMDocument2> LoadDocument(const std::wstring& source, bool fromFile) {
    CXMLLoaderImpl loader;
    if (!fromFile)
        return loader.LoadFromString(source, false, GetNullNamespaceManager());
    loader.SetResolveExternals(true);
    return loader.LoadFromFile(source, false, GetNullNamespaceManager());
}

bool NodeText(IXMLDOMNode* node, std::wstring& value) {
    CComBSTR content;
    if (FAILED(node->get_text(&content)))
        return false;
    value = content.str();
    return true;
}

// The code units of a binary record field, cut at the first zero unit.
std::wstring Utf16Field(const std::vector<unsigned char>& data, size_t offset, size_t units) {
    std::u16string field;
    field.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const char16_t unit = static_cast<char16_t>(data[offset + 2 * i] | (data[offset + 2 * i + 1] << 8));
        if (unit == 0)
            break;
        field.push_back(unit);
    }
    return text::FromUtf16(field);
}

int32_t ReadInt32(const std::vector<unsigned char>& data, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | data[offset + i];
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

} // namespace

CLanguageSupportImpl::CLanguageSupportImpl() = default;

CLanguageSupportImpl::~CLanguageSupportImpl() = default;

bool CLanguageSupportImpl::HasText(const std::wstring& key) {
    CAutoLock lock(m_lock);
    return m_texts.count(key) != 0;
}

std::wstring CLanguageSupportImpl::GetText(const std::wstring& key) {
    CAutoLock lock(m_lock);
    auto it = m_texts.find(key);
    return it != m_texts.end() ? it->second : m_missingTextPrefix + key;
}

std::wstring CLanguageSupportImpl::GetErrorTextKey(USHORT code) {
    return L"ERROR_TEXT_" + std::to_wstring(code);
}

std::wstring CLanguageSupportImpl::GetLanguage() {
    CAutoLock lock(m_lock);
    return m_language;
}

void CLanguageSupportImpl::Clear() {
    CAutoLock lock(m_lock);
    m_texts.clear();
    m_loadedFile.clear();
    m_language.clear();
}

void CLanguageSupportImpl::SetMissingTextPrefix(const std::wstring& prefix) {
    CAutoLock lock(m_lock);
    m_missingTextPrefix = prefix;
}

void CLanguageSupportImpl::AddText(const std::wstring& key, const std::wstring& text) {
    CAutoLock lock(m_lock);
    m_texts[key] = text;
}

void CLanguageSupportImpl::ResetForTest() {
    CAutoLock lock(m_lock);
    Clear();
    m_missingTextPrefix = L"##";
}

void CLanguageSupportImpl::SetLanguage(IXMLDOMDocument2* document, const std::wstring& languageId, bool keep,
                                       const wchar_t* function) {
    // Language ids come from callers and codes from the file: neither may change what a query selects.
    CComPtr<IXMLDOMNode> codeNode;
    if (std::optional<std::wstring> literal = QuoteXPathLiteral(languageId)) {
        CComBSTR query(L"//languages/language[@lcid=" + *literal + L"]/@code");
        if (document->selectSingleNode(query, &codeNode) != S_OK)
            codeNode = nullptr;
    }
    std::wstring code;
    if (!codeNode || !NodeText(codeNode, code))
        throw CBaseException(DTM_LOCATION(function), ERR_LANGUAGE_NOT_SUPPORTED, languageId);

    // Collected first, so that a failure half-way leaves the table as it was.
    std::vector<std::pair<std::wstring, std::wstring>> texts;
    CComPtr<IXMLDOMNodeList> locales;
    if (std::optional<std::wstring> literal = QuoteXPathLiteral(code)) {
        CComBSTR query(L"//locale[@code=" + *literal + L"]");
        if (document->selectNodes(query, &locales) != S_OK)
            locales = nullptr;
    }
    long count = 0;
    if (locales && SUCCEEDED(locales->get_length(&count))) {
        texts.reserve(static_cast<size_t>(count));
        CComBSTR keyQuery(L"../@key");
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> locale;
            if (locales->get_item(i, &locale) != S_OK || !locale)
                continue;
            CComPtr<IXMLDOMNode> keyNode;
            if (locale->selectSingleNode(keyQuery, &keyNode) != S_OK || !keyNode)
                continue;
            std::wstring key, text;
            if (NodeText(keyNode, key) && NodeText(locale, text))
                texts.emplace_back(std::move(key), std::move(text));
        }
    }

    if (!keep)
        Clear();
    for (auto& [key, text] : texts)
        m_texts[key] = std::move(text);
}

void CLanguageSupportImpl::SetLanguageFromFile(const std::wstring& filePath, const std::wstring& languageId,
                                               bool keep) {
    try {
        CAutoLock lock(m_lock);
        if (filePath == m_loadedFile && languageId == m_language)
            return;
        CComPtr<IXMLDOMDocument2> document = LoadDocument(filePath, true);
        SetLanguage(document, languageId, keep, L"CLanguageSupportImpl::SetLanguage");
        m_loadedFile = filePath;
        m_language = languageId;
    }
    DTM_CATCH_AND_CONVERT(L"CLanguageSupportImpl::SetLanguageFromFile")
}

void CLanguageSupportImpl::SetLanguageFromString(const std::wstring& xml, const std::wstring& languageId,
                                                 bool keep) {
    try {
        CAutoLock lock(m_lock);
        CComPtr<IXMLDOMDocument2> document = LoadDocument(xml, false);
        SetLanguage(document, languageId, keep, L"CLanguageSupportImpl::SetLanguageFromString");
        m_loadedFile.clear();
        m_language = languageId;
    }
    DTM_CATCH_AND_CONVERT(L"CLanguageSupportImpl::SetLanguageFromString")
}

void CLanguageSupportImpl::SetLanguageFromBinaryFile(const std::wstring& filePath, bool keep) {
    try {
        CAutoLock lock(m_lock);
        if (filePath == m_loadedFile)
            return;
        win32::CHandle file(CreateFileW(filePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            throw CBaseException(DTM_LOCATION(L"CLanguageSupportImpl::SetLanguage"),
                                 static_cast<USHORT>(GetLastError()), L"");
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.get(), &size) || size.QuadPart >= 0x100000000LL)
            throw CBaseException(DTM_LOCATION(L"CLanguageSupportImpl::SetLanguage"), ERR_OUT_OF_MEMORY, L"");

        if (!keep)
            Clear();
        std::vector<unsigned char> data(static_cast<size_t>(size.QuadPart));
        size_t read = 0;
        bool readFailed = false;
        while (read < data.size()) {
            DWORD chunk = 0;
            const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - read, 1u << 30));
            if (!ReadFile(file.get(), data.data() + read, want, &chunk, nullptr) || chunk == 0) {
                readFailed = true;
                break;
            }
            read += chunk;
        }

        if (!readFailed && data.size() > 4) {
            const uint32_t language = static_cast<uint32_t>(ReadInt32(data, 0));
            m_language = std::to_wstring(language);
            const size_t end = data.size();
            size_t pos = 4;
            // Every field must end before the end of the file; the first one that does not ends the
            // reading and keeps the records before it.
            while (pos < end) {
                if (pos + 4 >= end)
                    break;
                const int32_t keyLength = ReadInt32(data, pos);
                if (keyLength < 0)
                    break;
                const size_t keyStart = pos + 4;
                if (keyStart + 2 * static_cast<size_t>(keyLength) >= end)
                    break;
                const size_t textLengthAt = keyStart + 2 * static_cast<size_t>(keyLength) + 2;
                if (textLengthAt + 4 >= end)
                    break;
                const int32_t textLength = ReadInt32(data, textLengthAt);
                if (textLength < 0)
                    break;
                const size_t textStart = textLengthAt + 4;
                if (textStart + 2 * static_cast<size_t>(textLength) >= end)
                    break;
                m_texts[Utf16Field(data, keyStart, static_cast<size_t>(keyLength))] =
                    Utf16Field(data, textStart, static_cast<size_t>(textLength));
                pos = textStart + 2 * static_cast<size_t>(textLength) + 2;
            }
        }
        m_loadedFile = filePath;
    }
    DTM_CATCH_AND_CONVERT(L"CLanguageSupportImpl::SetLanguageFromBinaryFile")
}

std::wstring GetText(const std::wstring& key) {
    return GetLanguageSupport().GetText(key);
}

void LogLanguageTextMismatch(const std::wstring& format, const char* reason) {
    GetLogger().Log(LOG_LEVEL_WARNING, L"", DTM_LOCATION(L"FormatLanguageText"),
                    L"Language text does not fit its arguments",
                    format + L"\n" + text::FromUtf8(reason ? reason : ""));
}
