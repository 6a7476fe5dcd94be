// Who a change wakes: only the waits it can end, each exactly as often as it should, and never
// none (a lost wake-up hangs a round trip below until its generous time-out).
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/ThreadState.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kLong = 10000; // generous: only reached when something is broken
constexpr UINT WM_ECHO = WM_APP + 30;

// The state of a platform thread, kept while the test looks at it.
std::shared_ptr<win32::kernel::CThreadState> StateOf(DWORD threadId) {
    return win32::kernel::Threads().Find(threadId);
}

// Until the thread has gone to sleep at least `count` times in all (generous time-out).
bool WaitUntilAsleep(const win32::kernel::CThreadState& state, unsigned count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLong);
    while (state.waiter->Sleeps() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The same for a thread that publishes its id once it runs.
bool WaitUntilAsleep(const std::atomic<DWORD>& id) {
    while (!id)
        std::this_thread::yield();
    auto s = StateOf(id);
    return s && WaitUntilAsleep(*s, 1);
}

LRESULT CALLBACK EchoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return msg == WM_ECHO ? static_cast<LRESULT>(wParam + 1) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeEchoWindow() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &EchoProc;
        wc.lpszClassName = L"DtmWaitTestEcho";
        RegisterClassExW(&wc);
    });
    return CreateWindowExW(0, L"DtmWaitTestEcho", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
}

// A thread blocked in a wait of the given kind; records how the wait ended.
struct CBlocked {
    enum class Kind { Event, GetMessage, MsgWait };

    explicit CBlocked(Kind kind) : kind(kind) {
        event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread = std::thread([this, started] {
            id = GetCurrentThreadId();
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            SetEvent(started);
            if (this->kind == Kind::Event)
                result = WaitForSingleObject(event, kLong);
            else if (this->kind == Kind::GetMessage)
                result = GetMessageW(&msg, nullptr, 0, 0) > 0 ? msg.message : 0;
            else
                result = MsgWaitForMultipleObjects(1, &event, FALSE, kLong, QS_ALLINPUT);
        });
        WaitForSingleObject(started, kLong);
        CloseHandle(started);
        state = StateOf(id);
    }
    ~CBlocked() {
        if (thread.joinable()) {
            Release();
            thread.join();
        }
        CloseHandle(event);
    }
    void Release() {
        if (kind == Kind::GetMessage)
            PostThreadMessageW(id, WM_ECHO, 0, 0);
        else
            SetEvent(event);
    }

    const Kind kind;
    HANDLE event;
    DWORD id = 0;
    std::atomic<DWORD> result{0xDEAD};
    std::thread thread;
    std::shared_ptr<win32::kernel::CThreadState> state;
};

// Changes to other objects, queues and windows, none of which a blocked thread waits for.
void UnrelatedActivity() {
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE autoReset = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE sem = CreateSemaphoreW(nullptr, 0, 100, nullptr);
    for (int i = 0; i < 50; ++i) {
        SetEvent(manual);
        ResetEvent(manual);
        SetEvent(autoReset);
        WaitForSingleObject(autoReset, 0);
        WaitForSingleObject(mutex, 0);
        ReleaseMutex(mutex);
        ReleaseSemaphore(sem, 1, nullptr);
        PostThreadMessageW(GetCurrentThreadId(), WM_ECHO, 0, 0);
    }
    HWND w = MakeEchoWindow();
    SetTimer(w, 1, 10, nullptr);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_ECHO, WM_ECHO, PM_REMOVE)) {
    }
    // A thread of its own that starts, posts to itself, and ends.
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            PostThreadMessageW(GetCurrentThreadId(), WM_ECHO, 0, 0);
            return 0;
        },
        nullptr, 0, nullptr);
    WaitForSingleObject(t, kLong);
    KillTimer(w, 1);
    DestroyWindow(w);
    for (HANDLE h : {manual, autoReset, mutex, sem, t})
        CloseHandle(h);
}

class IdleWait : public testing::TestWithParam<CBlocked::Kind> {};

TEST_P(IdleWait, IsNotWokenByUnrelatedActivityAndEndsOnItsOwnChange) {
    CBlocked blocked(GetParam());
    ASSERT_TRUE(WaitUntilAsleep(*blocked.state, 1));
    const unsigned sleeps = blocked.state->waiter->Sleeps();
    UnrelatedActivity();
    if (blocked.kind != CBlocked::Kind::GetMessage)
        ResetEvent(blocked.event); // its own object, but a reset ends no wait
    // Every one of those changes would have made it wake and sleep again.
    EXPECT_EQ(sleeps, blocked.state->waiter->Sleeps());
    blocked.Release();
    blocked.thread.join();
    EXPECT_EQ(blocked.kind == CBlocked::Kind::GetMessage ? WM_ECHO : WAIT_OBJECT_0, blocked.result.load());
}

