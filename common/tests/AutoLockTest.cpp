#include "common/AutoLock.h"

#include "common/tests/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// These cases guard raw sections, which the lock analysis does not follow.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wthread-safety-analysis"
#endif

namespace {

class AutoLockTest : public ::testing::Test {
protected:
    AutoLockTest() { InitializeCriticalSection(&m_section); }
    ~AutoLockTest() override { DeleteCriticalSection(&m_section); }

    // Another thread's view: can it take the section right now?
    bool FreeForOtherThread() {
        bool entered = false;
        std::thread other([&] {
            entered = TryEnterCriticalSection(&m_section) != FALSE;
            if (entered)
                LeaveCriticalSection(&m_section);
        });
        other.join();
        return entered;
    }

    CRITICAL_SECTION m_section;
};

TEST_F(AutoLockTest, HoldsTheSectionForItsScope) {
    {
        CAutoLock lock(m_section);
        EXPECT_FALSE(FreeForOtherThread());
    }
    EXPECT_TRUE(FreeForOtherThread());
}

TEST_F(AutoLockTest, NestedGuardsOnOneThreadReenter) {
    CAutoLock outer(m_section);
    {
        CAutoLock inner(&m_section);
        EXPECT_EQ(m_section.RecursionCount, 2);
    }
    EXPECT_EQ(m_section.RecursionCount, 1);
    EXPECT_FALSE(FreeForOtherThread());
}

TEST_F(AutoLockTest, EarlyUnlockLeavesOnlyOnce) {
    EnterCriticalSection(&m_section); // held outside the guard: one leave too many would free it
    {
        CAutoLock lock(m_section);
        lock.Unlock();
        EXPECT_EQ(m_section.RecursionCount, 1);
        lock.Unlock();
        EXPECT_EQ(m_section.RecursionCount, 1);
    }
    EXPECT_EQ(m_section.RecursionCount, 1);
    EXPECT_FALSE(FreeForOtherThread());
    LeaveCriticalSection(&m_section);
    EXPECT_TRUE(FreeForOtherThread());
}

TEST(AutoLock, GuardsALockThatRawSectionCallsSee) {
    CLock lock;
    auto freeForOtherThread = [&lock] {
        bool entered = false;
        std::thread other([&] {
            entered = TryEnterCriticalSection(&lock) != FALSE;
            if (entered)
                LeaveCriticalSection(&lock);
        });
        other.join();
        return entered;
    };
    {
        CAutoLock outer(lock);
        CAutoLock inner(&lock);
        EXPECT_EQ(lock.RecursionCount, 2);
        EXPECT_FALSE(freeForOtherThread());
    }
    EXPECT_TRUE(freeForOtherThread());
}

TEST_F(AutoLockTest, NullSectionGuardsNothing) {
    CAutoLock lock(static_cast<CRITICAL_SECTION*>(nullptr));
    lock.Unlock();
    EXPECT_TRUE(FreeForOtherThread());
}

TEST(LockProbe, TryAcquireFailsOnlyWhileAnotherThreadHoldsTheLock) {
    CLock lock;
    auto tryFromOtherThread = [&] {
        bool taken = false;
        std::thread other([&] {
            taken = lock.TryAcquire();
            if (taken)
                lock.Release();
        });
        other.join();
        return taken;
    };
    EXPECT_TRUE(tryFromOtherThread());
    {
        CAutoLock guard(lock);
        EXPECT_FALSE(tryFromOtherThread());
        ASSERT_TRUE(lock.TryAcquire()); // re-entrant for the holder
        lock.Release();
        EXPECT_FALSE(tryFromOtherThread());
    }
    EXPECT_TRUE(tryFromOtherThread());
}

} // namespace
