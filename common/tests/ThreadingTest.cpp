#include "common/Threading.h"

#include "common/tests/ThreadTestSupport.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

bool Contains(const std::vector<UINT>& messages, UINT message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

bool QueueIsEmpty() {
    MSG msg;
    return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

struct InputCase {
    UINT message;
    bool dispatched;
};

// The edges of both dropped ranges and their neighbours.
const InputCase kInputCases[] = {
    {0x00FF, true},        {WM_KEYDOWN, false},     {WM_CHAR, false}, {WM_SYSDEADCHAR, false},
    {0x0108, false},       {0x0109, true},          {WM_TIMER, true}, {0x01FF, true},
    {WM_MOUSEMOVE, false}, {WM_LBUTTONDOWN, false}, {0x020D, false},  {WM_MOUSEHWHEEL, true},
    {WM_USER, true},       {WM_APP + 5, true},
};

TEST(Threading, PumpMessagesDropsKeyboardAndMouseAndDispatchesTheRest) {
    CRecordingWindow window;
    for (const InputCase& c : kInputCases)
        ASSERT_TRUE(PostMessageW(window.hwnd(), c.message, 0, 0));
    Threading::PumpMessages();
    const std::vector<UINT> seen = window.Messages();
    for (const InputCase& c : kInputCases)
        EXPECT_EQ(Contains(seen, c.message), c.dispatched) << std::hex << "message 0x" << c.message;
    EXPECT_TRUE(QueueIsEmpty());
}

TEST(Threading, PumpMessagesKeepsWMQuitForTheThreadsOwnLoop) {
    CRecordingWindow window;
    PostMessageW(window.hwnd(), WM_USER, 0, 0);
    PostQuitMessage(42);
    Threading::PumpMessages();
    EXPECT_TRUE(Contains(window.Messages(), WM_USER));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 42u);
}

TEST(Threading, WaitDispatchesPostedSentAndTimerMessagesWhileWaiting) {
    CRecordingWindow window;
    CTestEvent timerSeen;
    window.SignalOn(WM_TIMER, &timerSeen);
    ASSERT_NE(SetTimer(window.hwnd(), 1, 10, nullptr), 0u);
    // Only a dispatched timer message can end this wait successfully.
    EXPECT_TRUE(Threading::WaitForEventWithMessageLoop(timerSeen.ptr(), kTestTimeoutMs));
    KillTimer(window.hwnd(), 1);

    CTestEvent finished;
    LRESULT sendResult = 0;
    std::thread other([&] {
        PostMessageW(window.hwnd(), WM_KEYDOWN, 0, 0);
        PostMessageW(window.hwnd(), WM_USER + 1, 0, 0);
        // Returns only once the waiting thread has handled it.
        sendResult = SendMessageW(window.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"sent"));
        finished.Set();
    });
    HANDLE handles[] = {finished.get()};
    EXPECT_EQ(Threading::WaitWithMessageLoop(1, handles, FALSE, kTestTimeoutMs), WAIT_OBJECT_0);
    other.join();
    EXPECT_EQ(sendResult, TRUE);
    Threading::PumpMessages(); // what the other thread posted, in case the event won first
    const std::vector<UINT> seen = window.Messages();
    EXPECT_TRUE(Contains(seen, WM_USER + 1));
    EXPECT_TRUE(Contains(seen, WM_SETTEXT));
    EXPECT_FALSE(Contains(seen, WM_KEYDOWN));
}

TEST(Threading, WaitResultsForObjectsAndTimeouts) {
    CTestEvent signalled;
    signalled.Set();
    CTestEvent never;

    HANDLE both[] = {never.get(), signalled.get()};
    EXPECT_EQ(Threading::WaitWithMessageLoop(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(Threading::WaitForObjectsWithMessageLoop(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(Threading::WaitForEventWithMessageLoop(signalled.ptr(), INFINITE));
    EXPECT_FALSE(Threading::WaitForEventWithMessageLoop(never.ptr(), 0));

    HANDLE invalid[] = {reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(0x7777))};
    EXPECT_EQ(Threading::WaitWithMessageLoop(1, invalid, FALSE, 0), WAIT_FAILED);
    EXPECT_FALSE(Threading::WaitForEventWithMessageLoop(invalid, 0));

    // Time-out 0 with input waiting: the input is pumped once, then it is a time-out.
    CRecordingWindow window;
    PostMessageW(window.hwnd(), WM_USER, 0, 0);
    EXPECT_EQ(Threading::WaitWithMessageLoop(1, never.ptr(), FALSE, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(Contains(window.Messages(), WM_USER));
}

TEST(Threading, TimeoutCountsFromTheStartDespiteSteadyInput) {
    CRecordingWindow window;
    CTestEvent never;
    CTestEvent stopPosting;
    std::thread poster([&] {
        while (!stopPosting.Wait(1))
            PostMessageW(window.hwnd(), WM_USER, 0, 0);
    });
    const DWORD start = GetTickCount();
    EXPECT_FALSE(Threading::WaitForEventWithMessageLoop(never.ptr(), 100));
    const DWORD elapsed = GetTickCount() - start;
    stopPosting.Set();
    poster.join();
    EXPECT_GE(elapsed, 100u);
    EXPECT_LT(elapsed, kTestTimeoutMs);
    EXPECT_TRUE(Contains(window.Messages(), WM_USER));
}

TEST(Threading, WaitKeepsWMQuitAndGoesOnWaiting) {
    CRecordingWindow window;
    CTestEvent userSeen;
    window.SignalOn(WM_USER, &userSeen);
    CTestEvent finished;
    // WM_USER comes out of the queue before WM_QUIT, in the same pass of the pump.
    std::thread other([&] {
        if (userSeen.Wait())
            finished.Set();
    });
    PostMessageW(window.hwnd(), WM_USER, 0, 0);
    PostQuitMessage(7);
    EXPECT_TRUE(Threading::WaitForEventWithMessageLoop(finished.ptr(), kTestTimeoutMs));
    other.join();
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

} // namespace
