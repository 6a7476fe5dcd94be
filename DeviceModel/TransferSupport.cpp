#include "DeviceModel/TransferSupport.h"

#include "DeviceModel/AuditServiceInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"

USHORT TransferPercent(ULONG done, ULONG total) {
    if (total == 0)
        return 0;
    return static_cast<USHORT>(static_cast<double>(done) / static_cast<double>(total) * 100.0);
}

void CTransferSupport::Progress(const std::wstring& title, USHORT percent) const {
    if (m_pNotification)
        m_pNotification->SignalProgress(title, static_cast<SHORT>(percent), percent != 100);
}

void CTransferSupport::SignalError(const std::wstring& text) const {
    if (m_pNotification)
        m_pNotification->SignalError(text);
}

bool CTransferSupport::StartAudit(const std::wstring& display) const {
    if (!m_pAuditService || !m_pAuditService->StartAuditTransaction())
        return false;
    LogEvent(display);
    return true;
}

void CTransferSupport::StopAudit(const std::wstring& display) const {
    if (!m_pAuditService)
        return;
    LogEvent(display);
    m_pAuditService->StopAuditTransaction();
}

void CTransferSupport::LogEvent(const std::wstring& display) const {
    // A broken event document must cost the audit entry only, never the run's outcome.
    try {
        if (m_pEventBuilder)
            m_pAuditService->LogAuditEvent(m_pEventBuilder->BuildFunctionEvent(display), false);
    }
    DTM_CATCH_AND_LOG(L"CTransferSupport::LogEvent")
}

namespace {

CPrimitiveParameter* FindPrimitive(IVirtualMemory& store, LONG parameterId) {
    return store.Contains(parameterId) ? dynamic_cast<CPrimitiveParameter*>(store.GetParameter(parameterId))
                                       : nullptr;
}

} // namespace

void CTransferSupport::ForgetRefusal(IVirtualMemory& store, LONG parameterId) {
    if (CPrimitiveParameter* parameter = FindPrimitive(store, parameterId))
        parameter->SetValueValid(true);
}

void CTransferSupport::EnsureValueDelivered(IVirtualMemory& store, LONG parameterId,
                                            const std::wstring& location) {
    CPrimitiveParameter* parameter = FindPrimitive(store, parameterId);
    if (parameter && !parameter->IsValueValid())
        throw CBaseException(location, ERR_NOT_SPECIFIED, L"The device did not deliver the value.");
}
