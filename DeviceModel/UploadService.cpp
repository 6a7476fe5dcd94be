#include "DeviceModel/UploadService.h"

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/CommandStore.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/HARTCommunicationService.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/Services.h"
#include "fdtenums/FdtEnumTables.h"
#include "platform/base/Format.h"
#include "platform/win32/Thread.h"

#include <optional>

namespace {

constexpr const wchar_t* ProgressKey = L"UPLOAD_SERVICE_PROGRESS";

void LogModelError(ICommonServices* services, const std::wstring& message, const std::wstring& details) {
    if (services && services->GetLogger())
        services->GetLogger()->Log(0, message, details);
}

std::wstring NameOf(ICommonServices* services, LONG id) {
    INameLookup* lookup = services ? services->GetLookup() : nullptr;
    return lookup ? lookup->GetName(id) : std::wstring();
}

} // namespace

CUploadService::CUploadService(const CUpDownLoadEnvironment& environment,
                               const CTransferNeighbours& neighbours)
    : m_pCommonServices(environment.m_pCommonServices), m_pCommunication(environment.m_pCommunication),
      m_neighbours(neighbours), m_pParameters(environment.m_pParameters),
      m_pIdentification(environment.m_pIdentification), m_pStatus(environment.m_pStatus),

      m_support(neighbours.m_pNotification, environment.m_pAuditService, neighbours.m_pEventBuilder) {}

void CUploadService::Abort(const std::wstring& text) {
    SetAbortText(text);
    m_abort = true;
}

void CUploadService::SetAbortText(const std::wstring& text) {
    CAutoLock lock(m_abortTextLock);
    m_abortText = text;
}

std::wstring CUploadService::GetAbortText() const {
    CAutoLock lock(m_abortTextLock);
    return m_abortText;
}

bool CUploadService::DiscardUnappliedData() {
    IParameterBufferAdministration* administration =
        m_pParameters->GetStore(CParameters::OFFLINE_STORE)->GetBufferAdministration();
    if (administration && administration->HasChanges())
        administration->DiscardChanges();
    return true;
}

void CUploadService::Progress(USHORT percent) const {
    m_support.Progress(GetText(ProgressKey), percent);
}

bool CUploadService::PerformUploadFromDevice(bool& aborted) {
    return RunUpload(aborted, L"CUploadService::PerformUploadFromDevice", true, true, [this] {
        ReadParameterList(static_cast<ULONG>(m_parameterIds.size()), L"CUploadService::UploadParameters");
    });
}

template <class ReadLists>
bool CUploadService::RunUpload(bool& aborted, const std::wstring& location, bool runUpdaters, bool logFailure,
                               ReadLists readLists) {
    bool result = true;
    aborted = false;
    Progress(0);
    const bool auditOpen = m_support.StartAudit(L"Upload started.");

    if (!m_pIdentification || !m_pIdentification->IsExpectedDeviceTypeConnected()) {
        Progress(100);
        m_support.SignalError(GetText(L"ERROR_CONNECTED_DEVICE"));
        result = false;
    } else {
        std::optional<CCurrentStoreScope> offlineCurrent;
        CVirtualMemory* offline = nullptr;
        bool imageTaken = false;
        CBaseException failure;
        try {
            Sleep(20);
            offlineCurrent.emplace(*m_pParameters, CParameters::OFFLINE_STORE);
            offline = m_pParameters->GetCurrentStore();
            imageTaken = TakeBeforeImage(offline);
            PrepareUpload();
            readLists();
            if (m_abort) {
                aborted = true;
                Progress(100);
                m_abort = false;
                ApplyBeforeImage(offline);
                result = false;
            } else {
                if (runUpdaters)
                    offline->RunAllUpdaters();
                Progress(100);
                if (m_pStatus)
                    m_pStatus->SetDataSetState(fdtenums::DataSetState::allDataLoaded);
            }
        } catch (...) {
            failure = ConvertCaughtException(location, DTM_SOURCE_FILE, __LINE__);
        }
        if (failure.IsSet()) {
            if (logFailure)
                GetLogger().Log(LOG_LEVEL_ERROR, std::wstring(), failure.GetLocation(),
                                failure.GetDescription(), failure.GetMessage());
            // An image left from an earlier upload must never overwrite today's data set.
            if (imageTaken) {
                try {
                    ApplyBeforeImage(offline);
                }
                DTM_CATCH_AND_LOG(location)
            }
            // The frame would otherwise go on showing the progress of a run that has ended.
            Progress(100);
            result = false;
        }
        if (offlineCurrent)
            offlineCurrent->Restore();
        if (!aborted && m_neighbours.m_pPersistence) {
            m_neighbours.m_pPersistence->SetDirty();
            m_neighbours.m_pPersistence->RequestSaveIfModified();
        }
    }

    if (auditOpen)
        m_support.StopAudit(aborted  ? L"Upload aborted. Before image was applied."
                            : result ? L"Upload finished."
                                     : L"Error during Upload. Before image was applied.");
    return result;
}

