#include "DeviceModel/OnlineConsistencyService.h"

#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/TransferSupport.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/NotificationIds.h"
#include "platform/base/Format.h"

COnlineConsistencyService::COnlineConsistencyService(ICommunication* communication,
                                                     CVirtualMemory* onlineStore,
                                                     CBaseLibraryInterfaces* interfaces,
                                                     IDTMNotification* notification)
    : m_pCommunication(communication), m_pInterfaces(interfaces), m_pNotification(notification),
      m_pOnlineStore(onlineStore) {}

void COnlineConsistencyService::Abort() {
    m_abort = true;
    ClearConsistent();
}

void COnlineConsistencyService::Progress(USHORT percent, bool show) const {
    if (m_pNotification)
        m_pNotification->SignalProgress(std::wstring(), static_cast<SHORT>(percent), show);
}

void COnlineConsistencyService::NotifyAll(LONG id, const std::wstring& data) const {
    if (m_pInterfaces && m_pInterfaces->m_pUIManager)
        m_pInterfaces->m_pUIManager->NotifyAll(id, data);
}

bool COnlineConsistencyService::CreateConsistentOnlineDataSet() {
    Progress(0, true);
    NotifyAll(NOTIFY_CONSISTENCY_STARTED, std::wstring());
    NotifyAll(NOTIFY_CONSISTENCY_PROGRESS, L"0");

    m_readList.clear();
    if (m_subsetMode == 0)
        m_pOnlineStore->GetParametersWithUpdaters(m_readList);
    else
        m_pOnlineStore->GetReadableParameters(m_readList);

    m_stoppedOnAbort = false;
    ICommunicationOptimizer* optimizer =
        m_pCommunication ? m_pCommunication->GetCommunicationOptimizer() : nullptr;
    bool succeeded = false;
    try {
        const ULONG total = static_cast<ULONG>(m_readList.size());
        if (optimizer) {
            std::vector<LONG> filtered;
            for (LONG id : m_readList) {
                if (!m_pCommunication->WillReadParameter(id) || !optimizer->IsReadNeeded(id))
                    continue;
                optimizer->Insert(id);
                filtered.push_back(id);
            }
            ReadParameters(filtered, total);
        } else {
            ReadParameters(m_readList, total);
        }
        m_pOnlineStore->RunAllUpdaters();
        if (IParameterBufferAdministration* administration = m_pOnlineStore->GetBufferAdministration())
            administration->Commit();
        succeeded = true;
    } catch (...) {
        // The result and the end notification are the whole report of a failed run.
    }

    if (succeeded) {
        m_consistent = true;
    } else {
        if (optimizer)
            optimizer->Clear();
        m_consistent = false;
    }

    NotifyAll(NOTIFY_CONSISTENCY_PROGRESS, L"100");
    Progress(100, true);
    NotifyAll(NOTIFY_CONSISTENCY_FINISHED, succeeded                       ? L"success"
                                           : (m_stoppedOnAbort || m_abort) ? L"canceled"
                                                                           : L"error");
    Progress(100, false);
    return succeeded;
}

void COnlineConsistencyService::ReadParameters(const std::vector<LONG>& ids, ULONG total) {
    const wchar_t* location = L"COnlineConsistencyService::ReadParameters";
    ULONG done = 0;
    for (LONG id : ids) {
        if (m_abort) {
            m_abort = false;
            m_stoppedOnAbort = true;
            ClearConsistent();
            throw CBaseException(DTM_LOCATION(location), L"Online Consistency Aborted", std::wstring());
        }
        CTransferSupport::ForgetRefusal(*m_pOnlineStore, id);
        m_pCommunication->ReadParameter(id);
        CTransferSupport::EnsureValueDelivered(*m_pOnlineStore, id, location);
        ++done;
        const USHORT percent = TransferPercent(done, total);
        Progress(percent, true);
        NotifyAll(NOTIFY_CONSISTENCY_PROGRESS, text::Format(L"%u", static_cast<ULONG>(percent)));
    }
}
