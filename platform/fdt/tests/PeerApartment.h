// A single-threaded apartment of its own that owns one peer object, registers it in the global
// interface table and serves calls until it is destroyed.
#pragma once

#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <thread>

template <class Peer, class RegisteredAs> class CPeerApartment {
public:
    static constexpr DWORD kTimeoutMs = 20000;

    CPeerApartment() {
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this] { Main(); });
        EXPECT_EQ(WaitForSingleObject(m_ready, kTimeoutMs), WAIT_OBJECT_0);
    }
    ~CPeerApartment() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_ready);
    }
    CPeerApartment(const CPeerApartment&) = delete;
    CPeerApartment& operator=(const CPeerApartment&) = delete;

    DWORD ThreadId() const { return m_threadId; }
    DWORD Cookie() const { return m_cookie; }
    Peer& GetPeer() { return *m_peer; }

private:
    void Main() {
        m_threadId = GetCurrentThreadId();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            CComPtr<Peer> peer = MakeComObject<Peer>();
            m_peer = peer;
            auto* git = com::GetGlobalInterfaceTable();
            git->RegisterInterfaceInGlobal(static_cast<RegisteredAs*>(peer.p), __uuidof(RegisteredAs),
                                           &m_cookie);
            SetEvent(m_ready);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            git->RevokeInterfaceFromGlobal(m_cookie);
        }
        CoUninitialize();
    }

    HANDLE m_ready = nullptr;
    std::thread m_thread;
    DWORD m_threadId = 0;
    DWORD m_cookie = 0;
    Peer* m_peer = nullptr;
};
