#include "platform/win32/Error.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr DWORD kLong = 10000; // generous: only reached when something is broken

struct CHandle {
    explicit CHandle(HANDLE h) : h(h) {}
    ~CHandle() {
        if (h)
            CloseHandle(h);
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    operator HANDLE() const { return h; }
    HANDLE h;
};

TEST(Wait, AnyPicksLowestSignalledIndexAndConsumesOnlyThatObject) {
    CHandle a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    CHandle b(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    CHandle c(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    HANDLE all[] = {a, b, c};
    EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(3, all, FALSE, 0));
    EXPECT_EQ(WAIT_OBJECT_0 + 2, WaitForMultipleObjects(3, all, FALSE, 0)); // b was reset, c was not
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(3, all, FALSE, 0));
}

TEST(Wait, ManualResetStaysSignalledAutoResetReleasesOne) {
    CHandle manual(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    CHandle autoReset(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(autoReset, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(autoReset, 0));
    ResetEvent(manual);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manual, 0));
}

TEST(Wait, AllWaitsForEveryObjectAndConsumesThemTogether) {
    CHandle manual(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    CHandle autoReset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    CHandle sem(CreateSemaphoreW(nullptr, 1, 5, nullptr));
    HANDLE all[] = {manual, autoReset, sem};
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(3, all, TRUE, 0));
    // Nothing was consumed by the failed wait-all: the semaphore still has its count.
    std::thread setter([&] { SetEvent(autoReset); });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(3, all, TRUE, kLong));
    setter.join();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(autoReset, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(sem, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual, 0));
}

TEST(Wait, BadHandlesAndArgumentsFail) {
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777770));
    SetLastError(0);
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(bogus, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), GetLastError());
    CHandle e(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    HANDLE twice[] = {e, e};
    EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(2, twice, TRUE, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1];
    for (auto& h : many)
        h = e;
    EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0));
    // A closed handle is gone for good; the value is never handed out again.
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    EXPECT_FALSE(CloseHandle(closed));
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(closed, 0));
}

TEST(Mutex, RecursiveForOwnerAndAbandonedWhenOwnerEnds) {
    CHandle m(CreateMutexW(nullptr, FALSE, nullptr));
    CHandle taken(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread owner([&] {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0));
        SetEvent(taken);
        // ends while owning it twice
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(taken, kLong));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(DWORD(ERROR_NOT_OWNER), GetLastError());
    owner.join();
    EXPECT_EQ(WAIT_ABANDONED_0, WaitForSingleObject(m, kLong));
    // Now ours, once; the abandonment is reported only once.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0));
    EXPECT_TRUE(ReleaseMutex(m));
}

TEST(Mutex, OtherThreadWaitsUntilFullyReleased) {
    CHandle m(CreateMutexW(nullptr, TRUE, nullptr));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0)); // count 2
    DWORD other = 0;
    std::thread t([&] { other = WaitForSingleObject(m, 0); });
    t.join();
    EXPECT_EQ(WAIT_TIMEOUT, other);
    ReleaseMutex(m);
    std::thread t2([&] { other = WaitForSingleObject(m, 0); });
    t2.join();
    EXPECT_EQ(WAIT_TIMEOUT, other);
    ReleaseMutex(m);
    std::thread t3([&] {
        other = WaitForSingleObject(m, 0);
        ReleaseMutex(m);
    });
    t3.join();
    EXPECT_EQ(WAIT_OBJECT_0, other);
}

TEST(Named, SecondCreateOpensTheSameObject) {
    CHandle a(CreateEventW(nullptr, TRUE, FALSE, L"DtmTestNamedEvent"));
    EXPECT_EQ(DWORD(ERROR_SUCCESS), GetLastError());
    CHandle b(CreateEventW(nullptr, FALSE, TRUE, L"DtmTestNamedEvent"));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_NE(a.h, b.h);
    SetEvent(a);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(b, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(b, 0)); // manual reset, as first created
}

TEST(Semaphore, CountsAndMaximum) {
    CHandle s(CreateSemaphoreW(nullptr, 0, 2, nullptr));
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(0, previous);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    EXPECT_EQ(DWORD(ERROR_TOO_MANY_POSTS), GetLastError());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s, 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(s, 0));
}

DWORD WaitThenReturn(LPVOID p) {
    WaitForSingleObject(static_cast<HANDLE>(p), kLong);
    return 42;
}

TEST(Thread, HandleSignalledAtEndWithExitCode) {
    CHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    DWORD id = 0;
    CHandle t(CreateThread(nullptr, 0, &WaitThenReturn, go.h, 0, &id));
    ASSERT_NE(nullptr, t.h);
    EXPECT_NE(0u, id);
    EXPECT_EQ(id, GetThreadId(t));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(STILL_ACTIVE, code);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(t, 0));
    SetEvent(go);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, kLong));
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(42u, code);
    EXPECT_FALSE(win32::IsThreadAlive(id));
}

unsigned __stdcall RecordId(void* p) {
    *static_cast<DWORD*>(p) = GetCurrentThreadId();
    return 7;
}

TEST(Thread, BeginThreadExSuspendedRunsAfterResume) {
    DWORD seen = 0;
    unsigned id = 0;
    CHandle t(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &RecordId, &seen, CREATE_SUSPENDED, &id)));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(t, 20));
    EXPECT_EQ(1u, ResumeThread(t));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, kLong));
    EXPECT_EQ(DWORD(id), seen);
    EXPECT_NE(GetCurrentThreadId(), seen);
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

TEST(Thread, ExitHooksRunBeforeTheHandleIsSignalled) {
    static std::atomic<int> order{0};
    static int hookSaw = -1;
    order = 0;
    CHandle t(CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            win32::AtThreadExit([] { hookSaw = order.fetch_add(1); });
            return 0;
        },
        nullptr, 0, nullptr));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, kLong));
    EXPECT_EQ(0, hookSaw);
}

TEST(CriticalSection, RecursiveForOwnerExclusiveForOthers) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    EXPECT_EQ(2, cs.RecursionCount);
    BOOL other = TRUE;
    std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(other);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        other = TryEnterCriticalSection(&cs);
        if (other)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(other);
    DeleteCriticalSection(&cs);
}

TEST(LastError, IsPerThread) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    DWORD seen = 99;
    std::thread([&] {
        seen = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    }).join();
    EXPECT_EQ(0u, seen);
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST(Interlocked, ReturnValues) {
    LONG v = 5;
    EXPECT_EQ(6, InterlockedIncrement(&v));
    EXPECT_EQ(5, InterlockedDecrement(&v));
    EXPECT_EQ(5, InterlockedExchange(&v, 9));
    EXPECT_EQ(9, InterlockedCompareExchange(&v, 1, 8)); // no match: unchanged
    EXPECT_EQ(9, InterlockedCompareExchange(&v, 1, 9));
    EXPECT_EQ(1, v);
}

} // namespace
