#include "dtmbase/UIManager.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/AutoLock.h"
#include "common/ExceptionGuards.h"
#include "common/GIT.h"
#include "common/NamespaceManager.h"
#include "common/Services.h"
#include "common/StringUtilities.h"
#include "common/Threading.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/communication/ContainerServices.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Proxy.h"
#include "platform/fdt/FdtFrame.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const wchar_t* kFunctionKeySuffix = L"=FunctionId";
constexpr DWORD kCloseWaitMs = 100;

const wchar_t kFunctionCallTemplate[] =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
    L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ><FDTFunctionCall func:functionId='0' /></FDT>";

// The frame's close request for one control, made from a thread of its own.
class _CloseActiveXRequestFunctionObject : public IDecoupledFunctionObject {
public:
    _CloseActiveXRequestFunctionObject(const std::wstring& invokeId, IContainerServices* containerServices)
        : m_invokeId(invokeId), m_pContainerServices(containerServices) {}
    void Invoke() override { m_pContainerServices->CloseActiveXRequest(m_invokeId, false); }

private:
    std::wstring m_invokeId;
    IContainerServices* m_pContainerServices;
};

// Notifications queued back to back for one control that go in one call.
constexpr std::size_t kBatchMost = 64;

class CUpdateUIBatch : public CComObjectBase<CUpdateUIBatch, IUpdateUIBatch> {
public:
    explicit CUpdateUIBatch(CComPtr<IUpdateUI> update) : m_update(std::move(update)) {}
    HRESULT UpdateUIBatch(const UINotificationBatch* notifications) override {
        if (!notifications)
            return E_POINTER;
        for (const auto& [id, text] : *notifications) {
            CComVariant data(text.c_str());
            m_update->UpdateUI(id, data);
        }
        return S_OK;
    }

private:
    CComPtr<IUpdateUI> m_update;
};

class CUpdateUIBatchProxy : public com::CProxyBase<CUpdateUIBatchProxy, IUpdateUIBatch> {
    HRESULT UpdateUIBatch(const UINotificationBatch* notifications) override {
        return Forward(&IUpdateUIBatch::UpdateUIBatch, notifications);
    }
};

// What one thread holds back for one manager.
struct HeldNotifications {
    const CUIManager* owner;
    int depth;
    std::vector<std::unique_ptr<_Notification>> notifications;
};

thread_local std::vector<HeldNotifications> t_held;

std::vector<HeldNotifications>::iterator HeldFor(const CUIManager* owner) {
    return std::find_if(t_held.begin(), t_held.end(),
                        [owner](const HeldNotifications& held) { return held.owner == owner; });
}

} // namespace

DTM_REGISTER_PROXY(IUpdateUIBatch, CUpdateUIBatchProxy);

void _RegisteredUserControl::Initialize(const std::wstring& key, const std::wstring& invokeId,
                                        IUnknown* control) {
    try {
        m_key = key;
        m_invokeId = invokeId;
        if (!control)
            return;
        m_cookie = GetGIT().RegisterInterface(control, IID_IDtmActiveXControl);
        CComPtr<IUpdateUI> update;
        if (FAILED(control->QueryInterface(IID_IUpdateUI, reinterpret_cast<void**>(&update))) || !update)
            return;
        try {
            CComPtr<CUpdateUIBatch> deliverer = MakeComObject<CUpdateUIBatch>(update);
            m_delivererCookie = GetGIT().RegisterInterface(static_cast<IUpdateUIBatch*>(deliverer.p));
        } catch (...) {
            GetGIT().RevokeInterface(std::exchange(m_cookie, 0));
            throw;
        }
    }
    DTM_CATCH_AND_CONVERT(L"_RegisteredUserControl::Initialize")
}

bool PredicateRemoveNotification::operator()(_Notification* notification) {
    return m_cookie == 0 || notification->m_cookie == m_cookie;
}

CUIManager::CUIManager() : m_queue(true) {}

CUIManager::~CUIManager() {
    WaitForCloseRequests();
    // A delivery may be in flight into this (the frame's) thread: pump while the worker ends.
    if (m_queue.IsRunning())
        m_queue.Stop(true);
    m_pContainerServices = nullptr;
    m_pNotification = nullptr;
}

void CUIManager::Initialize(IContainerServices* containerServices, IDTMNotification* notification) {
    m_pContainerServices = containerServices;
    m_pNotification = notification;
    m_queue.Start(this, &CUIManager::ExecuteNotification);
}

void CUIManager::RegisterControl(const std::wstring& key, const std::wstring& invokeId, IUnknown* control) {
    auto registration = std::make_unique<_RegisteredUserControl>();
    registration->Initialize(key, invokeId, control);
    {
        CAutoLock lock(m_lock);
        m_controls.push_back(std::move(registration));
        ++m_openControls;
    }
    if (m_pNotification)
        m_pNotification->SignalFunctionChanged();
}

