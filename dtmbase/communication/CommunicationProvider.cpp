#include "dtmbase/communication/CommunicationProvider.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/GIT.h"
#include "common/NamespaceManager.h"
#include "common/Services.h"
#include "common/Threading.h"
#include "common/XmlEscape.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/communication/CommunicationErrorDocument.h"
#include "dtmbase/communication/CommunicationEventsProxy.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Proxy.h"
#include "platform/win32/Message.h"
#include "platform/win32/Thread.h"

namespace {

// Operation numbers of the DTM's table of FDT operations.
enum Operation : LONG {
    OP_ABORT = 34,
    OP_CONNECT_REQUEST = 35,
    OP_DISCONNECT_REQUEST = 36,
    OP_TRANSACTION_REQUEST = 37,
    OP_GET_SUPPORTED_PROTOCOLS = 38,
    OP_SEQUENCE_BEGIN = 39,
    OP_SEQUENCE_START = 40,
    OP_SEQUENCE_END = 41,
};

// DTM states the provider moves to.
enum DtmState : LONG {
    STATE_GOING_OFFLINE = 6,
    STATE_ONLINE = 7,
    STATE_GOING_ONLINE = 8,
    STATE_COMMUNICATION_SET = 10,
};

// A connect request while a connection stands; the code has no default text.
constexpr USHORT ERR_ALREADY_CONNECTED = 2402;
constexpr LONG COMMUNICATION_ERROR_ABORT = 1;
constexpr DWORD kEventsThreadReadyMs = 10000;
constexpr DWORD kEventsThreadStopMs = 10000;
constexpr DWORD kSinkReleasePollMs = 20;

constexpr const wchar_t* kNullReference = L"00000000-0000-0000-0000-000000000000";
// The version document of a connect answer through the FDT 1.2 sink.
constexpr const wchar_t* kUnknownParentVersion =
    L"<?xml version='1.0'?>\t\t  <FDT xmlns='x-schema:FDTConnectResponseSchema.xml' "
    L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>\t\t\t\t<ParentVersion>\t\t\t\t\t<dtmInfo:FDTVersion "
    L"major='0' minor='0' release='0' build='0' />\t\t\t\t</ParentVersion>\t\t  </FDT>";

// The first value of the attribute anywhere in the document; empty when there is none.
std::wstring FirstAttribute(IXMLDOMDocument2* document, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node;
    CComBSTR text(query.c_str());
    if (FAILED(document->selectSingleNode(text, &node)) || !node)
        return {};
    CComVariant value;
    if (FAILED(node->get_nodeValue(&value)) || value.vt != VT_BSTR || !value.bstrVal)
        return {};
    return value.bstrVal;
}

} // namespace

