// Test doubles for the process-wide logger and language table, installed for one scope.
#pragma once

#include "common/Services.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct LogEntry {
    int level;
    std::wstring category;
    std::wstring location;
    std::wstring message;
    std::wstring details;
};

class CRecordingLogger : public CLogger {
public:
    CRecordingLogger() { m_previous = services_for_test::OverrideLogger(this); }
    ~CRecordingLogger() override { services_for_test::OverrideLogger(m_previous); }

    bool WriteLine(const std::wstring&) override { return true; }
    bool Log(int level, const std::wstring& category, const std::wstring& location,
             const std::wstring& message, const std::wstring& details) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back({level, category, location, message, details});
        return true;
    }
    bool Configure(const std::wstring&) override { return true; }

    std::vector<LogEntry> Entries() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    // The entries that carry this message, in the order they were logged.
    std::vector<LogEntry> Entries(const std::wstring& message) {
        std::vector<LogEntry> found;
        for (LogEntry& e : Entries())
            if (e.message == message)
                found.push_back(std::move(e));
        return found;
    }

private:
    CLogger* m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
};

class CFakeLanguageTexts : public CLanguageSupport {
public:
    CFakeLanguageTexts() { m_previous = services_for_test::OverrideLanguageSupport(this); }
    ~CFakeLanguageTexts() override { services_for_test::OverrideLanguageSupport(m_previous); }

    bool HasText(const std::wstring& key) override {
        ++lookups;
        return m_texts.count(key) != 0;
    }
    void SetLanguageFromFile(const std::wstring&, const std::wstring&, bool) override {}
    void SetLanguageFromBinaryFile(const std::wstring&, bool) override {}
    void SetLanguageFromString(const std::wstring&, const std::wstring&, bool) override {}
    std::wstring GetText(const std::wstring& key) override {
        auto it = m_texts.find(key);
        return it != m_texts.end() ? it->second : L"##" + key;
    }
    std::wstring GetErrorTextKey(USHORT code) override { return L"ERROR_TEXT_" + std::to_wstring(code); }
    std::wstring GetLanguage() override { return L"1033"; }
    void Clear() override { m_texts.clear(); }
    void SetMissingTextPrefix(const std::wstring&) override {}
    void AddText(const std::wstring& key, const std::wstring& text) override { m_texts[key] = text; }

    int lookups = 0;

private:
    CLanguageSupport* m_previous = nullptr;
    std::map<std::wstring, std::wstring> m_texts;
};