bool CUploadService::TakeBeforeImage(CVirtualMemory* store) {
    CAutoLock lock(m_pParameters->GetLock());
    IParameterBufferAdministration* administration = store->GetBufferAdministration();
    if (!administration)
        return false;
    administration->CopyTo(m_beforeImage);
    return true;
}

void CUploadService::ApplyBeforeImage(CVirtualMemory* store) {
    CAutoLock lock(m_pParameters->GetLock());
    IParameterBufferAdministration* administration = store->GetBufferAdministration();
    if (!administration)
        return;
    administration->CopyFrom(m_beforeImage);
    store->RunAllUpdaters();
    administration->Commit();
    administration->ResetModified();
}

void CUploadService::ReadParameterList(ULONG total, const std::wstring& location) {
    if (m_parameterIds.empty()) {
        Progress(50);
        return;
    }
    for (size_t i = 0; i < m_parameterIds.size(); ++i) {
        if (m_abort)
            return;
        const LONG id = m_parameterIds[i];
        CBaseException failure;
        try {
            CTransferSupport::ForgetRefusal(*m_pParameters, id);
            m_pCommunication->ReadParameter(id);
            CTransferSupport::EnsureValueDelivered(*m_pParameters, id, location);
        } catch (...) {
            failure = ConvertCaughtException(location, DTM_SOURCE_FILE, __LINE__);
        }
        if (failure.IsSet()) {
            LogModelError(m_pCommonServices, L"Error during upload",
                          FormatLanguageText(GetText(L"UPLOAD_SERVICE_ERROR_READING_PARAM"),
                                             NameOf(m_pCommonServices, id), id));
            failure.Rethrow(DTM_LOCATION(location));
        }
        Progress(TransferPercent(static_cast<ULONG>(i), total));
    }
}

bool CHartUploadService::PerformUploadFromDevice(bool& aborted) {
    return RunUpload(aborted, L"CHartUploadService::PerformUploadFromDevice", false, false, [this] {
        const ULONG parameterCount = static_cast<ULONG>(m_parameterIds.size());
        const ULONG commandCount = static_cast<ULONG>(m_commands.size());
        ProcessParameterList(parameterCount, parameterCount + commandCount);
        ProcessCommandList(commandCount, parameterCount + commandCount);
    });
}

void CHartUploadService::ProcessParameterList(ULONG, ULONG total) {
    ReadParameterList(total, L"CHartUploadService::ProcessParameterList");
}

void CHartUploadService::ProcessCommandList(ULONG commandCount, ULONG total) {
    const wchar_t* location = L"CHartUploadService::ProcessCommandList";
    if (commandCount == 0) {
        Progress(99);
        return;
    }
    auto* hart = dynamic_cast<IHARTCommunication*>(m_pCommunication);
    const ULONG parameterCount = static_cast<ULONG>(m_parameterIds.size());
    for (size_t i = 0; i < m_commands.size(); ++i) {
        if (m_abort)
            return;
        const CCommandIdentifier& identifier = *m_commands[i];
        CBaseException failure;
        try {
            if (!hart)
                throw CBaseException(location, ERR_NOT_SPECIFIED, L"No HART communication.");
            hart->ExecuteCommand(identifier);
        } catch (...) {
            failure = ConvertCaughtException(location, DTM_SOURCE_FILE, __LINE__);
        }
        if (failure.IsSet()) {
            const LONG number = identifier.GetCommandNumber();
            LogModelError(m_pCommonServices, L"Error during upload",
                          text::Format(L"Error executing the read command '%s' with command number:\t%d, "
                                       L"transaction number:\t%d.",
                                       NameOf(m_pCommonServices, CCommandStore::LookupIdOf(number)).c_str(),
                                       number, identifier.GetTransactionNumber()));
            failure.Rethrow(DTM_LOCATION(location));
        }
        Progress(TransferPercent(parameterCount + static_cast<ULONG>(i), total));
    }
}
