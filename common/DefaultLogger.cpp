#include "common/DefaultLogger.h"

#include "common/AutoLock.h"
#include "common/Conversions.h"
#include "common/XMLLoaderImpl.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Path.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"
#include "platform/xml/XmlDom.h"

namespace {

// A local loader: configuring must not touch the process-wide one, whose warnings come here.
CComPtr<IXMLDOMDocument2> ParseConfiguration(const std::wstring& text) {
    try {
        CXMLLoaderImpl loader;
        return loader.LoadFromString(text, false, GetNullNamespaceManager());
    } catch (...) {
        return nullptr;
    }
}

// The text of the first node the query selects; false when it selects none.
bool SelectText(IXMLDOMDocument2* document, const wchar_t* query, std::wstring& value) {
    CComPtr<IXMLDOMNode> node;
    CComBSTR q(query);
    if (document->selectSingleNode(q, &node) != S_OK || !node)
        return false;
    CComBSTR content;
    if (FAILED(node->get_text(&content)))
        return false;
    value = content.str();
    return true;
}

// Exact, case-sensitive names; anything else counts as errors only.
int LogLevelOfName(const std::wstring& name) {
    static const struct {
        const wchar_t* name;
        int level;
    } names[] = {
        {L"LOG_LEVEL_ERROR", LOG_LEVEL_ERROR},
        {L"LOG_LEVEL_WARNING", LOG_LEVEL_WARNING},
        {L"LOG_LEVEL_INFO", LOG_LEVEL_INFO},
        {L"LOG_LEVEL_TRACE", LOG_LEVEL_TRACE},
        {L"LOG_LEVEL_LIBRARY_TRACE", LOG_LEVEL_LIBRARY_TRACE},
    };
    for (const auto& n : names) {
        if (name == n.name)
            return n.level;
    }
    return LOG_LEVEL_ERROR;
}

// The file is written as the old text-mode stream did: CR LF line ends.
std::string FileForm(const std::wstring& text) {
    const std::string utf8 = text::ToUtf8(text);
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16 + 2);
    for (char c : utf8) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

CDefaultLogger::CDefaultLogger() = default;

CDefaultLogger::~CDefaultLogger() {
    {
        CAutoLock lock(m_lock);
        m_configured = false;
        if (m_logFile.is_open())
            m_logFile.close();
    }
}

bool CDefaultLogger::Configure(const std::wstring& configuration) {
    try {
        CAutoLock lock(m_lock);
        if (m_configured)
            return true;
        CComPtr<IXMLDOMDocument2> document = ParseConfiguration(configuration);
        if (!document)
            return false;
        // The level first: a thread that sees the logger configured must see its level too.
        ReadLogLevel(document);
        std::wstring outFile;
        if (!SelectText(document, L"//Configuration/@outFile", outFile)) {
            m_configured = true;
            return true;
        }
        std::wstring truncate;
        SelectText(document, L"//@truncate", truncate);
        const std::ios::openmode mode =
            std::ios::out | std::ios::binary | (truncate == L"1" ? std::ios::trunc : std::ios::app);
        m_logFile.open(win32::NativePath(outFile), mode);
        if (m_logFile.is_open())
            m_configured = true;
        else
            m_logFile.clear();
        return m_configured;
    } catch (...) {
        return false;
    }
}

void CDefaultLogger::ReadLogLevel(IXMLDOMDocument2* document) {
    std::wstring value;
    if (!SelectText(document, L"//Configuration/@logLevel", value))
        return;
    int level = LogLevelOfName(value);
    try {
        const BYTE number = CConversions::to_byte(value);
        if (number >= LOG_LEVEL_ERROR && number <= LOG_LEVEL_LIBRARY_TRACE)
            level = number;
    } catch (const std::exception&) {
        // Not a number: the name decided.
    }
    m_logLevel = level;
}

bool CDefaultLogger::Log(int level, const std::wstring& category, const std::wstring& location,
                         const std::wstring& message, const std::wstring& details) {
    if (!m_configured || level > m_logLevel)
        return false;
    try {
        CAutoLock lock(m_lock);
        std::wstring entry = L"Level: " + std::to_wstring(level);
        if (!category.empty())
            entry += L", " + category;
        entry += L"\n";
        entry += location + L"\n";
        entry += message + L"\n";
        entry += details + L"\n";
        return WriteEntry(entry);
    } catch (...) {
        return false;
    }
}

bool CDefaultLogger::WriteLine(const std::wstring& text) {
    if (!m_configured)
        return false;
    try {
        CAutoLock lock(m_lock);
        return WriteEntry(text + L"\n");
    } catch (...) {
        return false;
    }
}

bool CDefaultLogger::WriteEntry(const std::wstring& text) {
    // Reset may have run between the caller's unlocked test and taking the lock.
    if (!m_configured)
        return false;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::wstring entry = text::Format(L"[%04d-%02d-%02d %2d:%02d:%02d.%03d] ", now.wYear, now.wMonth,
                                      now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    entry += L"[TID=" + std::to_wstring(GetCurrentThreadId()) + L"] ";
    entry += text;
    if (m_logFile.is_open()) {
        const std::string bytes = FileForm(entry);
        m_logFile.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        m_logFile.flush();
        if (!m_logFile.good()) {
            // A full disk fails this entry; the next one tries again.
            m_logFile.clear();
            return false;
        }
        return true;
    }
    OutputDebugStringW(entry.c_str());
    return true;
}

void CDefaultLogger::ResetForTest() {
    CAutoLock lock(m_lock);
    m_configured = false;
    m_logLevel = LOG_LEVEL_WARNING;
    if (m_logFile.is_open())
        m_logFile.close();
    m_logFile.clear();
}
