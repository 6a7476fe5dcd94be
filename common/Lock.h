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
// by a manual Acquire/Release pair. It is a critical section, so that platform calls and probes
// that take one (TryEnterCriticalSection from another thread) take it too; the analysis follows
// only what goes through CLock and CAutoLock. Any thread.
class DTM_CAPABILITY("lock") CLock : public CRITICAL_SECTION {
public:
    CLock() { InitializeCriticalSection(this); }
    ~CLock() { DeleteCriticalSection(this); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    void Acquire() DTM_ACQUIRE() { EnterCriticalSection(this); }
    void Release() DTM_RELEASE() { LeaveCriticalSection(this); }
    // For probes (tests, diagnostics): true when the lock was free or already held by this thread;
    // a success must be followed by Release.
    bool TryAcquire() DTM_THREAD_ANNOTATION(try_acquire_capability(true)) {
        return TryEnterCriticalSection(this) != FALSE;
    }
};