// Shared by the provider and its events thread, so that what the thread touches after it has let
// go of the provider is never memory of the provider.
struct CCommunicationProvider::CEventsThreadState {
    CEventsThreadState()
        : ready(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          released(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          going(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    win32::CHandle ready;    // the sink is registered, or its registration failed
    win32::CHandle released; // the sink's links are cleared and its cookie revoked
    win32::CHandle going;    // the provider goes: the thread must end now
};

struct CCommunicationProvider::CEventsThreadStart {
    CCommunicationProvider* provider;
    std::shared_ptr<CEventsThreadState> state;
};

CCommunicationProvider::CCommunicationProvider() : m_ownershipMutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

CCommunicationProvider::~CCommunicationProvider() {
    try {
        StopEventsThread();
    } catch (...) {
        // A destructor must not throw; Detach below still releases the held communication.
    }
    Detach();
    DeletePendingJobs();
    m_ownershipMutex.reset();
}

// ---- set-up and teardown ----

void CCommunicationProvider::Initialize(IDTMStatus* status, IFdtInterfaceAccess* access) {
    const wchar_t* function = L"CCommunicationProvider::Initialize";
    try {
        if (!status)
            throw CBaseException(DTM_LOCATION(function), ERR_INVALID_ARGUMENT, L"poDTMStatus == NULL");
        if (!access)
            access = dynamic_cast<IFdtInterfaceAccess*>(status);
        if (!access)
            throw CBaseException(DTM_LOCATION(function), ERR_INVALID_ARGUMENT, L"");
        {
            CAutoLock call(m_callLock);
            m_pDTMStatus = status;
            m_pInterfaceAccess = access;
        }
        StartEventsThread();
        m_waiter.Enable(true);
        CAutoLock call(m_callLock);
        m_initialized = true;
    }
    DTM_CATCH_AND_CONVERT(function)
}

void CCommunicationProvider::Terminate() {
    {
        CAutoLock call(m_callLock);
        if (!m_initialized)
            return;
        m_initialized = false;
    }
    // Unclaimed answers go first: the failed jobs AbortConnection delivers next must stay queued for
    // a caller that has not reached its wait yet (its request may still be with the parent).
    m_waiter.Clear();
    AbortConnection();
    m_waiter.Enable(false);
    DeletePendingJobs();
    {
        CAutoLock call(m_callLock);
        m_pDTMStatus = nullptr;
        m_pInterfaceAccess = nullptr;
    }
    Detach();
}

void CCommunicationProvider::AbortConnection() {
    try {
        std::wstring document;
        CComPtr<IFdtCommunication> parent;
        {
            CAutoLock call(m_callLock);
            if (m_communicationReference.empty())
                return;
            // The reference is the parent's text: escaped, so that it cannot change the document.
            document = L"<?xml version='1.0' ?><FDT>\t<Abort communicationReference='" +
                       EscapeXmlText(m_communicationReference) + L"' /></FDT>";
            FailPendingJobs();
            parent = FetchFdtCommunication(m_pInterfaceAccess);
        }
        if (parent)
            parent->Abort(CComBSTR(document.c_str()));
        CAutoLock call(m_callLock);
        SetOffline();
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, GetLogCategory());
    }
}

// ---- events thread ----

void CCommunicationProvider::StartEventsThread() {
    if (m_eventsThread || m_eventsThreadId)
        return;
    auto state = std::make_shared<CEventsThreadState>();
    auto* start = new CEventsThreadStart{this, state};
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, &CCommunicationProvider::EventsThreadProc, start, 0, &threadId);
    if (!thread) {
        delete start;
        throw CBaseException(DTM_LOCATION(L"CCommunicationProvider::Initialize"), ERR_THREAD_CREATION_FAILED,
                             L"");
    }
    m_eventsThread.reset(thread);
    m_eventsThreadId = threadId;
    m_eventsThreadState = state;
    if (WaitForSingleObject(state->ready.get(), kEventsThreadReadyMs) != WAIT_OBJECT_0)
        throw CBaseException(DTM_LOCATION(L"CCommunicationProvider::Initialize"), ERR_THREAD_CREATION_FAILED,
                             L"");
}

void CCommunicationProvider::StopEventsThread() {
    if (!m_eventsThread || !m_eventsThreadId)
        return;
    m_eventsSinkCookie = 0;
    PostThreadMessageW(m_eventsThreadId, WM_QUIT, 0, 0);
    // Answers queued before the quit still run against this provider: wait until the thread is done
    // with it.
    HANDLE released = m_eventsThreadState->released.get();
    if (!Threading::WaitForEventWithMessageLoop(&released, kEventsThreadStopMs))
        GetLogger().Log(LOG_LEVEL_ERROR, L"", DTM_LOCATION(L"CCommunicationProvider::StopEventsThread"),
                        L"The events thread did not release the provider in time", L"");
    SetEvent(m_eventsThreadState->going.get());
    // Joined: the thread's code must not outlive the provider, whose going may let the library go.
    if (GetCurrentThreadId() != m_eventsThreadId) {
        HANDLE thread = m_eventsThread.get();
        Threading::WaitWithMessageLoop(1, &thread, FALSE, INFINITE);
    }
    m_eventsThread.reset();
    m_eventsThreadId = 0;
    m_eventsThreadState.reset();
}

DWORD CCommunicationProvider::EventsThreadProc(LPVOID parameter) {
    std::unique_ptr<CEventsThreadStart> start(static_cast<CEventsThreadStart*>(parameter));
    std::shared_ptr<CEventsThreadState> state = start->state;
    CCommunicationProvider* provider = start->provider;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto destroyed = std::make_shared<std::atomic<bool>>(false);
    CCommunicationEventsProxy* sink = nullptr;
    DWORD cookie = 0;
    try {
        CComPtr<CCommunicationEventsProxy> object = MakeComObject<CCommunicationEventsProxy>(destroyed);
        object->SetLinks(provider, provider);
        // The parent may call the sink from any thread, also while its request is still running: it
        // gets a proxy whose calls all run here, in arrival order.
        CComPtr<IFdtCommunicationEvents> proxy;
        HRESULT hr = com::CreateProxyOnApartmentThread(
            com::CApartment::Current(), static_cast<IFdtCommunicationEvents*>(object.p),
            IID_IFdtCommunicationEvents, reinterpret_cast<void**>(&proxy));
        if (FAILED(hr))
            _com_issue_error(hr);
        cookie = GetGIT().RegisterInterface(proxy.p);
        sink = object;
        provider->m_eventsSinkCookie = cookie;
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__);
    }
    SetEvent(state->ready.get());

