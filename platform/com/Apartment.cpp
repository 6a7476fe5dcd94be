#include "platform/com/Apartment.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace com {

// One call queued to an apartment. A record without call releases exports instead.
struct CApartment::CCall {
    const std::function<HRESULT()>* call = nullptr;
    std::vector<ULONGLONG> releases;
    HANDLE done = nullptr; // manual-reset, the caller's; set once the result is in
    HRESULT result = S_OK;
    CComPtr<IErrorInfo> errorInfo;

    void Complete(HRESULT hr) {
        result = hr;
        if (done)
            SetEvent(done);
    }
};

struct CApartmentAccess {
    static std::shared_ptr<CApartment> Create() { return std::shared_ptr<CApartment>(new CApartment); }
    static bool CreateWindowFor(CApartment& a) { return a.CreateWindowForThread(); }
    static void Dispatch(CApartment& a) { a.DispatchIncoming(); }
    static void Shutdown(CApartment& a) { a.Shutdown(); }
    static void ThreadEnded(CApartment& a) { a.ThreadEnded(); }
    static HWND Window(const CApartment& a) { return a.m_window; }
};

namespace {

// A private message of the apartment window's class: "a call is queued".
constexpr UINT kCallMessage = WM_USER + 0x100;
constexpr const wchar_t* kWindowClass = L"DtmApartmentWindow";

// The calling thread's COM state.
struct CThreadState {
    int initCount = 0;
    ApartmentKind kind = ApartmentKind::None;
    std::shared_ptr<CApartment> sta;

    CThreadState() = default;
    CThreadState(const CThreadState&) = delete;
    CThreadState& operator=(const CThreadState&) = delete;
    // The thread ends inside its apartment: nothing can reach it any more. Other thread-local
    // state may already be gone, so only the queue is failed here.
    ~CThreadState() {
        if (sta)
            CApartmentAccess::ThreadEnded(*sta);
    }
};

thread_local CThreadState t_state;

LRESULT CALLBACK ApartmentWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kCallMessage) {
        // Hold the apartment: the call may end it (CoUninitialize from inside a call).
        std::shared_ptr<CApartment> sta = t_state.sta;
        if (sta && CApartmentAccess::Window(*sta) == hwnd)
            CApartmentAccess::Dispatch(*sta);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool RegisterWindowClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &ApartmentWindowProc;
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

// The completion events of a thread's outgoing calls, kept for its next ones: a call waits until
// its event is set, so the event is the caller's again once the wait returns.
class CCompletionEvents {
public:
    CCompletionEvents() = default;
    CCompletionEvents(const CCompletionEvents&) = delete;
    CCompletionEvents& operator=(const CCompletionEvents&) = delete;
    ~CCompletionEvents() {
        for (HANDLE event : m_free)
            CloseHandle(event);
    }

    // Unset; null when none can be made.
    HANDLE Take() {
        if (m_free.empty())
            return CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE event = m_free.back();
        m_free.pop_back();
        ResetEvent(event);
        return event;
    }
    void Give(HANDLE event) {
        // Calls nest only as deep as a thread dispatches inside its own waits.
        constexpr std::size_t kKept = 8;
        if (m_free.size() < kKept)
            m_free.push_back(event);
        else
            CloseHandle(event);
    }

private:
    std::vector<HANDLE> m_free;
};

thread_local CCompletionEvents t_completionEvents;

// Waits for a call's completion; an STA keeps dispatching its messages meanwhile.
void WaitForCompletion(HANDLE done) {
    if (t_state.kind != ApartmentKind::SingleThreaded) {
        WaitForSingleObject(done, INFINITE);
        return;
    }
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0)
            break;
        if (r != WAIT_OBJECT_0 + 1) {
            WaitForSingleObject(done, INFINITE);
            break;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The thread's own loop must still see it, after the call.
                quit = true;
                quitCode = msg.wParam;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
}

HRESULT RunGuarded(const std::function<HRESULT()>& call) {
    try {
        return call();
    } catch (...) {
        return RPC_E_SERVERFAULT;
    }
}

void ReleaseAll(const std::vector<IUnknown*>& objects) {
    for (IUnknown* p : objects)
        p->Release();
}

std::atomic<DWORD> g_lastProcessToken{0};

} // namespace

