// A thread with a single-threaded apartment of its own, for tests: runs work on it and serves the
// calls other apartments make into it.
#pragma once

#include "platform/com/Apartment.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CApartmentThread {
public:
    static constexpr DWORD kTimeoutMs = 20000;

    CApartmentThread() : m_ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        m_thread = std::thread([this] { Main(); });
        WaitForSingleObject(m_ready, kTimeoutMs);
    }
    virtual ~CApartmentThread() {
        Stop();
        CloseHandle(m_ready);
    }
    CApartmentThread(const CApartmentThread&) = delete;
    CApartmentThread& operator=(const CApartmentThread&) = delete;

    DWORD ThreadId() const { return m_threadId; }

    bool IsRunning() const { return m_thread.joinable(); }

    // Runs work on the thread and waits for it; false when it did not finish in time or the thread
    // has stopped (the work does not run then).
    bool Run(std::function<void()> work) {
        if (!IsRunning())
            return false;
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Post([&work, done] {
            work();
            SetEvent(done);
        });
        const bool finished = WaitForSingleObject(done, kTimeoutMs) == WAIT_OBJECT_0;
        CloseHandle(done);
        return finished;
    }
    // Queues work; it runs when the thread next handles its messages (also inside a nested pump).
    void Post(std::function<void()> work) {
        {
            std::lock_guard guard(m_lock);
            m_work.push_back(std::move(work));
        }
        PostMessageW(m_window, kWorkMessage, 0, 0);
    }
    // Ends the loop and the apartment.
    void Stop() {
        if (!m_thread.joinable())
            return;
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }

protected:
    // On the thread, inside its apartment, before and after the loop.
    virtual void OnStart() {}
    virtual void OnStop() {}

private:
    static constexpr UINT kWorkMessage = WM_APP + 7;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != kWorkMessage)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        auto* self = reinterpret_cast<CApartmentThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        std::function<void()> work;
        {
            std::lock_guard guard(self->m_lock);
            if (self->m_work.empty())
                return 0;
            work = std::move(self->m_work.front());
            self->m_work.pop_front();
        }
        work();
        return 0;
    }

    void Main() {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &CApartmentThread::WindowProc;
            wc.lpszClassName = L"TestApartmentThreadWork";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        m_threadId = GetCurrentThreadId();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_window = CreateWindowExW(0, L"TestApartmentThreadWork", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   nullptr, nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        OnStart();
        SetEvent(m_ready);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        OnStop();
        DestroyWindow(m_window);
        CoUninitialize();
    }

    HANDLE m_ready;
    std::thread m_thread;
    DWORD m_threadId = 0;
    HWND m_window = nullptr;
    std::mutex m_lock;
    std::deque<std::function<void()>> m_work;
};