    if (cookie) {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The table still holds the sink (through its proxy), so the pointer is good until revoked.
        sink->SetLinks(nullptr, nullptr);
        GetGIT().RevokeInterface(cookie);
    }
    SetEvent(state->released.get());

    HANDLE going = state->going.get();
    // The parent's release of the sink runs here, in its apartment: wait for it before the apartment
    // ends, but no longer than the provider stays (a sink that was never registered reached nobody).
    while (cookie && !*destroyed &&
           MsgWaitForMultipleObjects(1, &going, FALSE, kSinkReleasePollMs, QS_ALLINPUT) != WAIT_OBJECT_0)
        Threading::PumpMessages();
    CoUninitialize();
    return 0;
}

// ---- helpers ----

void CCommunicationProvider::RequireInitialized(const wchar_t* function) {
    if (!m_initialized)
        throw CBaseException(DTM_LOCATION(function), ERR_CLASS_NOT_INITIALIZED, L"");
}

IDTMStatus& CCommunicationProvider::RequireStatus(const wchar_t* function) {
    if (!m_pDTMStatus)
        throw CBaseException(DTM_LOCATION(function), ERR_CLASS_NOT_INITIALIZED, L"");
    return *m_pDTMStatus;
}

CComPtr<IFdtCommunication> CCommunicationProvider::FetchFdtCommunication(IFdtInterfaceAccess* access) {
    return access ? access->GetFdtCommunication() : CComPtr<IFdtCommunication>();
}

CComPtr<IFdtCommunication> CCommunicationProvider::RequireFdtCommunication(IFdtInterfaceAccess* access,
                                                                           const wchar_t* function) {
    CComPtr<IFdtCommunication> parent = FetchFdtCommunication(access);
    if (!parent)
        throw CBaseException(DTM_LOCATION(function), ERR_INVALID_COMMUNICATION_POINTER, L"");
    return parent;
}

void CCommunicationProvider::ThrowRefused(HRESULT hr, const wchar_t* function) {
    if (SUCCEEDED(hr))
        throw CBaseException(DTM_LOCATION(function), ERR_REQUEST_DENIED, L"");
    throw CBaseException(DTM_LOCATION(function), ERR_COM_EXCEPTION,
                         CConversions::to_string(static_cast<long>(hr)));
}

std::wstring CCommunicationProvider::GetLogCategory() {
    try {
        CAutoLock call(m_callLock);
        return m_pDTMStatus ? m_pDTMStatus->GetTag() : std::wstring();
    } catch (...) {
        return {};
    }
}

CComPtr<IFdtCommunication> CCommunicationProvider::GetFdtCommunication() {
    IFdtInterfaceAccess* access = nullptr;
    {
        CAutoLock call(m_callLock);
        access = m_pInterfaceAccess;
    }
    return FetchFdtCommunication(access);
}

CComPtr<IUnknown> CCommunicationProvider::GetEventsSink() {
    return GetGIT().GetInterface<IUnknown>(m_eventsSinkCookie);
}

// ---- state moves (caller holds the call lock) ----

void CCommunicationProvider::MoveState(LONG dtmState, LONG connectionState, const std::wstring& text) {
    m_connectionState = connectionState;
    if (m_pDTMStatus)
        m_pDTMStatus->SetState(dtmState, false, text);
}

void CCommunicationProvider::SetGoingOnline() {
    MoveState(STATE_GOING_ONLINE, Connecting, L"");
}

void CCommunicationProvider::SetOnline() {
    MoveState(STATE_ONLINE, Connected, L"");
}