CApartment::CApartment() : m_threadId(GetCurrentThreadId()) {}

CApartment::~CApartment() {
    // Only reached with exports left when the owner thread ended inside the apartment.
    std::vector<IUnknown*> left;
    for (auto& [id, p] : m_exports)
        left.push_back(p);
    m_exports.clear();
    ReleaseAll(left);
}

bool CApartment::IsCurrentThread() const {
    return GetCurrentThreadId() == m_threadId;
}

bool CApartment::IsAlive() const {
    std::lock_guard guard(m_lock);
    return m_alive;
}

std::shared_ptr<CApartment> CApartment::Current() {
    return t_state.sta;
}

bool CApartment::CreateWindowForThread() {
    if (!RegisterWindowClassOnce())
        return false;
    m_window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return m_window != nullptr;
}

bool CApartment::Enqueue(const std::shared_ptr<CCall>& call) {
    {
        std::lock_guard guard(m_lock);
        if (!m_alive)
            return false;
        m_pending.push_back(call);
    }
    if (PostMessageW(m_window, kCallMessage, 0, 0))
        return true;
    // The thread is going away without having failed its queue yet.
    return !Unqueue(call);
}

bool CApartment::Unqueue(const std::shared_ptr<CCall>& call) {
    std::lock_guard guard(m_lock);
    auto it = std::find(m_pending.begin(), m_pending.end(), call);
    if (it == m_pending.end())
        return false;
    m_pending.erase(it);
    return true;
}

HRESULT CApartment::Invoke(const std::function<HRESULT()>& call) {
    if (IsCurrentThread())
        return IsAlive() ? RunGuarded(call) : RPC_E_DISCONNECTED;
    auto record = std::make_shared<CCall>();
    record->call = &call;
    const HANDLE done = t_completionEvents.Take();
    if (!done)
        return E_OUTOFMEMORY;
    record->done = done;
    if (!Enqueue(record)) {
        t_completionEvents.Give(done);
        return RPC_E_DISCONNECTED;
    }
    WaitForCompletion(done);
    t_completionEvents.Give(done);
    SetErrorInfo(0, record->errorInfo);
    return record->result;
}

void CApartment::DispatchIncoming() {
    std::shared_ptr<CCall> record;
    {
        std::lock_guard guard(m_lock);
        if (!m_alive || m_pending.empty())
            return;
        record = std::move(m_pending.front());
        m_pending.pop_front();
    }
    if (!record->call) {
        ReleaseNow(record->releases);
        return;
    }
    // The thread may itself be inside a call that has error info pending: keep it aside.
    CComPtr<IErrorInfo> own;
    GetErrorInfo(0, &own);
    HRESULT hr = RunGuarded(*record->call);
    GetErrorInfo(0, &record->errorInfo);
    SetErrorInfo(0, own);
    record->Complete(hr);
}

ULONGLONG CApartment::AddExport(IUnknown* object) {
    std::lock_guard guard(m_lock);
    ULONGLONG id = ++m_nextExport;
    m_exports.emplace(id, object);
    return id;
}

IUnknown* CApartment::FindExport(ULONGLONG id) const {
    std::lock_guard guard(m_lock);
    auto it = m_exports.find(id);
    return it == m_exports.end() ? nullptr : it->second;
}

void CApartment::ReleaseNow(const std::vector<ULONGLONG>& ids) {
    std::vector<IUnknown*> objects;
    {
        std::lock_guard guard(m_lock);
        for (ULONGLONG id : ids) {
            auto it = m_exports.find(id);
            if (it != m_exports.end()) {
                objects.push_back(it->second);
                m_exports.erase(it);
            }
        }
    }
    ReleaseAll(objects);
}

