#include "dtmbase/KeptCommunication.h"

#include "common/AutoLock.h"
#include "common/GIT.h"
#include "platform/win32/Thread.h"

#include <algorithm>

CKeptCommunication::~CKeptCommunication() {
    TakeKept();
}

CKeptCommunication::Kept CKeptCommunication::TakeKept() {
    CAutoLock lock(m_lock);
    return std::exchange(m_kept, Kept());
}

void CKeptCommunication::Set(IFdtCommunication* communication) {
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
    if (communication)
        m_cookie = GetGIT().RegisterInterface(communication);
}

CComPtr<IFdtCommunication> CKeptCommunication::Get() {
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
    // Fetched outside the lock: the fetch runs in the registering apartment, which may be setting
    // the communication meanwhile.
    CComPtr<IFdtCommunication> fetched = GetGIT().FindInterface<IFdtCommunication>(cookie);
    if (!fetched)
        return nullptr;
    CAutoLock lock(m_lock);
    // Kept only while the registration it came from is current; a later Set drops it.
    if (m_cookie == cookie)
        m_kept.emplace_back(thread, fetched);
    return fetched;
}
