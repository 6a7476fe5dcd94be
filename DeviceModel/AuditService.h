// CAuditService: forwards the device model's audit-trail events to the frame, in transactions.
#pragma once

#include "DeviceModel/AuditServiceInterfaces.h"
#include "common/Lock.h"

#include <atomic>
#include <string>
#include <vector>

class ICommonServices;
class IDTMNotification;

// Value edits fill the cache on the frame's apartment thread while the apply and cancel steps of
// an edit session flush it on the command worker thread, so the cache has a lock of its own; the
// flags are set by one thread at a time. Failures are logged through the device-model logger and
// swallowed.
class CAuditService : public IAuditService {
public:
    // Neither is owned.
    CAuditService(ICommonServices* commonServices, IDTMNotification* notification);
    // Drops the cache unsent.
    ~CAuditService() override;
    CAuditService(const CAuditService&) = delete;
    CAuditService& operator=(const CAuditService&) = delete;

    void EnableAuditTrail() override { m_enabled = true; }
    void DisableAuditTrail() override { m_enabled = false; }
    bool IsAuditTrailEnabled() override { return m_enabled; }
    bool StartAuditTransaction() override;
    bool StopAuditTransaction() override;
    void LogAuditEvent(const std::wstring& eventXml, bool cache) override;
    void LogStandardAuditEvent(const std::wstring& eventXml) override;
    void CommitCachedAuditEvents() override;
    void DiscardCachedAuditEvents() override;

private:
    // Throws CBaseException 512 with the text of "AUDIT_TRAIL_NOT_STARTED" while no transaction is
    // open.
    void EnsureAuditTransactionStarted() const;
    bool SignalTransaction(bool start, const wchar_t* failureMessage);
    void SendEvent(const std::wstring& eventXml, const wchar_t* failureMessage);
    // Logs the failure being handled as an error entry; call only inside a handler.
    void LogCaughtFailure(const std::wstring& message) const;
    void LogError(const std::wstring& message, const std::wstring& details) const;

    // Read on the frame's thread (import) and on the command worker thread (upload, download).
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_started{false};
    ICommonServices* m_pCommonServices;
    IDTMNotification* m_pNotification;
    mutable CLock m_cacheLock;
    std::vector<std::wstring> m_cache DTM_GUARDED_BY(m_cacheLock);
};