void CCommunicationProvider::SetGoingOffline() {
    MoveState(STATE_GOING_OFFLINE, Disconnecting, L"");
}

void CCommunicationProvider::SetOffline() {
    m_communicationReference.clear();
    MoveState(STATE_COMMUNICATION_SET, Disconnected, L"");
}

void CCommunicationProvider::SetAborted() {
    m_communicationReference.clear();
    const std::wstring tag = m_pDTMStatus ? m_pDTMStatus->GetTag() : std::wstring();
    MoveState(STATE_COMMUNICATION_SET, Aborted,
              BuildCommunicationErrorDocument(COMMUNICATION_ERROR_ABORT, tag, L"", L"", L""));
}

// ---- requests ----

void CCommunicationProvider::ConnectRequest(const std::wstring& invokeId, const std::wstring& protocolId,
                                            const std::wstring& request) {
    const wchar_t* function = L"CCommunicationProvider::ConnectRequest";
    try {
        CComPtr<IFdtCommunication> parent;
        {
            CAutoLock call(m_callLock);
            RequireInitialized(function);
            RequireStatus(function).VerifyCondition(OP_CONNECT_REQUEST);
            if (!m_communicationReference.empty())
                throw CBaseException(DTM_LOCATION(function), ERR_ALREADY_CONNECTED, L"");
            parent = RequireFdtCommunication(m_pInterfaceAccess, function);
            SetGoingOnline();
            AddPendingJob(CCommunicationJob::KIND_CONNECT, invokeId, request, false);
        }
        CComQIPtr<IFdtCommunicationEvents> sink(GetEventsSink().p);
        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT hr =
            parent->ConnectRequest(sink, CComBSTR(invokeId.c_str()), CComBSTR(protocolId.c_str()),
                                   CComBSTR(request.c_str()), &accepted);
        CAutoLock call(m_callLock);
        if (SUCCEEDED(hr) && accepted == VARIANT_TRUE)
            return;
        RemovePendingJob(invokeId);
        SetOffline();
        ThrowRefused(hr, function);
    }
    DTM_CATCH_AND_CONVERT(function)
}

void CCommunicationProvider::DisconnectRequest(const std::wstring& invokeId, const std::wstring& request) {
    const wchar_t* function = L"CCommunicationProvider::DisconnectRequest";
    try {
        CComPtr<IFdtCommunication> parent;
        {
            CAutoLock call(m_callLock);
            RequireInitialized(function);
            RequireStatus(function).VerifyCondition(OP_DISCONNECT_REQUEST);
            if (m_communicationReference.empty())
                throw CBaseException(DTM_LOCATION(function), ERR_INVALID_COMMUNICATION_REFERENCE, L"");
            parent = RequireFdtCommunication(m_pInterfaceAccess, function);
            SetGoingOffline();
            AddPendingJob(CCommunicationJob::KIND_DISCONNECT, invokeId, request, false);
        }
        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT hr =
            parent->DisconnectRequest(CComBSTR(invokeId.c_str()), CComBSTR(request.c_str()), &accepted);
        CAutoLock call(m_callLock);
        if (SUCCEEDED(hr) && accepted == VARIANT_TRUE)
            return;
        RemovePendingJob(invokeId);
        if (m_connectionState == Disconnecting)
            SetOnline();
        ThrowRefused(hr, function);
    }
    DTM_CATCH_AND_CONVERT(function)
}

void CCommunicationProvider::TransactionRequest(const std::wstring& invokeId, const std::wstring& request,
                                                bool userFlag) {
    const wchar_t* function = L"CCommunicationProvider::TransactionRequest";
    try {
        CComPtr<IFdtCommunication> parent;
        {
            CAutoLock call(m_callLock);
            RequireInitialized(function);
            RequireStatus(function).VerifyCondition(OP_TRANSACTION_REQUEST);
            if (m_communicationReference.empty())
                throw CBaseException(DTM_LOCATION(function), ERR_INVALID_COMMUNICATION_REFERENCE, L"");
            parent = RequireFdtCommunication(m_pInterfaceAccess, function);
            AddPendingJob(CCommunicationJob::KIND_TRANSACTION, invokeId, request, userFlag);
        }
        VARIANT_BOOL accepted = VARIANT_FALSE;
        const HRESULT hr =
            parent->TransactionRequest(CComBSTR(invokeId.c_str()), CComBSTR(request.c_str()), &accepted);
        if (SUCCEEDED(hr) && accepted == VARIANT_TRUE)
            return;
        CAutoLock call(m_callLock);
        RemovePendingJob(invokeId);
        ThrowRefused(hr, function);
    }
    DTM_CATCH_AND_CONVERT(function)
}

