#include "platform/win32/Error.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kLong = 10000;
constexpr UINT WM_TEST = WM_APP + 1;
constexpr UINT WM_PING = WM_APP + 2;

// Records what the window procedure saw, on which thread.
struct CLog {
    std::mutex lock;
    std::vector<std::pair<UINT, DWORD>> seen; // message, thread
    void Add(UINT m) {
        std::lock_guard<std::mutex> g(lock);
        seen.emplace_back(m, GetCurrentThreadId());
    }
    std::vector<std::pair<UINT, DWORD>> Take() {
        std::lock_guard<std::mutex> g(lock);
        return std::exchange(seen, {});
    }
};
CLog g_log;

HWND g_peer = nullptr; // the window the procedure sends WM_PING to when it gets WM_TEST

LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_APP)
        g_log.Add(msg);
    if (msg == WM_TEST && g_peer)
        return SendMessageW(g_peer, WM_PING, 0, 0) + 1;
    if (msg == WM_PING)
        return 100;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &LoggingProc;
        wc.lpszClassName = L"DtmMessageTestWindow";
        ASSERT_NE(0, RegisterClassExW(&wc));
    });
}

HWND MakeWindow() {
    RegisterOnce();
    return CreateWindowExW(0, L"DtmMessageTestWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
}

// Pumps until pred holds, waiting on messages only.
template <class Pred> bool PumpUntil(Pred pred) {
    auto deadline = GetTickCount64() + kLong;
    while (!pred()) {
        if (GetTickCount64() > deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    return true;
}

TEST(Message, PostFromWorkerIsDispatchedOnOwnerThreadAndWakesMsgWait) {
    g_log.Take();
    HWND w = MakeWindow();
    ASSERT_NE(nullptr, w);
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] { EXPECT_TRUE(PostMessageW(w, WM_TEST + 10, 1, 2)); });
    DWORD r = MsgWaitForMultipleObjects(1, &never, FALSE, kLong, QS_ALLINPUT);
    worker.join();
    EXPECT_EQ(WAIT_OBJECT_0 + 1, r);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(w, msg.hwnd);
    EXPECT_EQ(WM_TEST + 10, msg.message);
    EXPECT_EQ(1u, msg.wParam);
    EXPECT_EQ(2, msg.lParam);
    DispatchMessageW(&msg);
    auto seen = g_log.Take();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(GetCurrentThreadId(), seen[0].second);
    // An object signalled together with input: the object (lower index) wins.
    SetEvent(never);
    PostMessageW(w, WM_TEST + 10, 0, 0);
    EXPECT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_ALLINPUT));
    // Without input in the mask the posted message does not wake the wait.
    ResetEvent(never);
    EXPECT_EQ(WAIT_TIMEOUT, MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_TIMER));
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CloseHandle(never);
    DestroyWindow(w);
}

TEST(Message, CrossThreadSendsInBothDirectionsDoNotDeadlock) {
    g_log.Take();
    HWND mine = MakeWindow();
    HWND theirs = nullptr;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<LRESULT> theirResult{0};
    std::atomic<bool> done{false};
    std::thread other([&] {
        theirs = MakeWindow();
        SetEvent(ready);
        WaitForSingleObject(go, kLong);
        // Sends to the main thread's window while the main thread sends to ours.
        theirResult = SendMessageW(mine, WM_PING, 0, 0);
        // Keep handling sends until the main thread's send to us is done.
        PumpUntil([&] { return done.load(); });
        DestroyWindow(theirs);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, kLong));
    // WM_TEST on their thread sends WM_PING back to us while we wait: handled inside our send.
    g_peer = mine;
    SetEvent(go);
    LRESULT r = SendMessageW(theirs, WM_TEST, 0, 0);
    done = true;
    other.join();
    EXPECT_EQ(101, r);
    EXPECT_EQ(100, theirResult.load());
    bool sawTestOnOther = false;
    int pingsOnMain = 0;
    for (auto [m, t] : g_log.Take()) {
        if (m == WM_TEST)
            sawTestOnOther = t != GetCurrentThreadId();
        if (m == WM_PING && t == GetCurrentThreadId())
            ++pingsOnMain;
    }
    EXPECT_TRUE(sawTestOnOther);
    EXPECT_EQ(2, pingsOnMain);
    g_peer = nullptr;
    CloseHandle(ready);
    CloseHandle(go);
    DestroyWindow(mine);
}

