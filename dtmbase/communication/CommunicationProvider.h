// CCommunicationProvider: the DTM's client of its parent's FDT communication.
#pragma once

#include "common/Lock.h"
#include "common/SchemaVersion.h"
#include "dtmbase/communication/CommunicationEventsInterfaces.h"
#include "dtmbase/communication/CommunicationJob.h"
#include "dtmbase/communication/FdtInterfaceAccess.h"
#include "dtmbase/communication/ResponseWaiter.h"
#include "platform/com/ComPtr.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Sync.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

class IDTMStatus;

// Sends connect, disconnect, transaction and abort requests to the parent, records each as a
// pending job under the caller's invoke id, and hands each answer (arriving on the events thread)
// to the response waiter, where the requesting thread collects it. Keeps the DTM state in step with
// the connection through IDTMStatus, and holds the parent's communication reference.
//
// Threads: requests and waits run on the calling thread, answers on the events thread, Terminate on
// the DTM's shutdown thread. Locks are taken in the order call lock, job lock, waiter lock, and the
// parent is never called with one of them held. The call lock guards the initialized flag, the
// connection state, the reference, the parent's version and the status pointers; the job lock the
// pending jobs.
class CCommunicationProvider : public _IFdtCommunicationEvents,
                               public _IFdtCommunicationEvents2,
                               public IOptimizable {
public:
    enum ConnectionState : LONG {
        Aborted = 0,
        Connected = 1,
        Disconnected = 2,
        Connecting = 3,
        Disconnecting = 4,
    };

    CCommunicationProvider();
    CCommunicationProvider(const CCommunicationProvider&) = delete;
    CCommunicationProvider& operator=(const CCommunicationProvider&) = delete;
    // Stops the events thread and waits (dispatching messages) until it has ended; a sink the parent
    // still holds then answers every call as disconnected.
    ~CCommunicationProvider() override;

    // Without access the IFdtInterfaceAccess of the status object is used. Starts the events thread
    // on the first call; a later one reuses it. Throws CBaseException (551, 544, ...).
    void Initialize(IDTMStatus* status, IFdtInterfaceAccess* access = nullptr);
    // Drops the unclaimed answers, aborts a held connection (failing the pending jobs, which then
    // wait in the queue for their callers, however late they come to wait), disables the waiter,
    // drops the pending jobs and forgets the status. Does nothing when not initialised. Never throws.
    void Terminate();

    // _IFdtCommunicationEvents, _IFdtCommunicationEvents2: entries of the events thread; each logs
    // what its handler throws.
    void NotifyAbort(const std::wstring& communicationReference) override;
    void NotifyConnectResponse(const std::wstring& invokeId, const std::wstring& response) override;
    void NotifyDisconnectResponse(const std::wstring& invokeId, const std::wstring& response) override;
    void NotifyTransactionResponse(const std::wstring& invokeId, const std::wstring& response) override;
    void NotifyConnectResponseWithVersion(const std::wstring& invokeId, const std::wstring& fdtVersion,
                                          const std::wstring& response) override;

    // Answer handlers (events thread).
    virtual void OnAbortReceived(const std::wstring& communicationReference);
    virtual void OnConnectResponseWithoutVersion(const std::wstring& invokeId, const std::wstring& response);
    virtual bool OnDisconnectResponseReceived(const std::wstring& invokeId, const std::wstring& response);
    virtual bool OnTransactionResponseReceived(const std::wstring& invokeId, const std::wstring& response);
    virtual void OnConnectResponseReceived(const std::wstring& invokeId, const std::wstring& fdtVersion,
                                           const std::wstring& response);

    // Requests; each throws CBaseException on failure (528 before Initialize, 525 from the state
    // check, 542 without a parent, 567 refused, 549 failed call) with its pending job removed again.
    virtual void Abort(const std::wstring& document);
    virtual void ConnectRequest(const std::wstring& invokeId, const std::wstring& protocolId,
                                const std::wstring& request);
    virtual void DisconnectRequest(const std::wstring& invokeId, const std::wstring& request);
    virtual void TransactionRequest(const std::wstring& invokeId, const std::wstring& request, bool userFlag);
    virtual std::wstring GetSupportedProtocols();
    // Not supported (531) once the state check passed.
    virtual void SequenceBegin();
    virtual void SequenceStart();
    virtual void SequenceEnd();
    // Whether the answer carries a communication error (ContainsCommunicationError), also when it
    // does not read.
    virtual bool GetCommunicationError(const std::wstring& response);
    // True when the answer holds no valid reference; else the reference is written.
    virtual bool TakeCommunicationReference(const std::wstring& response, std::wstring& reference);

    // IOptimizable: holds the parent's interface for the calling thread (requests still fetch
    // their own).
    void Attach() override;
    void Detach() override;

    // A CResponseWaiter::WaitResult; on a time-out the job is removed (unless flagged) and its state
    // move undone.
    int WaitForResponse(const std::wstring& invokeId, CCommunicationJob& pattern, DWORD timeoutMs);
    // Recursive for its owner; an ownership left by a thread that ended counts as obtained.
    bool ObtainOwnership(DWORD timeoutMs);
    void ReleaseOwnership();
    bool IsInitialized();
    // Initialised and the DTM state is Online.
    bool IsConnected();
    LONG GetConnectionState();
    std::wstring GetCommunicationReference();
    // 0.0.0.0 after a connect answer through the FDT 1.2 sink.
    SchemaVersion GetParentFdtVersion();
    // Drops every pending job and every queued answer without answering them.
    void DiscardPendingJobs();
    CComPtr<IFdtCommunication> GetFdtCommunication();
    CComPtr<IUnknown> GetEventsSink();
    CResponseWaiter& GetResponseWaiter() { return m_waiter; }

private:
    struct CEventsThreadState;
    struct CEventsThreadStart;

    void StartEventsThread();
    void StopEventsThread();
    static DWORD EventsThreadProc(LPVOID parameter);

    void RequireInitialized(const wchar_t* function) DTM_REQUIRES(m_callLock);
    // The status for a request; 528 when there is none.
    IDTMStatus& RequireStatus(const wchar_t* function) DTM_REQUIRES(m_callLock);
    // The parent's interface for the calling thread through the access (null without one).
    static CComPtr<IFdtCommunication> FetchFdtCommunication(IFdtInterfaceAccess* access);
    // As FetchFdtCommunication; 542 when there is none.
    static CComPtr<IFdtCommunication> RequireFdtCommunication(IFdtInterfaceAccess* access,
                                                              const wchar_t* function);
    [[noreturn]] void ThrowRefused(HRESULT hr, const wchar_t* function);
    std::wstring GetLogCategory();
    // Runs an event entry's handler; what it throws is logged.
    template <class Body> void EventEntry(Body&& body);

    void MoveState(LONG dtmState, LONG connectionState, const std::wstring& text) DTM_REQUIRES(m_callLock);
    void SetGoingOnline() DTM_REQUIRES(m_callLock);
    void SetOnline() DTM_REQUIRES(m_callLock);
    void SetGoingOffline() DTM_REQUIRES(m_callLock);
    void SetOffline() DTM_REQUIRES(m_callLock);
    void SetAborted() DTM_REQUIRES(m_callLock);
    void AbortConnection();

    void AddPendingJob(LONG kind, const std::wstring& invokeId, const std::wstring& request, bool userFlag);
    std::unique_ptr<CCommunicationJob> TakeJob(const std::wstring& invokeId, bool keepFlagged);
    // Its state move is the call lock's, taken before (never inside) the job lock.
    void RemovePendingJob(const std::wstring& invokeId) DTM_REQUIRES(m_callLock);
    bool IsJobFlagged(const std::wstring& invokeId) DTM_REQUIRES(m_callLock);
    void FailPendingJobs();
    void DeletePendingJobs();

    CLock m_callLock;
    CLock m_jobLock;
    bool m_initialized DTM_GUARDED_BY(m_callLock) = false;
    // The events thread's handle, id and state belong to Initialize and the destructor.
    win32::CHandle m_eventsThread;
    DWORD m_eventsThreadId = 0;
    win32::CHandle m_ownershipMutex;
    std::map<std::wstring, std::unique_ptr<CCommunicationJob>> m_pendingJobs DTM_GUARDED_BY(m_jobLock);
    std::atomic<DWORD> m_eventsSinkCookie{0};
    LONG m_connectionState DTM_GUARDED_BY(m_callLock) = Disconnected;
    CComPtr<IFdtCommunication> m_heldCommunication DTM_GUARDED_BY(m_callLock);
    DWORD m_holderThreadId DTM_GUARDED_BY(m_callLock) = 0;
    IDTMStatus* m_pDTMStatus DTM_GUARDED_BY(m_callLock) = nullptr;
    IFdtInterfaceAccess* m_pInterfaceAccess DTM_GUARDED_BY(m_callLock) = nullptr;
    std::wstring m_communicationReference DTM_GUARDED_BY(m_callLock);
    SchemaVersion m_parentFdtVersion DTM_GUARDED_BY(m_callLock);
    CResponseWaiter m_waiter;
    std::shared_ptr<CEventsThreadState> m_eventsThreadState;
};