INSTANTIATE_TEST_SUITE_P(Wait, IdleWait,
                         testing::Values(CBlocked::Kind::Event, CBlocked::Kind::GetMessage,
                                         CBlocked::Kind::MsgWait));

// Several threads blocked on one object: how many each change releases.
TEST(Wait, AutoResetReleasesOneWaiterPerSetManualResetAll) {
    constexpr int kWaiters = 6;
    for (BOOL manual : {FALSE, TRUE}) {
        SCOPED_TRACE(manual ? "manual reset" : "auto reset");
        HANDLE e = CreateEventW(nullptr, manual, FALSE, nullptr);
        HANDLE released = CreateSemaphoreW(nullptr, 0, kWaiters, nullptr);
        std::vector<std::thread> threads;
        std::vector<DWORD> ids(kWaiters);
        std::atomic<int> started{0};
        for (int i = 0; i < kWaiters; ++i)
            threads.emplace_back([&, i] {
                ids[i] = GetCurrentThreadId();
                ++started;
                EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(e, kLong));
                ReleaseSemaphore(released, 1, nullptr);
            });
        while (started < kWaiters)
            std::this_thread::yield();
        for (DWORD id : ids) {
            auto s = StateOf(id);
            ASSERT_TRUE(s && WaitUntilAsleep(*s, 1));
        }
        SetEvent(e);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(released, kLong));
        if (manual) {
            for (int i = 1; i < kWaiters; ++i)
                ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(released, kLong));
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(e, 0)); // still set
        } else {
            // The one released took the signal: nothing left for anyone else.
            EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(e, 0));
            for (int i = 1; i < kWaiters; ++i) {
                SetEvent(e);
                ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(released, kLong));
            }
        }
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(released, 0));
        for (auto& t : threads)
            t.join();
        CloseHandle(e);
        CloseHandle(released);
    }
}

// A blocked wait-any handed the object that was signalled consumes only that one.
TEST(Wait, BlockedAnyTakesOnlyTheObjectThatWasSignalled) {
    HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = {a, b};
    std::atomic<DWORD> id{0};
    DWORD result = 0;
    std::thread waiter([&] {
        id = GetCurrentThreadId();
        result = WaitForMultipleObjects(2, both, FALSE, kLong);
        SetEvent(a); // for the main thread: a is signalled now, b stays taken
    });
    ASSERT_TRUE(WaitUntilAsleep(id));
    SetEvent(b);
    waiter.join();
    EXPECT_EQ(WAIT_OBJECT_0 + 1, result);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(b, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(a, 0));
    CloseHandle(a);
    CloseHandle(b);
}

// A wait for all takes its whole set at once when a signal completes it, beside a wait-any that
// wants one of its objects. Which of the two is served first is not promised (a wait-all whose other
// objects' locks are busy at the signal looks again itself), so a is signalled until both are done.
TEST(Wait, BlockedAllIsHandedItsSetBeforeALaterAny) {
    constexpr DWORD kPending = 0xFFFFFFFF;
    HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = {a, b};
    std::atomic<DWORD> allId{0};
    std::atomic<DWORD> anyId{0};
    std::atomic<DWORD> allResult{kPending};
    std::atomic<DWORD> anyResult{kPending};
    std::thread all([&] {
        allId = GetCurrentThreadId();
        allResult = WaitForMultipleObjects(2, both, TRUE, kLong);
    });
    ASSERT_TRUE(WaitUntilAsleep(allId));
    std::thread any([&] {
        anyId = GetCurrentThreadId();
        anyResult = WaitForSingleObject(a, kLong);
    });
    ASSERT_TRUE(WaitUntilAsleep(anyId));
    SetEvent(b);
    SetEvent(a);
    // One a serves exactly one of the two; the next a serves the other.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLong);
    while (allResult == kPending && anyResult == kPending && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(allResult == kPending || anyResult == kPending) << "one a served both waits";
    SetEvent(a);
    all.join();
    any.join();
    EXPECT_EQ(WAIT_OBJECT_0, allResult.load());
    EXPECT_EQ(WAIT_OBJECT_0, anyResult.load());
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(b, 0)); // taken together with an a
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(a, 0));
    CloseHandle(a);
    CloseHandle(b);
}

// Mutexes and semaphores handed from thread to thread keep their counts exact.
TEST(Wait, MutexAndSemaphoreHandOffsKeepExclusionAndCounts) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE sem = CreateSemaphoreW(nullptr, 2, 2, nullptr);
    long counter = 0; // guarded by the mutex
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, kLong));
                ++counter;
                ASSERT_TRUE(ReleaseMutex(mutex));
                ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sem, kLong));
                int now = ++inside;
                for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                --inside;
                ASSERT_TRUE(ReleaseSemaphore(sem, 1, nullptr));
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(kThreads * kRounds, counter);
    EXPECT_LE(most.load(), 2);
    CloseHandle(mutex);
    CloseHandle(sem);
}