TEST(Message, SentMessagesAreHandledBeforePostedOnes) {
    g_log.Take();
    HWND mine = MakeWindow();
    PostMessageW(mine, WM_TEST + 20, 0, 0);
    std::thread sender([&] { SendMessageW(mine, WM_TEST + 21, 0, 0); });
    // Wait until the sent message is queued, then retrieve.
    DWORD r = WAIT_TIMEOUT;
    for (int i = 0; i < 100 && r != WAIT_OBJECT_0; ++i)
        r = GetQueueStatus(QS_SENDMESSAGE)
                ? WAIT_OBJECT_0
                : MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_SENDMESSAGE);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
    sender.join();
    auto seen = g_log.Take();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(WM_TEST + 21, seen[0].first);
    EXPECT_EQ(WM_TEST + 20, seen[1].first);
    DestroyWindow(mine);
}

TEST(Message, PeekFiltersAndNoRemove) {
    HWND a = MakeWindow();
    HWND b = MakeWindow();
    PostMessageW(a, WM_TEST + 1, 0, 0);
    PostMessageW(b, WM_TEST + 2, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_TEST + 3, 0, 0);
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WM_TEST + 2, msg.message);
    EXPECT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_TEST + 3, msg.message);
    EXPECT_EQ(nullptr, msg.hwnd);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TEST + 5, WM_TEST + 9, PM_REMOVE));
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TEST + 2, WM_TEST + 2, PM_REMOVE));
    EXPECT_EQ(b, msg.hwnd);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(a, msg.hwnd);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Message, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    PostQuitMessage(3);
    PostThreadMessageW(GetCurrentThreadId(), WM_TEST, 0, 0);
    MSG msg{};
    EXPECT_EQ(TRUE, GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(WM_TEST, msg.message);
    EXPECT_EQ(FALSE, GetMessageW(&msg, nullptr, WM_TEST, WM_TEST)); // quit ignores the filter
    EXPECT_EQ(WM_QUIT, msg.message);
    EXPECT_EQ(3u, msg.wParam);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(Message, PostingToAnEndedThreadFails) {
    HWND w = nullptr;
    DWORD id = 0;
    std::thread t([&] {
        w = MakeWindow();
        id = GetCurrentThreadId();
    });
    t.join();
    // std::thread::join returns after the thread's clean-up has run.
    EXPECT_FALSE(PostMessageW(w, WM_TEST, 0, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(PostThreadMessageW(id, WM_TEST, 0, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_THREAD_ID), GetLastError());
    EXPECT_EQ(0, SendMessageW(w, WM_PING, 0, 0));
}

TEST(Message, SendToThreadThatEndsWithoutHandlingReturns) {
    HWND w = nullptr;
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread t([&] {
        w = MakeWindow();
        SetEvent(made);
        // ends without ever handling its messages
    });
    WaitForSingleObject(made, kLong);
    // Queued before or after the owner ended: either way the sender is released with 0.
    EXPECT_EQ(0, SendMessageW(w, WM_PING, 0, 0));
    t.join();
    DWORD_PTR result = 0;
    EXPECT_EQ(0, SendMessageTimeoutW(w, WM_PING, 0, 0, SMTO_NORMAL, 10, &result));
    CloseHandle(made);
}

TEST(Message, SendTimeoutGivesUpOnABusyOwner) {
    HWND w = nullptr;
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread t([&] {
        w = MakeWindow();
        SetEvent(made);
        WaitForSingleObject(finish, kLong); // busy: does not pump
        DestroyWindow(w);
    });
    WaitForSingleObject(made, kLong);
    DWORD_PTR result = 0;
    EXPECT_EQ(0, SendMessageTimeoutW(w, WM_PING, 0, 0, SMTO_NORMAL, 20, &result));
    EXPECT_EQ(DWORD(ERROR_TIMEOUT), GetLastError());
    SetEvent(finish);
    t.join();
    CloseHandle(made);
    CloseHandle(finish);
}

std::atomic<int> g_timerProcCalls{0};
void CountingTimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
    if (msg == WM_TIMER)
        ++g_timerProcCalls;
}

TEST(Timer, WindowTimerArrivesAsWmTimerAndStopsWhenKilled) {
    HWND w = MakeWindow();
    ASSERT_EQ(7u, SetTimer(w, 7, 10, nullptr));
    MSG msg{};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(WM_TIMER, msg.message);
    EXPECT_EQ(w, msg.hwnd);
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    EXPECT_EQ(WAIT_TIMEOUT, MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_TIMER));

    // The TIMERPROC form, on a thread timer, is called by DispatchMessage.
    g_timerProcCalls = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 10, &CountingTimerProc);
    ASSERT_NE(0u, id);
    EXPECT_TRUE(PumpUntil([] { return g_timerProcCalls >= 2; }));
    EXPECT_TRUE(KillTimer(nullptr, id));
    DestroyWindow(w);
}

