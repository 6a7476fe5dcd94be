// Threads: creation, identity, exit codes, the thread-exit hook, sleeping.
//
// A thread created here has its id before it starts, and counts for the module that holds its start
// routine until the routine has returned into this library (ThreadsRunningIn). When its function returns the
// thread ends in this order: the exit hooks run (last registered first), its windows and message queue go
// away (posting to them fails from then on), mutexes it still owns are abandoned, and only then is its handle
// signalled. Threads started some other way (std::thread, the main thread) get an id on first use and the
// same clean-up when they end.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

#include <cstdint>
#include <functional>

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpThreadParameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_IDLE = -15;

// The handle is waitable (signalled when the thread has ended) and must be closed by the caller.
// A zero stack size gives 1 MiB. CREATE_SUSPENDED holds the thread until ResumeThread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// The C runtime's form; returns the handle as an integer (0 on failure).
std::uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned(__stdcall* start_address)(void*),
                              void* arglist, unsigned initflag, unsigned* thrdaddr);
// The previous suspend count (1 for a suspended thread), or (DWORD)-1 on a bad handle.
DWORD ResumeThread(HANDLE hThread);
// STILL_ACTIVE while the thread runs, then its function's result.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD GetThreadId(HANDLE Thread);
// Nonzero, stable for the thread's life, never reused within the process.
DWORD GetCurrentThreadId();
// The pseudo handle (HANDLE)-2, meaning "the calling thread" to the functions that take one.
HANDLE GetCurrentThread();
// Priorities are remembered, not applied.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);

void Sleep(DWORD dwMilliseconds);
DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);
BOOL SwitchToThread();

namespace win32 {
// Runs hook on the calling thread when it ends, before its message queue and windows go away and
// before its handle is signalled. Hooks run last registered first; a hook may register no others.
void AtThreadExit(std::function<void()> hook);
// True when the thread with this id has started and not yet ended.
bool IsThreadAlive(DWORD threadId);
// The threads of CreateThread and _beginthreadex whose start routine lies in the module (a handle of
// Module.h) and has not returned yet, counted from before the creation returns. A module that is
// unloaded only at 0 is never unmapped under one of its own threads, whatever the routine's last
// instructions are; a suspended thread counts.
LONG ThreadsRunningIn(HMODULE module);
} // namespace win32
