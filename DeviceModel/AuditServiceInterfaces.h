// IAuditService: the device model's door to the frame's audit trail.
#pragma once

#include <string>

// Events are the XML texts of FDT audit-trail event documents, built by the caller. No operation
// throws. Callable from the frame's apartment thread and the command worker thread.
class IAuditService {
public:
    virtual ~IAuditService() = default;
    virtual void EnableAuditTrail() = 0;
    // Leaves an open transaction counted as open.
    virtual void DisableAuditTrail() = 0;
    virtual bool IsAuditTrailEnabled() = 0;
    // True only when the frame accepted the start.
    virtual bool StartAuditTransaction() = 0;
    // True only when the frame accepted the end.
    virtual bool StopAuditTransaction() = 0;
    // With the cache flag the event is held back until a commit or a discard, enabled or not.
    virtual void LogAuditEvent(const std::wstring& eventXml, bool cache) = 0;
    virtual void LogStandardAuditEvent(const std::wstring& eventXml) = 0;
    // Sends the cached events in caching order inside the open transaction; empties the cache in any
    // case.
    virtual void CommitCachedAuditEvents() = 0;
    virtual void DiscardCachedAuditEvents() = 0;
};
