// COM apartments: CoInitialize(Ex)/CoUninitialize, OleInitialize/OleUninitialize and the query of
// the calling thread's apartment.
//
// A thread that calls CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) (or CoInitialize, or
// OleInitialize) gets a single-threaded apartment of its own: a CApartment with a hidden
// message-only window through which other apartments' calls reach the thread. Those calls run only
// while the thread handles its messages (a message loop, a MsgWaitForMultipleObjects pump, or the
// pump of its own outgoing call). COINIT_MULTITHREADED joins the one multithreaded apartment, which
// needs no queue: its objects are called directly from any thread.
//
// Initialisation is counted per thread; the apartment ends with the last CoUninitialize. Ending it
// fails the calls still queued to it with RPC_E_DISCONNECTED and releases, on its own thread, every
// reference it holds for other apartments (global interface table entries, proxies). A thread that
// ends without CoUninitialize also disconnects its apartment; the references it held are then
// released by whichever thread drops them last, since the owner thread is gone.
#pragma once

#include "platform/base/HResult.h"
#include "platform/base/Types.h"
#include "platform/com/Unknown.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

enum APTTYPE { APTTYPE_CURRENT = -1, APTTYPE_STA = 0, APTTYPE_MTA = 1, APTTYPE_NA = 2, APTTYPE_MAINSTA = 3 };
enum APTTYPEQUALIFIER { APTTYPEQUALIFIER_NONE = 0, APTTYPEQUALIFIER_IMPLICIT_MTA = 1 };

// pvReserved must be null (E_INVALIDARG otherwise). S_OK for the first call of the thread,
// S_FALSE (counted: needs its CoUninitialize) when already initialised in the same mode,
// RPC_E_CHANGED_MODE (not counted) when initialised in the other mode.
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
HRESULT CoInitialize(LPVOID pvReserved);
// Without a matching initialisation it does nothing.
void CoUninitialize();
// The single-threaded form; same results as CoInitializeEx(COINIT_APARTMENTTHREADED).
HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();
// A value unique to the calling thread within the process.
DWORD CoGetCurrentProcess();
// APTTYPE_STA or APTTYPE_MTA; CO_E_NOTINITIALIZED for a thread without an apartment. The main STA
// is not told apart from other STAs.
HRESULT CoGetApartmentType(APTTYPE* pAptType, APTTYPEQUALIFIER* pAptQualifier);

namespace com {

enum class ApartmentKind { None, SingleThreaded, MultiThreaded };

struct ApartmentInfo {
    ApartmentKind kind = ApartmentKind::None;
    DWORD threadId = 0; // the STA's thread; 0 for the MTA and for none
};

// The calling thread's apartment.
ApartmentInfo CurrentApartment();

// One single-threaded apartment: its thread, its hidden window, the calls queued to it and the
// references it holds on behalf of other apartments ("exports"). Created and ended on its own
// thread; Invoke, ReleaseExports and the queries may be used from any thread.
class CApartment {
public:
    CApartment(const CApartment&) = delete;
    CApartment& operator=(const CApartment&) = delete;
    ~CApartment();

    DWORD ThreadId() const { return m_threadId; }
    bool IsCurrentThread() const;
    bool IsAlive() const;

    // Runs call on the apartment's thread and returns its result, with the error info the callee
    // left in its thread slot moved to the caller's slot. From the apartment's own thread the call
    // runs directly. The caller waits; a caller that is itself an STA keeps dispatching its own
    // messages (and so the calls made into its apartment) meanwhile, and re-posts a WM_QUIT it
    // meets once the call is done. An apartment that has ended gives RPC_E_DISCONNECTED without
    // running call; an exception out of call gives RPC_E_SERVERFAULT.
    HRESULT Invoke(const std::function<HRESULT()>& call);

    // Takes over one reference to object, held until released through ReleaseExports or until
    // the apartment ends; returns its nonzero id.
    ULONGLONG AddExport(IUnknown* object);
    // The exported object, or null when it was released; use it on the apartment's thread only.
    IUnknown* FindExport(ULONGLONG id) const;
    // Releases exported references: at once on the apartment's thread, later (when that thread
    // next handles its messages) from other threads, at once on the calling thread when the
    // apartment's thread is gone. Ids already released are ignored.
    void ReleaseExports(std::vector<ULONGLONG> ids);

    // The calling thread's single-threaded apartment, or null.
    static std::shared_ptr<CApartment> Current();

private:
    struct CCall;
    friend struct CApartmentAccess;

    CApartment();
    bool CreateWindowForThread();
    void DispatchIncoming();
    void Shutdown();
    void ThreadEnded();
    void ReleaseNow(const std::vector<ULONGLONG>& ids);
    bool Enqueue(const std::shared_ptr<CCall>& call);
    bool Unqueue(const std::shared_ptr<CCall>& call);

    const DWORD m_threadId;
    HWND m_window = nullptr;
    mutable std::mutex m_lock; // guards everything below
    bool m_alive = true;
    std::deque<std::shared_ptr<CCall>> m_pending;
    std::unordered_map<ULONGLONG, IUnknown*> m_exports;
    ULONGLONG m_nextExport = 0;
};

} // namespace com
