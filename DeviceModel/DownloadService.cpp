#include "DeviceModel/DownloadService.h"

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/Services.h"
#include "fdtenums/FdtEnumTables.h"
#include "platform/win32/Thread.h"

#include <optional>

namespace {

constexpr const wchar_t* ProgressKey = L"DOWNLOAD_SERVICE_PROGRESS";

} // namespace

CDownloadService::CDownloadService(const CUpDownLoadEnvironment& environment,
                                   const CTransferNeighbours& neighbours)
    : m_pCommunication(environment.m_pCommunication), m_pCommonServices(environment.m_pCommonServices),
      m_neighbours(neighbours), m_pParameters(environment.m_pParameters),
      m_pIdentification(environment.m_pIdentification), m_pStatus(environment.m_pStatus),
      m_support(neighbours.m_pNotification, environment.m_pAuditService, neighbours.m_pEventBuilder) {}

void CDownloadService::Abort(const std::wstring& text) {
    SetAbortText(text);
    m_abort = true;
}

void CDownloadService::SetAbortText(const std::wstring& text) {
    CAutoLock lock(m_abortTextLock);
    m_abortText = text;
}

std::wstring CDownloadService::GetAbortText() const {
    CAutoLock lock(m_abortTextLock);
    return m_abortText;
}

void CDownloadService::Progress(USHORT percent) const {
    m_support.Progress(GetText(ProgressKey), percent);
}

bool CDownloadService::PerformDownloadToDevice(bool& aborted) {
    const wchar_t* location = L"CDownloadService::PerformDownloadToDevice";
    bool result = true;
    aborted = false;
    Progress(0);
    const bool auditOpen = m_support.StartAudit(L"Download started.");

    if (!m_pIdentification || !m_pIdentification->IsExpectedDeviceTypeConnected()) {
        Progress(100);
        m_support.SignalError(GetText(L"ERROR_CONNECTED_DEVICE"));
        result = false;
    } else {
        std::optional<CCurrentStoreScope> offlineCurrent;
        CBaseException failure;
        try {
            Sleep(20);
            offlineCurrent.emplace(*m_pParameters, CParameters::OFFLINE_STORE);
            PrepareDownload();
            DownloadParameters();
            if (m_abort) {
                m_abort = false;
                aborted = true;
                result = false;
            } else {
                Progress(100);
                if (m_pStatus)
                    m_pStatus->SetDataSetState(fdtenums::DataSetState::allDataLoaded);
            }
        } catch (...) {
            failure = ConvertCaughtException(location, DTM_SOURCE_FILE, __LINE__);
        }
        if (failure.IsSet()) {
            GetLogger().Log(LOG_LEVEL_ERROR, std::wstring(), failure.GetLocation(), failure.GetDescription(),
                            failure.GetMessage());
            result = false;
        }
        // Aborted and failed runs also close the progress: the frame would otherwise go on
        // showing it.
        if (!result)
            Progress(100);
        if (offlineCurrent)
            offlineCurrent->Restore();
        if (m_neighbours.m_pPersistence)
            m_neighbours.m_pPersistence->RequestSaveIfModified();
    }

    if (auditOpen)
        m_support.StopAudit(aborted  ? L"Download aborted."
                            : result ? L"Download finished."
                                     : L"Download finished with error.");
    return result;
}

void CDownloadService::DownloadParameters() {
    const wchar_t* location = L"CDownloadService::DownloadParameters";
    if (m_parameterIds.empty()) {
        Progress(50);
        return;
    }
    const ULONG count = static_cast<ULONG>(m_parameterIds.size());
    for (size_t i = 0; i < m_parameterIds.size(); ++i) {
        if (m_abort)
            return;
        const LONG id = m_parameterIds[i];
        CBaseException failure;
        try {
            CTransferSupport::ForgetRefusal(*m_pParameters, id);
            m_pCommunication->WriteParameter(id, 1);
            CTransferSupport::EnsureValueDelivered(*m_pParameters, id, location);
        } catch (...) {
            failure = ConvertCaughtException(location, DTM_SOURCE_FILE, __LINE__);
        }
        if (failure.IsSet()) {
            INameLookup* lookup = m_pCommonServices ? m_pCommonServices->GetLookup() : nullptr;
            if (m_pCommonServices && m_pCommonServices->GetLogger())
                m_pCommonServices->GetLogger()->Log(
                    0, L"Error during download",
                    FormatLanguageText(GetText(L"DOWNLOAD_SERVICE_ERROR_WRITING_PARAM"),
                                       lookup ? lookup->GetName(id) : std::wstring()));
            failure.Rethrow(DTM_LOCATION(location));
        }
        Progress(TransferPercent(static_cast<ULONG>(i), count));
    }
}

bool CDownloadService::ConfirmUnappliedData() {
    CVirtualMemory* offline = m_pParameters->GetStore(CParameters::OFFLINE_STORE);
    IParameterBufferAdministration* administration = offline->GetBufferAdministration();
    if (!administration || !administration->HasChanges())
        return true;
    // Without a way to ask, unapplied changes are never dropped.
    if (!m_neighbours.m_pUserDialog)
        return false;
    const LONG answer = m_neighbours.m_pUserDialog->ShowDialog(
        fdtenums::MessageType::messageQuestion, GetText(ProgressKey),
        GetText(L"DOWNLOAD_SERVICE_UNAPPLIED_DATA"), fdtenums::MessageButtons::buttonsOkCancel,
        fdtenums::MessageButton::buttonCancel);
    // Answers count "nobutton" as 0.
    if (answer != fdtenums::MessageButtonAnswer::buttonOk)
        return false;
    administration->DiscardChanges();
    offline->RunAllUpdaters();
    return true;
}
