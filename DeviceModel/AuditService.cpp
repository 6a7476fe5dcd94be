#include "DeviceModel/AuditService.h"

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/LanguageSupport.h"

namespace {
constexpr const wchar_t* NotStartedMessage = L"Fail to log audit trail event: service not started yet.";
constexpr const wchar_t* CommitFailedMessage =
    L"Fail to commit cached audit trail event: service not started yet. They are discarded.";
} // namespace

CAuditService::CAuditService(ICommonServices* commonServices, IDTMNotification* notification)
    : m_pCommonServices(commonServices), m_pNotification(notification) {}

CAuditService::~CAuditService() {
    DiscardCachedAuditEvents();
}

bool CAuditService::StartAuditTransaction() {
    return SignalTransaction(true, L"Fail to start audit transaction.");
}

bool CAuditService::StopAuditTransaction() {
    return SignalTransaction(false, L"Fail to stop audit transaction.");
}

bool CAuditService::SignalTransaction(bool start, const wchar_t* failureMessage) {
    // Without a notification interface there is no frame audit trail; as no transaction can open,
    // the event paths stop at the started check and never reach the missing interface either.
    if (!m_enabled || !m_pNotification)
        return false;
    try {
        if (!m_pNotification->SignalAuditTrailTransaction(start))
            return false;
        m_started = start;
        return true;
    } catch (...) {
        LogCaughtFailure(failureMessage);
    }
    return false;
}

void CAuditService::LogAuditEvent(const std::wstring& eventXml, bool cache) {
    if (cache) {
        CAutoLock lock(m_cacheLock);
        m_cache.push_back(eventXml);
        return;
    }
    SendEvent(eventXml, L"Fail to log audit event.");
}

void CAuditService::LogStandardAuditEvent(const std::wstring& eventXml) {
    SendEvent(eventXml, L"Fail to log standard audit event.");
}

void CAuditService::SendEvent(const std::wstring& eventXml, const wchar_t* failureMessage) {
    if (!m_enabled) {
        LogError(NotStartedMessage, eventXml);
        return;
    }
    try {
        EnsureAuditTransactionStarted();
        m_pNotification->SignalAuditTrailEvent(eventXml);
    } catch (...) {
        LogCaughtFailure(failureMessage);
    }
}

void CAuditService::CommitCachedAuditEvents() {
    // Taken out under the lock so that the frame is not called while edits wait to append; what is
    // appended meanwhile waits for the next commit.
    std::vector<std::wstring> events;
    {
        CAutoLock lock(m_cacheLock);
        events.swap(m_cache);
    }
    if (!m_enabled) {
        LogError(CommitFailedMessage, std::wstring());
        return;
    }
    try {
        EnsureAuditTransactionStarted();
        for (const auto& eventXml : events)
            m_pNotification->SignalAuditTrailEvent(eventXml);
    } catch (...) {
        LogCaughtFailure(CommitFailedMessage);
    }
}

void CAuditService::DiscardCachedAuditEvents() {
    CAutoLock lock(m_cacheLock);
    m_cache.clear();
}

void CAuditService::EnsureAuditTransactionStarted() const {
    if (!m_started)
        throw CBaseException(DTM_LOCATION(L"CAuditService::EnsureAuditTransactionStarted"), ERR_NOT_SPECIFIED,
                             GetText(L"AUDIT_TRAIL_NOT_STARTED"));
}

void CAuditService::LogCaughtFailure(const std::wstring& message) const {
    try {
        throw;
    } catch (const CBaseException& e) {
        LogError(message, e.Format(L"%s %m %d"));
    } catch (...) {
        LogError(message, std::wstring());
    }
}

void CAuditService::LogError(const std::wstring& message, const std::wstring& details) const {
    if (m_pCommonServices && m_pCommonServices->GetLogger())
        m_pCommonServices->GetLogger()->Log(0, message, details);
}