void CCommunicationProvider::Abort(const std::wstring& document) {
    const wchar_t* function = L"CCommunicationProvider::Abort";
    try {
        CComPtr<IFdtCommunication> parent;
        {
            CAutoLock call(m_callLock);
            RequireInitialized(function);
            RequireStatus(function).VerifyCondition(OP_ABORT);
            parent = RequireFdtCommunication(m_pInterfaceAccess, function);
            FailPendingJobs();
        }
        parent->Abort(CComBSTR(document.c_str()));
        CAutoLock call(m_callLock);
        SetOffline();
    }
    DTM_CATCH_AND_CONVERT(function)
}

std::wstring CCommunicationProvider::GetSupportedProtocols() {
    const wchar_t* function = L"CCommunicationProvider::GetSupportedProtocols";
    try {
        IDTMStatus* status = nullptr;
        {
            CAutoLock call(m_callLock);
            RequireInitialized(function);
            status = &RequireStatus(function);
        }
        status->VerifyCondition(OP_GET_SUPPORTED_PROTOCOLS);
        IFdtInterfaceAccess* access = nullptr;
        {
            CAutoLock call(m_callLock);
            access = m_pInterfaceAccess;
        }
        CComPtr<IFdtCommunication> parent = RequireFdtCommunication(access, function);
        CComBSTR protocols;
        const HRESULT hr = parent->GetSupportedProtocols(&protocols);
        if (FAILED(hr))
            ThrowRefused(hr, function);
        return com::BstrText(protocols);
    }
    DTM_CATCH_AND_CONVERT(function)
}

namespace {
// The sequence operations pass the state check and are then refused.
void RefuseSequence(IDTMStatus& status, LONG operation, const wchar_t* function) {
    status.VerifyCondition(operation);
    throw CBaseException(DTM_LOCATION(function), ERR_NOT_SUPPORTED, L"");
}
} // namespace

void CCommunicationProvider::SequenceBegin() {
    const wchar_t* function = L"pCCommunicationProvider::SequenceBegin";
    try {
        CAutoLock call(m_callLock);
        RefuseSequence(RequireStatus(function), OP_SEQUENCE_BEGIN, function);
    }
    DTM_CATCH_AND_CONVERT(function)
}

void CCommunicationProvider::SequenceStart() {
    const wchar_t* function = L"CCommunicationProvider::SequenceStart";
    try {
        CAutoLock call(m_callLock);
        RefuseSequence(RequireStatus(function), OP_SEQUENCE_START, function);
    }
    DTM_CATCH_AND_CONVERT(function)
}

void CCommunicationProvider::SequenceEnd() {
    const wchar_t* function = L"CCommunicationProvider::SequenceEnd";
    try {
        CAutoLock call(m_callLock);
        RefuseSequence(RequireStatus(function), OP_SEQUENCE_END, function);
    }
    DTM_CATCH_AND_CONVERT(function)
}

// ---- waiting and queries ----

int CCommunicationProvider::WaitForResponse(const std::wstring& invokeId, CCommunicationJob& pattern,
                                            DWORD timeoutMs) {
    pattern.SetInvokeId(invokeId);
    pattern.SetKind(CCommunicationJob::KIND_ANY);
    const int result = m_waiter.Wait(pattern, timeoutMs);
    if (result == CResponseWaiter::WAIT_RESULT_TIMEOUT && !invokeId.empty()) {
        CAutoLock call(m_callLock);
        if (!IsJobFlagged(invokeId)) {
            m_waiter.Purge(invokeId);
            RemovePendingJob(invokeId);
        }
    }
    return result;
}

