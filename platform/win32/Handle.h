// Kernel-object handles: the common close and duplicate operations and the calling conventions.
//
// Every handle value is unique within the process and never reused, so a stale handle fails with
// ERROR_INVALID_HANDLE instead of reaching a newer object.
#pragma once

#include "platform/base/Types.h"

#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef APIENTRY
#define APIENTRY
#endif
#ifndef __stdcall
#define __stdcall
#endif

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPHANDLE = HANDLE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using PDWORD_PTR = DWORD_PTR*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBYTE = BYTE*;
using LPBOOL = BOOL*;
using ATOM = WORD;
using PHANDLE = HANDLE*;

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;

// Events, mutexes, semaphores, threads, files and find handles. An object lives while a handle to
// it is open or while it is in use (a running thread, a waiter): closing a thread's handle does not
// end the thread.
BOOL CloseHandle(HANDLE hObject);
// Within this process only; both process handles must be GetCurrentProcess().
BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);
// The pseudo handle of this process: (HANDLE)-1.
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
