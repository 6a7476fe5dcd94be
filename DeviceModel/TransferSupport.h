// CTransferSupport: what the upload, download and consistency runs share: progress to the frame,
// the audit transaction around a run and the check that the device delivered a value.
#pragma once

#include "DeviceModel/TransferNeighbourInterfaces.h"
#include "platform/base/Types.h"

#include <string>

class IVirtualMemory;
class IAuditService;

// Percent of done out of total, in floating point and cut towards zero; 0 for an empty total.
USHORT TransferPercent(ULONG done, ULONG total);

// Lives inside one service; used on the command worker thread only.
class CTransferSupport {
public:
    CTransferSupport(IDTMNotification* notification, IAuditService* auditService,
                     IAuditFunctionEventBuilder* eventBuilder)
        : m_pNotification(notification), m_pAuditService(auditService), m_pEventBuilder(eventBuilder) {}

    // The frame shows the progress for every percentage except 100.
    void Progress(const std::wstring& title, USHORT percent) const;
    void SignalError(const std::wstring& text) const;
    // Opens the frame's audit transaction and logs the opening event; true when the frame accepted.
    bool StartAudit(const std::wstring& display) const;
    // Logs the closing event and ends the transaction.
    void StopAudit(const std::wstring& display) const;

    // Called right before a parameter's read or write: clears a refusal left by an earlier run, so
    // that EnsureValueDelivered judges this transfer alone (a parameter the communication service
    // does not transfer at all, being hidden or not readable, then counts as transferred).
    static void ForgetRefusal(IVirtualMemory& store, LONG parameterId);
    // Throws CBaseException (512) when the store's parameter holds no valid value after its read or
    // write: the device refused the command (any non-zero response code or communication error
    // makes the command layer drop the reply's values), so the run must not end as if the data had
    // been transferred. Ids outside the store are not checked.
    static void EnsureValueDelivered(IVirtualMemory& store, LONG parameterId, const std::wstring& location);

private:
    void LogEvent(const std::wstring& display) const;

    IDTMNotification* m_pNotification;
    IAuditService* m_pAuditService;
    IAuditFunctionEventBuilder* m_pEventBuilder;
};