bool CCommunicationProvider::ObtainOwnership(DWORD timeoutMs) {
    const DWORD result = WaitForSingleObject(m_ownershipMutex.get(), timeoutMs);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void CCommunicationProvider::ReleaseOwnership() {
    ReleaseMutex(m_ownershipMutex.get());
}

bool CCommunicationProvider::IsInitialized() {
    CAutoLock call(m_callLock);
    return m_initialized;
}

bool CCommunicationProvider::IsConnected() {
    CAutoLock call(m_callLock);
    return m_initialized && m_pDTMStatus && m_pDTMStatus->GetState() == STATE_ONLINE;
}

LONG CCommunicationProvider::GetConnectionState() {
    CAutoLock call(m_callLock);
    return m_connectionState;
}

std::wstring CCommunicationProvider::GetCommunicationReference() {
    CAutoLock call(m_callLock);
    return m_communicationReference;
}

SchemaVersion CCommunicationProvider::GetParentFdtVersion() {
    CAutoLock call(m_callLock);
    return m_parentFdtVersion;
}

void CCommunicationProvider::DiscardPendingJobs() {
    DeletePendingJobs();
    m_waiter.Clear();
}

// ---- pending jobs ----

void CCommunicationProvider::AddPendingJob(LONG kind, const std::wstring& invokeId,
                                           const std::wstring& request, bool userFlag) {
    CAutoLock jobs(m_jobLock);
    m_pendingJobs[invokeId] = std::make_unique<CCommunicationJob>(kind, invokeId, request, userFlag);
}

std::unique_ptr<CCommunicationJob> CCommunicationProvider::TakeJob(const std::wstring& invokeId,
                                                                   bool keepFlagged) {
    CAutoLock jobs(m_jobLock);
    auto it = m_pendingJobs.find(invokeId);
    if (it == m_pendingJobs.end())
        return nullptr;
    if (keepFlagged && it->second->GetUserFlag())
        return std::make_unique<CCommunicationJob>(*it->second);
    std::unique_ptr<CCommunicationJob> job = std::move(it->second);
    m_pendingJobs.erase(it);
    return job;
}

void CCommunicationProvider::RemovePendingJob(const std::wstring& invokeId) {
    std::unique_ptr<CCommunicationJob> job = TakeJob(invokeId, false);
    if (!job)
        return;
    if (!m_pDTMStatus)
        return;
    const LONG state = m_pDTMStatus->GetState();
    if (job->GetKind() == CCommunicationJob::KIND_CONNECT && state == STATE_GOING_ONLINE)
        SetOffline();
    else if (job->GetKind() == CCommunicationJob::KIND_DISCONNECT && state == STATE_GOING_OFFLINE)
        SetOnline();
}

bool CCommunicationProvider::IsJobFlagged(const std::wstring& invokeId) {
    CAutoLock jobs(m_jobLock);
    auto it = m_pendingJobs.find(invokeId);
    return it != m_pendingJobs.end() && it->second->GetUserFlag();
}

void CCommunicationProvider::FailPendingJobs() {
    CAutoLock jobs(m_jobLock);
    for (auto& entry : m_pendingJobs) {
        entry.second->SetFailed();
        m_waiter.OnResponse(std::move(entry.second));
    }
    m_pendingJobs.clear();
}

void CCommunicationProvider::DeletePendingJobs() {
    CAutoLock jobs(m_jobLock);
    m_pendingJobs.clear();
}

// ---- answers (events thread) ----

template <class Body> void CCommunicationProvider::EventEntry(Body&& body) {
    try {
        body();
    } catch (...) {
        // The entries' locations name only the source file.
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, GetLogCategory());
    }
}

void CCommunicationProvider::NotifyAbort(const std::wstring& communicationReference) {
    EventEntry([&] {
        if (IsInitialized())
            OnAbortReceived(communicationReference);
    });
}

void CCommunicationProvider::NotifyConnectResponse(const std::wstring& invokeId,
                                                   const std::wstring& response) {
    EventEntry([&] { OnConnectResponseWithoutVersion(invokeId, response); });
}

void CCommunicationProvider::NotifyDisconnectResponse(const std::wstring& invokeId,
                                                      const std::wstring& response) {
    EventEntry([&] { OnDisconnectResponseReceived(invokeId, response); });
}

void CCommunicationProvider::NotifyTransactionResponse(const std::wstring& invokeId,
                                                       const std::wstring& response) {
    EventEntry([&] { OnTransactionResponseReceived(invokeId, response); });
}

void CCommunicationProvider::NotifyConnectResponseWithVersion(const std::wstring& invokeId,
                                                              const std::wstring& fdtVersion,
                                                              const std::wstring& response) {
    EventEntry([&] { OnConnectResponseReceived(invokeId, fdtVersion, response); });
}

