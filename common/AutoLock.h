// CAutoLock: holds a lock for the rest of a scope.
#pragma once

#include "common/Lock.h"
#include "platform/win32/Sync.h"

// Acquires on construction and releases at scope end, or earlier through Unlock. Locks are
// re-entrant, so a thread that already holds one may guard it again. A raw critical section is
// still accepted for the platform's own callers; the system's code guards a CLock.
// Used on any thread; one guard object belongs to the thread that created it.
class DTM_SCOPED_CAPABILITY CAutoLock {
public:
    explicit CAutoLock(CLock& lock) DTM_ACQUIRE(lock) : m_pLock(&lock) { m_pLock->Acquire(); }
    // A null lock guards nothing.
    explicit CAutoLock(CLock* lock) DTM_ACQUIRE(lock) : m_pLock(lock) {
        if (m_pLock)
            m_pLock->Acquire();
    }
    // Raw sections are outside the lock analysis: code that guards one is checked by nobody.
    explicit CAutoLock(CRITICAL_SECTION& section) : m_pSection(&section) { EnterCriticalSection(m_pSection); }
    explicit CAutoLock(CRITICAL_SECTION* section) : m_pSection(section) {
        if (m_pSection)
            EnterCriticalSection(m_pSection);
    }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    virtual ~CAutoLock() DTM_RELEASE() { Unlock(); }

    // Releases the lock if this guard still holds it; later calls and the destructor do nothing.
    void Unlock() DTM_RELEASE() {
        if (m_pLock) {
            m_pLock->Release();
            m_pLock = nullptr;
        }
        if (m_pSection) {
            LeaveCriticalSection(m_pSection);
            m_pSection = nullptr;
        }
    }

private:
    CLock* m_pLock = nullptr;
    CRITICAL_SECTION* m_pSection = nullptr;
};
