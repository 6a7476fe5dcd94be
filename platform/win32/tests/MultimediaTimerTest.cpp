#include "platform/win32/MultimediaTimer.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr DWORD kLong = 10000;

struct CSelfKilling {
    std::atomic<int> calls{0};
    std::atomic<UINT> id{0};
    std::atomic<MMRESULT> killResult{99};
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~CSelfKilling() { CloseHandle(done); }
};

void KillOnThirdCall(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* s = reinterpret_cast<CSelfKilling*>(user);
    // The id returned by timeSetEvent may not be stored yet on the first call.
    if (++s->calls == 3) {
        s->killResult = timeKillEvent(timerId);
        SetEvent(s->done);
    }
}

TEST(MultimediaTimer, PeriodicTimerKillsItselfFromItsCallback) {
    CSelfKilling s;
    s.id = timeSetEvent(5, 1, &KillOnThirdCall, reinterpret_cast<DWORD_PTR>(&s), TIME_PERIODIC);
    ASSERT_NE(0u, s.id.load());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s.done, kLong));
    EXPECT_EQ(TIMERR_NOERROR, s.killResult.load());
    // The timer is gone: killing it again is an error, and a later one-shot shows no further call
    // of the killed timer came in between (callbacks run in order on one thread).
    EXPECT_EQ(MMSYSERR_INVALPARAM, timeKillEvent(s.id));
    HANDLE after = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(0u, timeSetEvent(30, 1, reinterpret_cast<LPTIMECALLBACK>(after), 0,
                               TIME_ONESHOT | TIME_CALLBACK_EVENT_SET));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(after, kLong));
    EXPECT_EQ(3, s.calls.load());
    CloseHandle(after);
}

void Count(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    ++*reinterpret_cast<std::atomic<int>*>(user);
}

void CountAndSignalSecond(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* s = reinterpret_cast<CSelfKilling*>(user);
    if (++s->calls == 2)
        SetEvent(s->done);
}

TEST(MultimediaTimer, KillFromAnotherThreadStopsFurtherCalls) {
    CSelfKilling s;
    UINT id = timeSetEvent(1, 1, &CountAndSignalSecond, reinterpret_cast<DWORD_PTR>(&s), TIME_PERIODIC);
    ASSERT_NE(0u, id);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s.done, kLong));
    EXPECT_EQ(TIMERR_NOERROR, timeKillEvent(id));
    int seen = s.calls;
    // A one-shot scheduled now fires after anything the killed timer could still have done.
    HANDLE after = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    timeSetEvent(20, 1, reinterpret_cast<LPTIMECALLBACK>(after), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(after, kLong));
    EXPECT_EQ(seen, s.calls.load());
    CloseHandle(after);
}

TEST(MultimediaTimer, OneShotFiresOnceAndArgumentsAreChecked) {
    std::atomic<int> calls{0};
    UINT id = timeSetEvent(1, 1, &Count, reinterpret_cast<DWORD_PTR>(&calls), TIME_ONESHOT);
    ASSERT_NE(0u, id);
    HANDLE after = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    timeSetEvent(30, 1, reinterpret_cast<LPTIMECALLBACK>(after), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(after, kLong));
    EXPECT_EQ(1, calls.load());
    EXPECT_EQ(MMSYSERR_INVALPARAM, timeKillEvent(id)); // already fired
    EXPECT_EQ(0u, timeSetEvent(0, 1, &Count, 0, TIME_ONESHOT));
    EXPECT_EQ(0u, timeSetEvent(10, 1, nullptr, 0, TIME_ONESHOT));
    CloseHandle(after);
}

} // namespace
