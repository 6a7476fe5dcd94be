#include "dtmbase/core/CommunicationLifecycle.h"

#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/ProgressTicker.h"
#include "common/Threading.h"
#include "platform/com/Apartment.h"

namespace {

constexpr DWORD kShutdownTickMs = 500;
constexpr SHORT kShutdownTickPercent = 10;

} // namespace

CCommunicationLifecycle::CCommunicationLifecycle(ICoreContext& context, ICommandQueue& worker,
                                                 IRunningMethod& method)
    : m_context(context), m_worker(worker), m_method(method) {}

CCommunicationLifecycle::~CCommunicationLifecycle() {
    JoinShutdownThread();
}

void CCommunicationLifecycle::JoinShutdownThread() {
    if (!m_shutdownThread)
        return;
    HANDLE thread = m_shutdownThread.get();
    Threading::WaitWithMessageLoop(1, &thread, FALSE, INFINITE);
    m_shutdownThread.reset();
}

bool CCommunicationLifecycle::SetCommunication(const ConnectParameters& parameters) {
    bool result = false;
    try {
        m_provider.Initialize(&m_context.Dtm());
        m_provider.GetResponseWaiter().SetPumpMessages(true);
        m_hartAccess.SetCommunicationProvider(&m_provider);
        const auto [tag, slaveAddress] = parameters();
        m_hartAccess.SetConnectParameters(tag, slaveAddress);
        ResetCommunicationOptimizer(m_context.DeviceModel());
        m_worker.Start();
        // Before anything else: the worker's device requests go through this binding.
        result = m_worker.Queue(std::make_unique<CommandRequest>(COMMAND_ATTACH_COMMUNICATION, L""), true);
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, m_context.Dtm().GetTag());
    }
    return result;
}

bool CCommunicationLifecycle::PrepareToReleaseCommunication(bool* signalDeferred) {
    *signalDeferred = false;
    if (m_method.RefuseWhileCannotCancel())
        return false;
    CDTMBase& dtm = m_context.Dtm();
    // Refuses further releases and new device work until the shutdown thread is done.
    dtm.SetBusy(true);
    // An earlier one is past its work, since it cleared the flag; its last steps are waited for.
    JoinShutdownThread();
    HANDLE thread = StartMemberThread(this, &CCommunicationLifecycle::ShutdownThreadProc, nullptr);
    if (!thread) {
        dtm.SetBusy(false);
        return false;
    }
    m_shutdownThread.reset(thread);
    *signalDeferred = true;
    return true;
}

DWORD CCommunicationLifecycle::ShutdownThreadProc() {
    CoInitialize(nullptr);
    CDTMBase& dtm = m_context.Dtm();
    std::unique_ptr<CProgressTicker> ticker = CreateProgressTicker();
    bool ticking = false;
    try {
        ticking = ticker->Initialize(&dtm, nullptr, true) &&
                  ticker->RunProgress(kShutdownTickMs, kShutdownTickPercent,
                                      GetText(L"DTMCOREIMPL_SHUTDOWN_THREAD"));
    } catch (...) {
        LogCaughtException(L"CDTMCoreImpl::ShutdownThreadProc", DTM_SOURCE_FILE, __LINE__, dtm.GetTag());
    }

    // From here no queued device work runs: only the request under way finishes.
    CFlushPredicate flush;
    m_worker.RemoveIf(flush);
    m_worker.Queue(std::make_unique<CommandRequest>(COMMAND_CLOSE_CONNECTION, L""), false);
    m_worker.Queue(std::make_unique<CommandRequest>(COMMAND_DETACH_COMMUNICATION, L""), false);
    try {
        m_method.CancelRunning();
    } catch (...) {
        LogCaughtException(L"CDTMCoreImpl::ShutdownThreadProc", DTM_SOURCE_FILE, __LINE__, dtm.GetTag());
    }
    m_worker.Stop(false);
    m_provider.Terminate();
    if (ticking)
        ticker->Stop(true);
    ticker->Terminate();
    dtm.SetBusy(false);
    dtm.SignalPreparedToReleaseCommunication();
    ticker.reset();
    CoUninitialize();
    return 0;
}

bool CCommunicationLifecycle::PrepareToRelease() {
    if (m_method.RefuseWhileCannotCancel())
        return false;
    m_worker.SetReleasing(true);
    if (m_worker.IsRunning()) {
        CFlushPredicate flush;
        m_worker.RemoveIf(flush);
        // A method waiting for its user interface would never end: the pumping wait drops input.
        m_method.CancelRunning();
        m_worker.Stop(true);
    }
    return true;
}

void CCommunicationLifecycle::CloseConnection() {
    try {
        if (m_hartAccess.IsConnected())
            m_hartAccess.Disconnect();
    } catch (...) {
        m_hartAccess.Abort();
    }
}
