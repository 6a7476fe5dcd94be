// The logging interface every part of the DTM writes through (the process-wide logger is GetLogger()).
#pragma once

#include <string>

// A lower number is more severe; an entry is written when its level is at most the configured one.
enum LogLevel : int {
    LOG_LEVEL_ERROR = 1,
    LOG_LEVEL_WARNING = 2,
    LOG_LEVEL_INFO = 3,
    LOG_LEVEL_TRACE = 4,
    LOG_LEVEL_LIBRARY_TRACE = 5,
};

// Any thread may log; an implementation serialises its own output. No operation throws.
class CLogger {
public:
    // One entry without the level header, written whatever the level (once configured).
    virtual bool WriteLine(const std::wstring& text) = 0;
    // True when the entry was written.
    virtual bool Log(int level, const std::wstring& category, const std::wstring& location,
                     const std::wstring& message, const std::wstring& details) = 0;
    // Only the first successful call takes effect.
    virtual bool Configure(const std::wstring& configuration) = 0;
    virtual ~CLogger() = default;
};
