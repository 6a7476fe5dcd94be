// CKeptInterface: an interface of the frame (the parent's communication, the container) as the
// DTM holds it between its setting and its release, with the proxy each calling thread got kept
// until then.
#pragma once

#include "common/AutoLock.h"
#include "common/GIT.h"
#include "common/Lock.h"
#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/win32/Thread.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

// The interface is registered in the process's interface table, so that each thread gets it as its
// apartment must see it. Fetching it from there costs a call into the registering apartment; a
// thread's first fetch is kept, so its further requests cost none. Set (also to null) drops every
// kept proxy before the registration is revoked: nothing reaches the old interface through them
// afterwards. Going leaves the registration as it is, as a DTM never released does. Any thread.
template <class Interface> class CKeptInterface {
public:
    CKeptInterface() = default;
    CKeptInterface(const CKeptInterface&) = delete;
    CKeptInterface& operator=(const CKeptInterface&) = delete;
    ~CKeptInterface() { TakeKept(); }

    // Null drops the interface.
    void Set(Interface* itf) {
        DWORD old = 0;
        Kept dropped;
        {
            CAutoLock lock(m_lock);
            old = m_cookie.exchange(0);
            dropped.swap(m_kept);
        }
        // Released before the registration goes, and outside the lock: a proxy's release may reach
        // the registering apartment.
        dropped.clear();
        if (old)
            GetGIT().RevokeInterface(old);
        if (itf)
            m_cookie = GetGIT().RegisterInterface(itf);
    }

    // Null when there is none or the calling thread cannot reach it.
    CComPtr<Interface> Get() {
        const DWORD thread = GetCurrentThreadId();
        DWORD cookie = 0;
        {
            CAutoLock lock(m_lock);
            cookie = m_cookie;
            if (!cookie)
                return nullptr;
            const auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                                           [thread](const auto& entry) { return entry.first == thread; });
            if (kept != m_kept.end())
                return kept->second;
        }
        // Fetched outside the lock: the fetch runs in the registering apartment, which may be
        // setting the interface meanwhile.
        CComPtr<Interface> fetched = GetGIT().FindInterface<Interface>(cookie);
        if (!fetched)
            return nullptr;
        CAutoLock lock(m_lock);
        // Kept only while the registration it came from is current; a later Set drops it.
        if (m_cookie == cookie)
            m_kept.emplace_back(thread, fetched);
        return fetched;
    }

private:
    using Kept = std::vector<std::pair<DWORD, CComPtr<Interface>>>;
    // The kept proxies, for the caller to release outside the lock.
    Kept TakeKept() {
        CAutoLock lock(m_lock);
        return std::exchange(m_kept, Kept());
    }

    std::atomic<DWORD> m_cookie{0};
    CLock m_lock;
    Kept m_kept DTM_GUARDED_BY(m_lock); // by thread id, all for m_cookie
};

using CKeptCommunication = CKeptInterface<IFdtCommunication>;
