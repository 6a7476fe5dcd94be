// A parameter registry with both stores, the model's common services and the DTM-side doubles a
// UI service talks to.
#pragma once

#include "DeviceModel/AuditServiceInterfaces.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/Descriptions/tests/DescriptionDoubles.h"
#include "DeviceModel/Descriptions/tests/DescriptionFixture.h"
#include "DeviceModel/ExportServiceInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/UserInfoInterfaces.h"
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/tests/ThreadTestSupport.h"

class CFakeUserInfo : public IUserInfo {
public:
    CFakeUserInfo(LONG level, bool administrator = false, bool oem = false)
        : m_level(level), m_administrator(administrator), m_oem(oem) {}
    LONG GetUserLevel() override { return m_level; }
    bool IsAdministrator() override { return m_administrator; }
    bool IsOEMService() override { return m_oem; }

private:
    LONG m_level;
    bool m_administrator;
    bool m_oem;
};

// Records the error signals and the audit events, and whether the registry lock was held by the
// calling thread when an event arrived.
class CFakeServiceDTMBase : public CNullDTMBase, public IAuditTrailEventBuilder {
public:
    IAuditTrailEventBuilder* GetAuditTrailEventBuilder() override { return this; }
    IDTMSession* GetSession() override { return session; }

    void SignalError(const std::wstring& text) override { errors.push_back(text); }
    void SignalPrint(LONG functionId, bool checkPrintable) override {
        prints.push_back(checkPrintable ? functionId : -functionId);
    }
    std::wstring BuildVariableEvent(const std::wstring& name, const std::wstring& from,
                                    const std::wstring& to) override {
        return name + L":" + from + L"->" + to;
    }

    std::vector<std::wstring> errors;
    std::vector<LONG> prints;
    IDTMSession* session = nullptr;
};

class CLockCheckingAudit : public IAuditService {
public:
    explicit CLockCheckingAudit(CLock* lock) : m_lock(lock) {}
    void EnableAuditTrail() override {}
    void DisableAuditTrail() override {}
    bool IsAuditTrailEnabled() override { return true; }
    bool StartAuditTransaction() override { return true; }
    bool StopAuditTransaction() override { return true; }
    void LogAuditEvent(const std::wstring& eventXml, bool cache) override {
        events.push_back(eventXml + (cache ? L" (cached)" : L""));
        lockHeld.push_back(!FreeForOtherThread(m_lock));
    }
    void LogStandardAuditEvent(const std::wstring&) override {}
    void CommitCachedAuditEvents() override {}
    void DiscardCachedAuditEvents() override {}

    std::vector<std::wstring> events;
    std::vector<bool> lockHeld;

private:
    CLock* m_lock;
};

class ServiceFixture : public DescriptionFixture {
protected:
    ServiceFixture() {
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        registry.AddStore(&online, CParameters::ONLINE_STORE);
        registry.SelectStore(CParameters::OFFLINE_STORE);
        for (const wchar_t* key : {L"UISERVICE_UNKNOWN_FAIL", L"UISERVICE_NONEXISTENT_PARAM",
                                   L"UISERVICE_NONEXISTENT_VIEW", L"UISERVICE_UNKNOWN_ERROR"})
            texts.AddText(key, std::wstring(L"text of ") + key);
    }

    // Device-model log entries whose message or details hold the text.
    size_t Logged(const std::wstring& text) {
        size_t count = 0;
        for (const LogEntry& e : log.Entries())
            count +=
                (e.message.find(text) != std::wstring::npos || e.details.find(text) != std::wstring::npos);
        return count;
    }

    CParameters registry;
    CFakeServiceDTMBase dtm;
    CLockCheckingAudit audit{registry.GetLock()};
    CMethodOperations operations;
};
