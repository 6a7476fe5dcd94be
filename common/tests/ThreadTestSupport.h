// Helpers of the threading tests: events to wait on and a window that records what it is handed.
#pragma once

#include "common/AutoLock.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Window.h"

#include <mutex>
#include <thread>
#include <vector>

// Generous: waits only ever end early, when the awaited thing happens.
constexpr DWORD kTestTimeoutMs = 20000;

// Another thread's view of the lock: could it take the lock right now?
inline bool FreeForOtherThread(CLock* lock) {
    bool taken = false;
    std::thread other([&] {
        if (lock->TryAcquire()) {
            taken = true;
            lock->Release();
        }
    });
    other.join();
    return taken;
}

// A manual-reset event owned by the test.
class CTestEvent {
public:
    CTestEvent() : m_handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~CTestEvent() { CloseHandle(m_handle); }
    CTestEvent(const CTestEvent&) = delete;
    CTestEvent& operator=(const CTestEvent&) = delete;

    void Set() { SetEvent(m_handle); }
    void Reset() { ResetEvent(m_handle); }
    bool Wait(DWORD ms = kTestTimeoutMs) { return WaitForSingleObject(m_handle, ms) == WAIT_OBJECT_0; }
    bool IsSet() { return Wait(0); }
    HANDLE get() const { return m_handle; }
    const HANDLE* ptr() const { return &m_handle; }

private:
    HANDLE m_handle;
};

// A window on the creating thread whose procedure records every message it receives (after the
// creation messages) and hands the rest to DefWindowProc.
class CRecordingWindow {
public:
    CRecordingWindow() {
        static const ATOM atom = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &Procedure;
            wc.lpszClassName = L"CommonTestsRecordingWindow";
            return RegisterClassExW(&wc);
        }();
        (void)atom;
        m_hwnd = CreateWindowExW(0, L"CommonTestsRecordingWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CRecordingWindow() { DestroyWindow(m_hwnd); }
    CRecordingWindow(const CRecordingWindow&) = delete;
    CRecordingWindow& operator=(const CRecordingWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    std::vector<UINT> Messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // Set when the window receives this message.
    void SignalOn(UINT message, CTestEvent* event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalMessage = message;
        m_signal = event;
    }

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CRecordingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message != WM_DESTROY && message != WM_NCDESTROY) {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_messages.push_back(message);
            if (self->m_signal && message == self->m_signalMessage)
                self->m_signal->Set();
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
    std::mutex m_mutex;
    std::vector<UINT> m_messages;
    UINT m_signalMessage = 0;
    CTestEvent* m_signal = nullptr;
};