void CUIManager::UnregisterControl(const std::wstring& invokeId) {
    CAutoLock lock(m_lock);
    auto it = m_controls.begin();
    while (it != m_controls.end() && !CStringUtilities::Equals((*it)->m_invokeId, invokeId, true))
        ++it;
    if (it == m_controls.end())
        return;
    std::unique_ptr<_RegisteredUserControl> registration = std::move(*it);
    m_controls.erase(it);
    // A control registered without an interface (cookie 0) has nothing queued that could reach it;
    // cookie 0 would take every other control's notifications with it.
    if (registration->m_cookie != 0 || m_controls.empty())
        RemoveNotifications(registration->m_cookie);
    const bool closing = m_closing;
    lock.Unlock();
    DestroyControl(std::move(registration));
    if (!closing && m_pNotification)
        m_pNotification->SignalFunctionChanged();
}

_RegisteredUserControl* CUIManager::FindControl(const std::wstring& key, LONG functionId) {
    CAutoLock lock(m_lock);
    for (const auto& registration : m_controls) {
        try {
            const bool matches =
                CStringUtilities::EndsWith(registration->m_key, kFunctionKeySuffix)
                    ? registration->m_key == key + L"." + std::to_wstring(functionId) + kFunctionKeySuffix
                    : registration->m_key == key;
            if (matches)
                return registration.get();
        }
        DTM_CATCH_AND_LOG(L"")
    }
    return nullptr;
}

bool CUIManager::IsControlRegistered(const std::wstring& key, LONG functionId) {
    return FindControl(key, functionId) != nullptr;
}

bool CUIManager::HasOpenControls() {
    CAutoLock lock(m_lock);
    return m_openControls != 0;
}

void CUIManager::NotifyAll(LONG notificationId, const std::wstring& data) {
    CAutoLock lock(m_lock);
    if (m_closing)
        return;
    for (const auto& registration : m_controls)
        QueueNotification(registration->m_cookie, notificationId, data);
}

void CUIManager::NotifyControl(const std::wstring& key, LONG notificationId, const std::wstring& data) {
    CAutoLock lock(m_lock);
    if (m_closing)
        return;
    if (_RegisteredUserControl* registration = FindControl(key, -1))
        QueueNotification(registration->m_cookie, notificationId, data);
}

void CUIManager::QueueNotification(DWORD cookie, LONG id, const std::wstring& data) {
    auto notification = std::make_unique<_Notification>(cookie, data, id);
    if (const auto held = HeldFor(this); held != t_held.end()) {
        held->notifications.push_back(std::move(notification));
        return;
    }
    m_queue.PushBack(notification);
}

void CUIManager::HoldNotifications() {
    if (const auto held = HeldFor(this); held != t_held.end())
        ++held->depth;
    else
        t_held.push_back({this, 1, {}});
}

void CUIManager::ReleaseNotifications() noexcept {
    try {
        const auto held = HeldFor(this);
        if (held == t_held.end() || --held->depth > 0)
            return;
        std::vector<std::unique_ptr<_Notification>> notifications = std::move(held->notifications);
        t_held.erase(held);
        CAutoLock lock(m_lock);
        if (m_closing)
            return;
        std::vector<std::unique_ptr<_Notification>> registered;
        for (std::unique_ptr<_Notification>& notification : notifications)
            if (FindByCookie(notification->m_cookie))
                registered.push_back(std::move(notification));
        m_queue.PushBackAll(registered);
    }
    DTM_CATCH_AND_LOG(L"")
}

void CUIManager::ExecuteNotification(_Notification* notification) {
    try {
        const DWORD cookie = notification->m_cookie;
        UINotificationBatch batch;
        batch.emplace_back(notification->m_id, std::move(notification->m_data));
        for (auto& next : m_queue.TakeWhile(
                 [cookie](const _Notification& queued) { return queued.m_cookie == cookie; }, kBatchMost - 1))
            batch.emplace_back(next->m_id, std::move(next->m_data));
        if (CComPtr<IUpdateUIBatch> deliverer = Deliverer(cookie))
            deliverer->UpdateUIBatch(&batch);
    }
    DTM_CATCH_AND_LOG(L"")
}

_RegisteredUserControl* CUIManager::FindByCookie(DWORD cookie) {
    for (const auto& registration : m_controls)
        if (registration->m_cookie == cookie)
            return registration.get();
    return nullptr;
}

