// Doubles for the device services: a recording device-model logger inside common services, and a
// frame side whose audit trail and error messages are recorded.
#pragma once

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/LookupService.h"

#include <stdexcept>
#include <string>
#include <vector>

struct ModelLogEntry {
    LONG level;
    std::wstring message;
    std::wstring details;
};

class CRecordingModelLogger : public IDeviceModelLogger {
public:
    void Log(LONG level, const std::wstring& message, const std::wstring& details) override {
        entries.push_back({level, message, details});
    }
    void LogInfo(const std::wstring& message, const std::wstring& details) override {
        Log(2, message, details);
    }

    std::vector<ModelLogEntry> WithMessage(const std::wstring& message) const {
        std::vector<ModelLogEntry> found;
        for (const auto& e : entries)
            if (e.message == message)
                found.push_back(e);
        return found;
    }

    std::vector<ModelLogEntry> entries;
};

class CTestCommonServices : public ICommonServices {
public:
    IDeviceModelLogger* GetLogger() override { return &logger; }
    INameLookup* GetLookup() override { return &lookup; }

    CRecordingModelLogger logger;
    CLookupService lookup;
};

// The frame's side of the DTM base: answers transactions as told and records what reaches it.
class CRecordingFrame : public CNullDTMNotification {
public:
    void SignalError(const std::wstring& text) override { errors.push_back(text); }
    bool SignalAuditTrailTransaction(bool start) override {
        transactions.push_back(start);
        if (throwOnTransaction)
            throw std::runtime_error("frame gone");
        return acceptTransactions;
    }
    void SignalAuditTrailEvent(const std::wstring& eventXml) override {
        if (throwOnEventNumber >= 0 && static_cast<int>(events.size()) == throwOnEventNumber)
            throw std::runtime_error("event refused");
        events.push_back(eventXml);
    }

    bool acceptTransactions = true;
    bool throwOnTransaction = false;
    int throwOnEventNumber = -1;
    std::vector<bool> transactions;
    std::vector<std::wstring> events;
    std::vector<std::wstring> errors;
};
