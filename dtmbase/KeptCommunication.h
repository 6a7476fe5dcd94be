// CKeptCommunication: the parent's communication interface as the DTM holds it between
// SetCommunication and its release, with the proxy each calling thread got kept until then.
#pragma once

#include "common/Lock.h"
#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtCommunication.h"

#include <atomic>
#include <utility>
#include <vector>

// The interface is registered in the process's interface table, so that each thread gets it as its
// apartment must see it. Fetching it from there costs a call into the registering apartment; a
// thread's first fetch is kept, so its further requests cost none. Set (also to null) drops every
// kept proxy before the registration is revoked: nothing reaches the old parent through them
// afterwards. Going leaves the registration as it is, as a DTM never released does. Any thread.
class CKeptCommunication {
public:
    CKeptCommunication() = default;
    CKeptCommunication(const CKeptCommunication&) = delete;
    CKeptCommunication& operator=(const CKeptCommunication&) = delete;
    ~CKeptCommunication();

    // Null drops the communication.
    void Set(IFdtCommunication* communication);
    // Null when there is none or the calling thread cannot reach it.
    CComPtr<IFdtCommunication> Get();

private:
    using Kept = std::vector<std::pair<DWORD, CComPtr<IFdtCommunication>>>;
    // The kept proxies, for the caller to release outside the lock.
    Kept TakeKept();

    std::atomic<DWORD> m_cookie{0};
    CLock m_lock;
    Kept m_kept DTM_GUARDED_BY(m_lock); // by thread id, all for m_cookie
};
