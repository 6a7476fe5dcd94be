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

namespace win32 {

// The sole owner of one handle: closes it on destruction or reset, moves, never copies. Traits give
// the empty values and the close; Traits::Close is only called on a non-empty handle.
template <class Traits> class CUniqueHandle {
public:
    using Type = typename Traits::Type;

    CUniqueHandle() = default;
    explicit CUniqueHandle(Type handle) : m_handle(handle) {}
    CUniqueHandle(CUniqueHandle&& other) noexcept : m_handle(other.release()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    ~CUniqueHandle() { reset(); }

    Type get() const { return m_handle; }
    explicit operator bool() const { return Traits::IsValid(m_handle); }

    // Closes the handle held so far, if any, then holds `handle`.
    void reset(Type handle = Traits::Empty()) {
        Type old = m_handle;
        m_handle = handle;
        if (Traits::IsValid(old) && old != handle)
            Traits::Close(old);
    }
    // Gives up ownership without closing.
    [[nodiscard]] Type release() {
        Type handle = m_handle;
        m_handle = Traits::Empty();
        return handle;
    }

private:
    Type m_handle = Traits::Empty();
};

// Kernel objects: both nullptr (Create* failures) and INVALID_HANDLE_VALUE (CreateFile's) are empty.
struct CKernelHandleTraits {
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Type handle) { CloseHandle(handle); }
};
using CHandle = CUniqueHandle<CKernelHandleTraits>;

} // namespace win32