CComPtr<IUpdateUIBatch> CUIManager::Deliverer(DWORD cookie) {
    if (cookie == 0)
        return nullptr;
    DWORD delivererCookie = 0;
    {
        CAutoLock lock(m_lock);
        _RegisteredUserControl* registration = FindByCookie(cookie);
        if (!registration || registration->m_deliverer)
            return registration ? registration->m_deliverer : nullptr;
        delivererCookie = registration->m_delivererCookie;
    }
    if (delivererCookie == 0)
        return nullptr;
    // Fetched outside the lock: a fetch may call into the control's apartment.
    CComPtr<IUpdateUIBatch> fetched = GetGIT().FindInterface<IUpdateUIBatch>(delivererCookie);
    CAutoLock lock(m_lock);
    _RegisteredUserControl* registration = FindByCookie(cookie);
    // Gone meanwhile: the batch is in flight and completes, as with the registration's own.
    if (!registration)
        return fetched;
    if (!registration->m_deliverer)
        registration->m_deliverer = fetched;
    return registration->m_deliverer;
}

void CUIManager::RemoveNotifications(DWORD cookie) {
    CAutoLock lock(m_lock);
    if (!m_queue.IsRunning())
        return; // stopped: the list was drained
    m_queue.Pause(true);
    PredicateRemoveNotification predicate(m_controls.empty() ? 0 : cookie);
    m_queue.RemoveIf(predicate);
    m_queue.Resume();
}

void CUIManager::DestroyControl(std::unique_ptr<_RegisteredUserControl> registration) {
    try {
        const std::wstring invokeId = registration->m_invokeId;
        registration->m_deliverer.Release();
        if (registration->m_delivererCookie != 0)
            GetGIT().RevokeInterface(std::exchange(registration->m_delivererCookie, 0));
        if (registration->m_cookie != 0) {
            GetGIT().RevokeInterface(registration->m_cookie);
            registration->m_cookie = 0;
        }
        registration.reset();
        {
            CAutoLock lock(m_lock);
            --m_openControls;
        }
        if (m_pNotification)
            m_pNotification->SingalApplicationClosed(invokeId);
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, L"", DTM_LOCATION(L"CUIManager::DestroyControl"),
                        L"ActiveX is released", L"");
    }
    DTM_CATCH_AND_LOG(L"")
}

void CUIManager::CloseAll() {
    if (!HasOpenControls()) {
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, L"", DTM_LOCATION(L"CUIManager::CloseAll"),
                        L"No ActiveX control is left open!", L"");
        return;
    }
    std::vector<std::wstring> invokeIds;
    {
        CAutoLock lock(m_lock);
        for (const auto& registration : m_controls)
            invokeIds.push_back(registration->m_invokeId);
    }
    if (m_pContainerServices) {
        for (const std::wstring& invokeId : invokeIds)
            m_pContainerServices->CloseActiveXRequest(invokeId, false);
    }
    const DWORD start = GetTickCount();
    while (HasOpenControls() && GetTickCount() - start <= kCloseWaitMs) {
        Threading::PumpMessages();
        Sleep(10);
    }
}

void CUIManager::Shutdown() {
    {
        CAutoLock lock(m_lock);
        if (m_closing)
            return;
        m_closing = true;
        RemoveNotifications(0);
    }
    CloseAll();
    WaitForCloseRequests();
    // Pumping, not a plain wait: a delivery may be in flight into this very thread.
    m_queue.Stop(true);
}

void CUIManager::WaitForCloseRequests() {
    std::vector<win32::CHandle> threads;
    {
        CAutoLock lock(m_lock);
        threads.swap(m_closeRequests);
    }
    for (win32::CHandle& thread : threads) {
        HANDLE handle = thread.get();
        Threading::WaitWithMessageLoop(1, &handle, FALSE, INFINITE);
        thread.reset();
    }
}

bool CUIManager::PostCloseRequest(const std::wstring& invokeId) {
    if (!m_pContainerServices)
        return false;
    HANDLE thread = nullptr;
    if (!CInvokeDecoupler().Invoke(
            std::make_unique<_CloseActiveXRequestFunctionObject>(invokeId, m_pContainerServices), &thread))
        return false;
    CAutoLock lock(m_lock);
    // Ended ones go now, so that a long-lived DTM keeps no pile of handles.
    std::erase_if(m_closeRequests, [](const win32::CHandle& done) {
        return WaitForSingleObject(done.get(), 0) == WAIT_OBJECT_0;
    });
    m_closeRequests.emplace_back(thread);
    return true;
}

bool CUIManager::CreateFunctionCall(IFunction* function) {
    try {
        if (!function)
            return false;
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(kFunctionCallTemplate, false, GetNullNamespaceManager());
        CXMLUtilities::SetNodeValue(document, L"//@func:functionId", std::to_wstring(function->GetId()));
        CComBSTR xml;
        if (FAILED(document->get_xml(&xml)))
            _com_issue_error(E_FAIL);
        if (m_pContainerServices)
            return m_pContainerServices->OpenActiveXRequest(xml.str());
    }
    DTM_CATCH_AND_LOG(L"")
    return false;
}

std::unique_ptr<CDTMInformationDocument> CreateDTMInformationDocument() {
    return std::make_unique<CDTMInformationDocumentImpl>();
}