void CCommunicationProvider::OnAbortReceived(const std::wstring& communicationReference) {
    CAutoLock call(m_callLock);
    // Only the connection held now is aborted; with none held there is nothing to abort.
    if (m_communicationReference.empty() || communicationReference != m_communicationReference)
        return;
    SetAborted();
    FailPendingJobs();
}

void CCommunicationProvider::OnConnectResponseWithoutVersion(const std::wstring& invokeId,
                                                             const std::wstring& response) {
    OnConnectResponseReceived(invokeId, kUnknownParentVersion, response);
}

void CCommunicationProvider::OnConnectResponseReceived(const std::wstring& invokeId,
                                                       const std::wstring& fdtVersion,
                                                       const std::wstring& response) {
    CNamespaceManager namespaces;
    namespaces.AddNamespace(L"dtmInfo", L"x-schema:DTMInformationSchema.xml");
    CComPtr<IXMLDOMDocument2> version = GetXMLLoader().LoadFromString(fdtVersion, false, namespaces);
    const std::wstring query = L"//dtmInfo:FDTVersion";
    auto part = [&](const wchar_t* name) {
        return static_cast<LONG>(
            CConversions::to_ulong(CXMLUtilities::GetAttributeValue(version, query, name, true)));
    };
    const LONG major = part(L"major");
    const LONG minor = part(L"minor");
    const LONG release = part(L"release");
    const LONG build = part(L"build");
    {
        CAutoLock call(m_callLock);
        m_parentFdtVersion.Set(major, minor, release, build);
    }

    std::unique_ptr<CCommunicationJob> job = TakeJob(invokeId, false);
    if (!job)
        return;
    std::wstring reference;
    const bool noReference = TakeCommunicationReference(response, reference);
    {
        CAutoLock call(m_callLock);
        if (noReference) {
            SetOffline();
        } else {
            m_communicationReference = reference;
            SetOnline();
        }
    }
    job->SetResponse(response);
    m_waiter.OnResponse(std::move(job));
}

bool CCommunicationProvider::OnDisconnectResponseReceived(const std::wstring& invokeId,
                                                          const std::wstring& response) {
    std::unique_ptr<CCommunicationJob> job = TakeJob(invokeId, false);
    if (!job)
        return false;
    const bool refused = GetCommunicationError(response);
    {
        CAutoLock call(m_callLock);
        if (!refused)
            SetOffline();
        else if (m_connectionState == Disconnecting)
            SetOnline();
    }
    job->SetResponse(response);
    return m_waiter.OnResponse(std::move(job));
}

bool CCommunicationProvider::OnTransactionResponseReceived(const std::wstring& invokeId,
                                                           const std::wstring& response) {
    std::unique_ptr<CCommunicationJob> job = TakeJob(invokeId, true);
    if (!job)
        return false;
    job->SetResponse(response);
    return m_waiter.OnResponse(std::move(job));
}

bool CCommunicationProvider::GetCommunicationError(const std::wstring& response) {
    try {
        return ContainsCommunicationError(response);
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, GetLogCategory());
        return true;
    }
}

bool CCommunicationProvider::TakeCommunicationReference(const std::wstring& response,
                                                        std::wstring& reference) {
    reference.clear();
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(response, false, CNullNamespaceManager());
        std::wstring value = FirstAttribute(document, L"//@communicationReference");
        if (value.empty())
            value = FirstAttribute(document, L"//@fftypes:communicationReference");
        if (value.empty() || value == kNullReference)
            return true;
        reference = value;
        return false;
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, GetLogCategory());
        return true;
    }
}

// ---- IOptimizable ----

void CCommunicationProvider::Attach() {
    CComPtr<IFdtCommunication> parent = GetFdtCommunication();
    CAutoLock call(m_callLock);
    m_heldCommunication = parent;
    m_holderThreadId = GetCurrentThreadId();
}

void CCommunicationProvider::Detach() {
    try {
        CComPtr<IFdtCommunication> released;
        {
            CAutoLock call(m_callLock);
            if (!m_heldCommunication && !m_holderThreadId)
                return;
            released.Attach(m_heldCommunication.Detach());
            m_holderThreadId = 0;
        }
    } catch (...) {
        // Only the lock can fail; the communication is then released with the provider.
    }
}
