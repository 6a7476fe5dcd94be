#include "dtmbase/core/DTMCoreImpl.h"

#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/ExportServiceInterfaces.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/ProgressTicker.h"
#include "common/Threading.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "platform/com/Apartment.h"

namespace {

constexpr CLSID kDTMClassId = DTM_GUID("{8aa83eda-82ab-441f-abbe-b5676ad5b43d}");
constexpr DWORD kShutdownTickMs = 500;
constexpr SHORT kShutdownTickPercent = 10;

} // namespace

CDTMCoreImpl::CShutdownThread::~CShutdownThread() {
    Join();
}

void CDTMCoreImpl::CShutdownThread::Join() {
    if (!handle)
        return;
    // Its last calls reach the frame through this apartment.
    HANDLE thread = handle.get();
    Threading::WaitWithMessageLoop(1, &thread, FALSE, INFINITE);
    handle.reset();
}

bool CDTMCoreImpl::Callback_SetCommunication() {
    bool result = false;
    m_identityState = kIdentityUnknown;
    if (IOnlineConsistencyService* consistency =
            m_pDeviceModel ? m_pDeviceModel->GetOnlineConsistencyService() : nullptr)
        consistency->ClearConsistent();
    try {
        m_communicationProvider.Initialize(this);
        m_communicationProvider.GetResponseWaiter().SetPumpMessages(true);
        m_hartAccess.SetCommunicationProvider(&m_communicationProvider);
        m_hartAccess.SetConnectParameters(m_tag.GetValue(), m_slaveAddress.GetSlaveAddress());
        ResetCommunicationOptimizer();
        StartCommandWorker();
        // Before anything else: the worker's device requests go through this binding.
        result = QueueCommand(std::make_unique<CommandRequest>(COMMAND_ATTACH_COMMUNICATION, L""), true);
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, GetTag());
    }
    return result;
}

bool CDTMCoreImpl::Callback_PrepareToReleaseCommunication(bool* signalDeferred) {
    *signalDeferred = false;
    if (RefuseWhileMethodCannotCancel())
        return false;
    // Refuses further releases and new device work until the shutdown thread is done.
    SetBusy(true);
    // An earlier one is past its work, since it cleared the flag; its last steps are waited for.
    m_shutdownThread.Join();
    HANDLE thread = StartMemberThread(this, &CDTMCoreImpl::ShutdownThreadProc, nullptr);
    if (!thread) {
        SetBusy(false);
        return false;
    }
    m_shutdownThread.handle.reset(thread);
    *signalDeferred = true;
    return true;
}

DWORD CDTMCoreImpl::ShutdownThreadProc() {
    CoInitialize(nullptr);
    std::unique_ptr<CProgressTicker> ticker = CreateProgressTicker();
    bool ticking = false;
    try {
        ticking = ticker->Initialize(this, nullptr, true) &&
                  ticker->RunProgress(kShutdownTickMs, kShutdownTickPercent,
                                      GetText(L"DTMCOREIMPL_SHUTDOWN_THREAD"));
    } catch (...) {
        LogCaughtException(L"CDTMCoreImpl::ShutdownThreadProc", DTM_SOURCE_FILE, __LINE__, GetTag());
    }

    // From here no queued device work runs: only the request under way finishes.
    CFlushPredicate flush;
    m_commandQueue.RemoveIf(flush);
    QueueCommand(std::make_unique<CommandRequest>(COMMAND_CLOSE_CONNECTION, L""), false);
    QueueCommand(std::make_unique<CommandRequest>(COMMAND_DETACH_COMMUNICATION, L""), false);
    try {
        CancelRunningMethod();
    } catch (...) {
        LogCaughtException(L"CDTMCoreImpl::ShutdownThreadProc", DTM_SOURCE_FILE, __LINE__, GetTag());
    }
    m_commandQueue.Stop(false);
    m_communicationProvider.Terminate();
    if (ticking)
        ticker->Stop(true);
    ticker->Terminate();
    SetBusy(false);
    SignalPreparedToReleaseCommunication();
    ticker.reset();
    CoUninitialize();
    return 0;
}

bool CDTMCoreImpl::Callback_PrepareToRelease() {
    if (RefuseWhileMethodCannotCancel())
        return false;
    m_shuttingDown = true;
    if (m_commandQueue.IsRunning()) {
        CFlushPredicate flush;
        m_commandQueue.RemoveIf(flush);
        // A method waiting for its user interface would never end: the pumping wait drops input.
        CancelRunningMethod();
        m_commandQueue.Stop(true);
    }
    return true;
}

void CDTMCoreImpl::Callback_GetClassID(CLSID* classId) {
    if (classId)
        *classId = kDTMClassId;
}

void CDTMCoreImpl::Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) {
    document.SetBusInformation(m_slaveAddress);
    if (IExportService* exporter = m_pDeviceModel ? m_pDeviceModel->GetExportService() : nullptr)
        exporter->ExportVariables(&document);
}

void CDTMCoreImpl::ResetCommunicationOptimizer() {
    CCommunicationService* communication =
        m_pDeviceModel ? m_pDeviceModel->GetCommunicationService() : nullptr;
    if (ICommunicationOptimizer* optimizer =
            communication ? communication->GetCommunicationOptimizer() : nullptr)
        optimizer->Clear();
}
