// The device model's logger: its own four levels written into the process log.
#pragma once

#include "platform/base/Types.h"

#include <string>

// Levels: 0 error, 1 warning, 2 information, any other value trace. Any thread; no state.
class IDeviceModelLogger {
public:
    virtual ~IDeviceModelLogger() = default;
    virtual void Log(LONG level, const std::wstring& message, const std::wstring& details) = 0;
    virtual void LogInfo(const std::wstring& message, const std::wstring& details) = 0;
};

// Writes under the category ">>DeviceModel<<" with an empty location; whether an entry appears
// depends on the configured process level.
class CDeviceModelLogger : public IDeviceModelLogger {
public:
    static constexpr const wchar_t* Category = L">>DeviceModel<<";

    // Logs "Device Model Logger created." at information level.
    CDeviceModelLogger();
    // Logs "Device Model Logger terminated."; a failure of that entry is swallowed.
    ~CDeviceModelLogger() override;
    CDeviceModelLogger(const CDeviceModelLogger&) = delete;
    CDeviceModelLogger& operator=(const CDeviceModelLogger&) = delete;

    void Log(LONG level, const std::wstring& message, const std::wstring& details) override;
    void LogInfo(const std::wstring& message, const std::wstring& details) override;

    // The process level (LogLevel) at which a device-model level is written.
    static int ToProcessLevel(LONG level);
};
