// The process logger: silent until configured once, then writes entries to a file or the debugger.
#pragma once

#include "common/Logger.h"
#include "common/Lock.h"

#include <atomic>
#include <fstream>
#include <string>

struct IXMLDOMDocument2;

// The one process-wide instance is GetLogger(); any thread may log. m_lock serialises configuration
// and every written entry, so entries of several threads never interleave.
class CDefaultLogger : public CLogger {
public:
    CDefaultLogger();
    ~CDefaultLogger() override;
    CDefaultLogger(const CDefaultLogger&) = delete;
    CDefaultLogger& operator=(const CDefaultLogger&) = delete;

    // Writes the text and a line break as one entry, whatever the level; false until configured.
    bool WriteLine(const std::wstring& text) override;
    // False without building anything while unconfigured or when level is above the log level.
    bool Log(int level, const std::wstring& category, const std::wstring& location,
             const std::wstring& message, const std::wstring& details) override;
    // Takes "<Configuration outFile='...' truncate='1' logLevel='...'/>". Only the first call that
    // succeeds has an effect; later calls return true unchanged. Without outFile the entries go to the
    // debugger output. A text that does not parse or a file that does not open leaves the logger
    // unconfigured (false), so a later call may try again. Never throws.
    bool Configure(const std::wstring& configuration) override;

    // Test seam: closes the file and returns to the unconfigured state with level 2.
    void ResetForTest();

private:
    void ReadLogLevel(IXMLDOMDocument2* document);
    // The text with its time and thread prefix; the caller holds m_lock. True when written.
    bool WriteEntry(const std::wstring& text) DTM_REQUIRES(m_lock);

    CLock m_lock;
    std::ofstream m_logFile DTM_GUARDED_BY(m_lock);
    // Read before the lock by Log, written under it.
    std::atomic<bool> m_configured{false};
    std::atomic<int> m_logLevel{LOG_LEVEL_WARNING};
};