TEST(Wait, MutexOwnerEndingHandsItAbandonedToABlockedWaiter) {
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE owned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread owner([&] {
        WaitForSingleObject(m, 0);
        SetEvent(owned);
        WaitForSingleObject(end, kLong);
    });
    WaitForSingleObject(owned, kLong);
    std::atomic<DWORD> id{0};
    DWORD result = 0;
    std::thread waiter([&] {
        id = GetCurrentThreadId();
        result = WaitForSingleObject(m, kLong);
        EXPECT_TRUE(ReleaseMutex(m));
    });
    ASSERT_TRUE(WaitUntilAsleep(id));
    SetEvent(end);
    owner.join();
    waiter.join();
    EXPECT_EQ(WAIT_ABANDONED_0, result);
    for (HANDLE h : {m, owned, end})
        CloseHandle(h);
}

// A timer set from another thread on a thread asleep in GetMessage wakes it at the timer's time.
TEST(Wait, TimerSetFromAnotherThreadWakesAThreadInGetMessage) {
    HWND w = nullptr;
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> id{0};
    MSG got{};
    std::thread t([&] {
        w = MakeEchoWindow();
        id = GetCurrentThreadId();
        SetEvent(made);
        GetMessageW(&got, nullptr, 0, 0);
        KillTimer(w, 5);
        DestroyWindow(w);
    });
    WaitForSingleObject(made, kLong);
    ASSERT_TRUE(WaitUntilAsleep(id));
    ASSERT_EQ(5u, SetTimer(w, 5, 10, nullptr));
    t.join();
    EXPECT_EQ(WM_TIMER, got.message);
    EXPECT_EQ(5u, got.wParam);
    CloseHandle(made);
}

// Many round trips between two threads: a single lost wake-up stalls one until the time-out.
enum class RoundTrip { Event, SignalAndWait, Post, Send };
class RoundTrips : public testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTrips, NeverLoseAWakeUp) {
    constexpr int kRounds = 3000;
    const RoundTrip kind = GetParam();
    HANDLE ping = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD caller = GetCurrentThreadId();
    std::atomic<DWORD> echoId{0};
    HWND window = nullptr;
    std::thread echo([&] {
        if (kind == RoundTrip::Send)
            window = MakeEchoWindow();
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        echoId = GetCurrentThreadId();
        SetEvent(ready);
        if (kind == RoundTrip::Send) {
            // Sent messages are handled inside GetMessage; it returns for the quit only.
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            DestroyWindow(window);
            return;
        }
        for (int i = 0; i < kRounds; ++i) {
            switch (kind) {
            case RoundTrip::Event:
            case RoundTrip::SignalAndWait:
                ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ping, kLong));
                SetEvent(pong);
                break;
            case RoundTrip::Post:
                ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
                PostThreadMessageW(caller, WM_ECHO, msg.wParam + 1, 0);
                break;
            case RoundTrip::Send:
                break;
            }
        }
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, kLong));
    for (int i = 0; i < kRounds; ++i) {
        switch (kind) {
        case RoundTrip::Event:
            SetEvent(ping);
            ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pong, kLong)) << "round " << i;
            break;
        case RoundTrip::SignalAndWait:
            ASSERT_EQ(WAIT_OBJECT_0, SignalObjectAndWait(ping, pong, kLong, FALSE)) << "round " << i;
            break;
        case RoundTrip::Post: {
            PostThreadMessageW(echoId, WM_ECHO, static_cast<WPARAM>(i), 0);
            ASSERT_EQ(WAIT_OBJECT_0, MsgWaitForMultipleObjects(0, nullptr, FALSE, kLong, QS_POSTMESSAGE))
                << "round " << i;
            MSG msg;
            ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
            EXPECT_EQ(static_cast<WPARAM>(i + 1), msg.wParam);
            break;
        }
        case RoundTrip::Send: {
            DWORD_PTR r = 0;
            ASSERT_TRUE(
                SendMessageTimeoutW(window, WM_ECHO, static_cast<WPARAM>(i), 0, SMTO_NORMAL, kLong, &r))
                << "round " << i;
            EXPECT_EQ(static_cast<DWORD_PTR>(i + 1), r);
            break;
        }
        }
    }
    if (kind == RoundTrip::Send)
        PostThreadMessageW(echoId, WM_QUIT, 0, 0);
    echo.join();
    for (HANDLE h : {ping, pong, ready})
        CloseHandle(h);
}

INSTANTIATE_TEST_SUITE_P(Wait, RoundTrips,
                         testing::Values(RoundTrip::Event, RoundTrip::SignalAndWait, RoundTrip::Post,
                                         RoundTrip::Send));

} // namespace