// A timer that is due but left out by the wait (filtered out, or only half of a wait for all) does
// not end the wait, and must not keep it from sleeping either: otherwise the wait spins, and
// holds the locks that the message or signal that would end it needs.
enum class DueTimerWait { WindowFilter, RangeFilter, WaitForAll };
class WaitBesideADueTimer : public testing::TestWithParam<DueTimerWait> {};

TEST_P(WaitBesideADueTimer, SleepsUntilWhatItWaitsForArrives) {
    const DueTimerWait kind = GetParam();
    HWND target = nullptr;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> waiting{false};
    std::promise<DWORD> outcome;
    std::future<DWORD> result = outcome.get_future();
    std::thread waiter([&] {
        HWND timed = MakeWindow();
        target = MakeWindow();
        SetTimer(timed, 1, 10, nullptr);
        EXPECT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjects(0, nullptr, FALSE, kLong, QS_TIMER));
        waiting = true;
        MSG msg{};
        DWORD r = 0;
        if (kind == DueTimerWait::WindowFilter)
            r = GetMessageW(&msg, target, 0, 0) > 0 ? msg.message : 0;
        else if (kind == DueTimerWait::RangeFilter)
            r = GetMessageW(&msg, nullptr, WM_TEST, WM_TEST) > 0 ? msg.message : 0;
        else
            r = MsgWaitForMultipleObjects(1, &event, TRUE, kLong, QS_ALLINPUT);
        outcome.set_value(r);
        DestroyWindow(timed);
        DestroyWindow(target);
    });
    while (!waiting)
        std::this_thread::yield();
    // Long enough for the waiter to be asleep in its wait in the usual case.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread releaser([&] {
        if (kind == DueTimerWait::WaitForAll)
            SetEvent(event);
        else
            PostMessageW(target, WM_TEST, 0, 0);
    });
    if (result.wait_for(std::chrono::milliseconds(kLong)) != std::future_status::ready) {
        ADD_FAILURE() << "the wait never ended";
        std::abort(); // every platform call of the process is stuck behind the spinning wait
    }
    EXPECT_EQ(kind == DueTimerWait::WaitForAll ? WAIT_OBJECT_0 : WM_TEST, result.get());
    releaser.join();
    waiter.join();
    CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(Message, WaitBesideADueTimer,
                         testing::Values(DueTimerWait::WindowFilter, DueTimerWait::RangeFilter,
                                         DueTimerWait::WaitForAll),
                         [](const testing::TestParamInfo<DueTimerWait>& info) {
                             switch (info.param) {
                             case DueTimerWait::WindowFilter:
                                 return "WindowFilter";
                             case DueTimerWait::RangeFilter:
                                 return "RangeFilter";
                             case DueTimerWait::WaitForAll:
                                 break;
                             }
                             return "WaitForAll";
                         });

TEST(Message, RegisteredMessagesAreStablePerName) {
    UINT a = RegisterWindowMessageW(L"DtmTestMessage");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(a, RegisterWindowMessageW(L"dtmtestmessage"));
    EXPECT_NE(a, RegisterWindowMessageW(L"DtmOtherMessage"));
}

} // namespace
