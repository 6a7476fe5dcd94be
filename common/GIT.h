// CGIT: the process's global interface table, through which interface pointers cross threads.
#pragma once

#include "common/Lock.h"
#include "platform/com/ComPtr.h"
#include "platform/com/GlobalInterfaceTable.h"

#include <atomic>

// Any thread may use it; the table itself is free-threaded, so only its (re-)creation is guarded.
// An interface registered by a single-threaded apartment comes back to other apartments as a proxy
// whose calls run on the registering thread.
class CGIT {
public:
    // How the table is obtained; the default creates the standard table by its class id.
    using TableFactory = HRESULT (*)(IGlobalInterfaceTable** table);

    CGIT();
    // For tests that need a table that is missing or misbehaves.
    explicit CGIT(TableFactory factory);
    CGIT(const CGIT&) = delete;
    CGIT& operator=(const CGIT&) = delete;
    virtual ~CGIT();

    // The process-wide instance, alive from first use until the library is unloaded.
    static CGIT& GetInstance();

    // The table keeps its own reference until the cookie is revoked. Throws CBaseException 548 when
    // the table refuses the registration and _com_error E_POINTER when there is no table.
    DWORD RegisterInterface(IUnknown* unknown, REFIID riid);
    template <class T> DWORD RegisterInterface(T* object) {
        return RegisterInterface(static_cast<IUnknown*>(object), __uuidof(T));
    }

    // The riid interface for the calling thread with one reference for the caller, typed as its
    // IUnknown base; null for cookie 0, an unknown cookie or an interface that cannot cross. Throws
    // _com_error E_POINTER only when there is no table.
    IUnknown* GetInterface(DWORD cookie, REFIID riid);
    template <class T> CComPtr<T> GetInterface(DWORD cookie) {
        CComPtr<T> result;
        result.Attach(static_cast<T*>(GetInterface(cookie, __uuidof(T))));
        return result;
    }

    // As GetInterface, but null also when there is no table: for callers that treat a missing
    // interface and a missing table alike.
    IUnknown* FindInterface(DWORD cookie, REFIID riid) noexcept;
    template <class T> CComPtr<T> FindInterface(DWORD cookie) noexcept {
        CComPtr<T> result;
        result.Attach(static_cast<T*>(FindInterface(cookie, __uuidof(T))));
        return result;
    }

    // Cookie 0, a missing table and a refused revocation are ignored.
    void RevokeInterface(DWORD cookie);

private:
    // The table, created now when it is still missing; null when that fails again.
    IGlobalInterfaceTable* Table();

    TableFactory m_factory;
    std::atomic<IGlobalInterfaceTable*> m_pGIT{nullptr};
    CLock m_createLock; // two threads that find the table missing create it once
};

// The process-wide instance (CGIT::GetInstance).
CGIT& GetGIT();
