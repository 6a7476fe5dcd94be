#include "DeviceModel/DeviceModelLogger.h"

#include "common/Services.h"

CDeviceModelLogger::CDeviceModelLogger() {
    Log(2, L"Device Model Logger created.", std::wstring());
}

CDeviceModelLogger::~CDeviceModelLogger() {
    try {
        Log(2, L"Device Model Logger terminated.", std::wstring());
    } catch (...) {
        // A destructor must not let the last log entry's failure escape.
    }
}

int CDeviceModelLogger::ToProcessLevel(LONG level) {
    switch (level) {
    case 0:
        return LOG_LEVEL_ERROR;
    case 1:
        return LOG_LEVEL_WARNING;
    case 2:
        return LOG_LEVEL_INFO;
    default:
        return LOG_LEVEL_TRACE;
    }
}

void CDeviceModelLogger::Log(LONG level, const std::wstring& message, const std::wstring& details) {
    GetLogger().Log(ToProcessLevel(level), Category, std::wstring(), message, details);
}

void CDeviceModelLogger::LogInfo(const std::wstring& message, const std::wstring& details) {
    Log(2, message, details);
}
