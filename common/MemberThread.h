// StartMemberThread: a thread that runs one member function of an object.
#pragma once

#include "platform/win32/Thread.h"

#include <memory>

namespace member_thread_detail {
template <class T> struct CStart {
    T* object;
    DWORD (T::*member)();
};

template <class T> DWORD Run(LPVOID parameter) {
    CStart<T> start = *static_cast<CStart<T>*>(parameter);
    delete static_cast<CStart<T>*>(parameter);
    return (start.object->*start.member)();
}
} // namespace member_thread_detail

// Starts a thread (default stack, running at once) whose exit code is the member's result. The
// handle is the caller's to wait on and close; null when no thread could be started.
template <class T> HANDLE StartMemberThread(T* object, DWORD (T::*member)(), DWORD* threadId) {
    auto start =
        std::make_unique<member_thread_detail::CStart<T>>(member_thread_detail::CStart<T>{object, member});
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &member_thread_detail::Run<T>, start.get(), 0, &id);
    if (thread)
        start.release(); // the new thread frees it
    if (threadId)
        *threadId = thread ? id : 0;
    return thread;
}