void CApartment::ReleaseExports(std::vector<ULONGLONG> ids) {
    if (ids.empty())
        return;
    if (!IsCurrentThread() && IsAlive()) {
        auto record = std::make_shared<CCall>();
        record->releases = ids;
        if (Enqueue(record))
            return;
    }
    // On the apartment's thread, or its thread is gone (after a clean end nothing is left).
    ReleaseNow(ids);
}

void CApartment::Shutdown() {
    std::deque<std::shared_ptr<CCall>> pending;
    std::vector<IUnknown*> exports;
    {
        std::lock_guard guard(m_lock);
        m_alive = false;
        pending.swap(m_pending);
        for (auto& [id, p] : m_exports)
            exports.push_back(p);
        m_exports.clear();
    }
    for (auto& record : pending)
        record->Complete(RPC_E_DISCONNECTED);
    // m_window keeps its (now dead) value: other threads may still read it to post.
    if (m_window)
        DestroyWindow(m_window);
    ReleaseAll(exports);
}

void CApartment::ThreadEnded() {
    std::deque<std::shared_ptr<CCall>> pending;
    {
        std::lock_guard guard(m_lock);
        m_alive = false;
        pending.swap(m_pending);
    }
    for (auto& record : pending)
        record->Complete(RPC_E_DISCONNECTED);
}

ApartmentInfo CurrentApartment() {
    ApartmentInfo info;
    info.kind = t_state.kind;
    if (t_state.sta)
        info.threadId = t_state.sta->ThreadId();
    return info;
}

} // namespace com

using com::ApartmentKind;
using com::t_state;

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
    if (pvReserved)
        return E_INVALIDARG;
    const ApartmentKind wanted =
        (dwCoInit & COINIT_APARTMENTTHREADED) ? ApartmentKind::SingleThreaded : ApartmentKind::MultiThreaded;
    if (t_state.kind != ApartmentKind::None) {
        if (t_state.kind != wanted)
            return RPC_E_CHANGED_MODE;
        ++t_state.initCount;
        return S_FALSE;
    }
    if (wanted == ApartmentKind::SingleThreaded) {
        auto sta = com::CApartmentAccess::Create();
        if (!com::CApartmentAccess::CreateWindowFor(*sta))
            return E_OUTOFMEMORY;
        t_state.sta = std::move(sta);
    }
    t_state.kind = wanted;
    t_state.initCount = 1;
    return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {
    if (t_state.kind == ApartmentKind::None || --t_state.initCount > 0)
        return;
    t_state.kind = ApartmentKind::None;
    // Taken out first: what the releases run sees a thread without an apartment.
    if (std::shared_ptr<com::CApartment> sta = std::move(t_state.sta))
        com::CApartmentAccess::Shutdown(*sta);
}

HRESULT OleInitialize(LPVOID pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void OleUninitialize() {
    CoUninitialize();
}

DWORD CoGetCurrentProcess() {
    thread_local DWORD token = 0;
    if (token == 0) {
        do
            token = ++com::g_lastProcessToken;
        while (token == 0);
    }
    return token;
}

HRESULT CoGetApartmentType(APTTYPE* pAptType, APTTYPEQUALIFIER* pAptQualifier) {
    if (!pAptType || !pAptQualifier)
        return E_INVALIDARG;
    *pAptQualifier = APTTYPEQUALIFIER_NONE;
    switch (t_state.kind) {
    case ApartmentKind::SingleThreaded:
        *pAptType = APTTYPE_STA;
        return S_OK;
    case ApartmentKind::MultiThreaded:
        *pAptType = APTTYPE_MTA;
        return S_OK;
    case ApartmentKind::None:
        break;
    }
    *pAptType = APTTYPE_CURRENT;
    return CO_E_NOTINITIALIZED;
}
