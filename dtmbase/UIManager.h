// CUIManager: the DTM's registry of its open user controls and the one channel of notifications
// to them.
#pragma once

#include "DeviceModel/UIManagerInterfaces.h"
#include "common/InvokeDecoupler.h"
#include "common/Lock.h"
#include "dtmbase/WorkerQueue.h"
#include "dtmbase/documents/DTMInformationDocumentImpl.h"
#include "dtmbase/documents/Function.h"
#include "dtmbase/documents/FunctionUserInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"
#include "platform/win32/Handle.h"

#include <list>
#include <utility>
#include <vector>
#include <memory>
#include <string>

class IContainerServices;
class IDTMNotification;

// Notifications for one control, in order: each id with its data.
using UINotificationBatch = std::vector<std::pair<LONG, std::wstring>>;

// Made in the apartment that registers a control: hands the control a batch of notifications
// there, one IUpdateUI::UpdateUI each, in one call from the manager's worker.
struct IUpdateUIBatch : IUnknown {
    virtual HRESULT UpdateUIBatch(const UINotificationBatch* notifications) = 0;
};
DTM_INTERFACE_IID(IUpdateUIBatch, "{6b1f3c2e-9d84-4a57-b0e3-7c25d8f41a96}");

// One open user control: its interface table cookie (0 for none), the frame's invoke id and the
// key the control chose (its ProgID, or ProgID.<function id>=FunctionId for one function).
class _RegisteredUserControl {
public:
    virtual ~_RegisteredUserControl() = default;
    // Registers the control as IDtmActiveXControl in the interface table (none for a null
    // control), and beside it the control's deliverer when it has IUpdateUI. Every failure
    // leaves as CBaseException, with nothing registered; 548 when the table refuses.
    void Initialize(const std::wstring& key, const std::wstring& invokeId, IUnknown* control);

    DWORD m_cookie = 0;
    DWORD m_delivererCookie = 0; // 0: the control hears nothing
    // The worker's proxy of the deliverer, kept for the life of the registration; under the
    // manager's lock.
    CComPtr<IUpdateUIBatch> m_deliverer;
    std::wstring m_invokeId;
    std::wstring m_key;
};

// One queued notification, delivered on the manager's worker thread as IUpdateUI::UpdateUI.
class _Notification {
public:
    _Notification(DWORD cookie, const std::wstring& data, LONG id)
        : m_cookie(cookie), m_data(data), m_id(id) {}

    DWORD m_cookie;
    std::wstring m_data;
    LONG m_id;
};

// Accepts the notifications of one cookie; cookie 0 accepts all.
class PredicateRemoveNotification : public Threading::CPredicateBase<_Notification> {
public:
    explicit PredicateRemoveNotification(DWORD cookie) : m_cookie(cookie) {}
    bool operator()(_Notification* notification) override;

private:
    DWORD m_cookie;
};

// Any thread registers, unregisters and notifies; notifications only queue, and the worker (a
// single-threaded apartment of its own) delivers them in queue order, the ones queued back to
// back for one control in one call into its apartment. The manager lock guards the
// registrations, the count and the closing flag; it is taken before the queue's locks, and every
// call into the frame is made after it is left. Shutdown and the destructor run
// on the frame's thread and pump its messages while the worker ends.
class CUIManager : public IUIManager, public IUIControlRegistry {
public:
    CUIManager();
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;
    ~CUIManager() override;

    // Starts the worker; throws std::runtime_error when no thread can be created.
    void Initialize(IContainerServices* containerServices, IDTMNotification* notification);

    // Passes a CBaseException on when the control cannot be registered; nothing changes then.
    void RegisterControl(const std::wstring& key, const std::wstring& invokeId, IUnknown* control);
    // The invoke id compares ignoring case; an unknown one changes nothing.
    void UnregisterControl(const std::wstring& invokeId);
    // The first registration whose key matches; a function id of -1 matches no function key.
    _RegisteredUserControl* FindControl(const std::wstring& key, LONG functionId);
    bool IsControlRegistered(const std::wstring& key, LONG functionId) override;
    bool HasOpenControls();

    void NotifyAll(LONG notificationId, const std::wstring& data) override;
    void NotifyControl(const std::wstring& key, LONG notificationId, const std::wstring& data) override;
    // Per thread; released ones go on unless the manager is closing, without those of controls
    // that unregistered meanwhile.
    void HoldNotifications() override;
    void ReleaseNotifications() noexcept override;

    // Asks the frame to close every control and waits about 100 ms for them to unregister.
    void CloseAll();
    // Once: no more notifications, every control asked to close, the worker ended.
    void Shutdown();
    // From a thread of its own; false before Initialize or when no thread starts. Shutdown and the
    // destructor wait for these threads.
    bool PostCloseRequest(const std::wstring& invokeId);
    bool CreateFunctionCall(IFunction* function) override;

private:
    void QueueNotification(DWORD cookie, LONG id, const std::wstring& data);
    void ExecuteNotification(_Notification* notification);
    // The worker's deliverer for the control of the cookie; null when it is gone or hears nothing
    // (a registration that goes while its deliverer is fetched still gets the batch in flight).
    CComPtr<IUpdateUIBatch> Deliverer(DWORD cookie);
    _RegisteredUserControl* FindByCookie(DWORD cookie) DTM_REQUIRES(m_lock);
    void RemoveNotifications(DWORD cookie);
    void DestroyControl(std::unique_ptr<_RegisteredUserControl> registration);
    // Pumping: a close request's thread calls into this (the frame's) thread.
    void WaitForCloseRequests();

    IContainerServices* m_pContainerServices = nullptr;
    IDTMNotification* m_pNotification = nullptr;
    std::list<std::unique_ptr<_RegisteredUserControl>> m_controls DTM_GUARDED_BY(m_lock);
    CLock m_lock;
    Threading::CWorkerQueue<CUIManager, _Notification> m_queue;
    bool m_closing DTM_GUARDED_BY(m_lock) = false;
    LONG m_openControls DTM_GUARDED_BY(m_lock) = 0;
    std::vector<win32::CHandle> m_closeRequests DTM_GUARDED_BY(m_lock);
};

// A new, empty DTM information document; the caller owns it.
std::unique_ptr<CDTMInformationDocument> CreateDTMInformationDocument();
