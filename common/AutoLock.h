// CAutoLock: holds a critical section for the rest of a scope.
#pragma once

#include "platform/win32/Sync.h"

// Enters the section on construction and leaves it at scope end, or earlier through Unlock.
// Critical sections are re-entrant, so a thread that already holds the section may guard it again.
// Used on any thread; one guard object belongs to the thread that created it.
class CAutoLock {
public:
    explicit CAutoLock(CRITICAL_SECTION& section) : m_pSection(&section) { Lock(); }
    // A null section guards nothing.
    explicit CAutoLock(CRITICAL_SECTION* section) : m_pSection(section) { Lock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    virtual ~CAutoLock() { Unlock(); }

    // Leaves the section if this guard still holds it; later calls and the destructor do nothing.
    void Unlock() {
        if (m_pSection) {
            LeaveCriticalSection(m_pSection);
            m_pSection = nullptr;
        }
    }

private:
    void Lock() {
        if (m_pSection)
            EnterCriticalSection(m_pSection);
    }

    CRITICAL_SECTION* m_pSection;
};
