// CLock: the one lock type of the system's own code, over the platform critical section.
#pragma once

#include "platform/win32/Sync.h"

// Clang checks these with -Wthread-safety; other compilers see nothing.
#if defined(__clang__)
#define DTM_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define DTM_THREAD_ANNOTATION(x)
#endif
#define DTM_CAPABILITY(name) DTM_THREAD_ANNOTATION(capability(name))
#define DTM_SCOPED_CAPABILITY DTM_THREAD_ANNOTATION(scoped_lockable)
#define DTM_GUARDED_BY(lock) DTM_THREAD_ANNOTATION(guarded_by(lock))
#define DTM_PT_GUARDED_BY(lock) DTM_THREAD_ANNOTATION(pt_guarded_by(lock))
#define DTM_ACQUIRE(...) DTM_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define DTM_RELEASE(...) DTM_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define DTM_REQUIRES(...) DTM_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define DTM_NO_THREAD_SAFETY_ANALYSIS DTM_THREAD_ANNOTATION(no_thread_safety_analysis)

// Re-entrant for the thread that holds it, as critical sections are. Held through CAutoLock, never
// by a manual Acquire/Release pair. Any thread.
class DTM_CAPABILITY("lock") CLock {
public:
    CLock() { InitializeCriticalSection(&m_section); }
    ~CLock() { DeleteCriticalSection(&m_section); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    void Acquire() DTM_ACQUIRE() { EnterCriticalSection(&m_section); }
    void Release() DTM_RELEASE() { LeaveCriticalSection(&m_section); }
    // Without waiting; true when this thread now holds the lock (once more). For probes in tests.
    bool TryAcquire() DTM_THREAD_ANNOTATION(try_acquire_capability(true)) {
        return TryEnterCriticalSection(&m_section) != FALSE;
    }

private:
    CRITICAL_SECTION m_section;
};
