#include "common/MessageDecoupler.h"

#include "common/Threading.h"
#include "common/tests/ThreadTestSupport.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct OwnerCall {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

class CRecordingOwner : public IDecoupledMessages {
public:
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        calls.push_back({message, wParam, lParam, GetCurrentThreadId()});
        called.Set();
    }
    void OnDecouplerDestroyed() override {
        ++destroyedCalls;
        destroyedThread = GetCurrentThreadId();
        destroyed.Set();
    }

    std::vector<OwnerCall> calls; // written on the window's thread only
    CTestEvent called;
    CTestEvent destroyed;
    int destroyedCalls = 0;
    DWORD destroyedThread = 0;
};

// Tells when the decoupler object itself is deleted.
class CWatchedDecoupler : public CMessageDecoupler {
public:
    explicit CWatchedDecoupler(std::atomic<int>* deletions) : m_deletions(deletions) {}
    ~CWatchedDecoupler() override { ++*m_deletions; }

private:
    std::atomic<int>* m_deletions;
};

TEST(MessageDecoupler, CallPostedFromAnotherThreadRunsOnTheCreatingThread) {
    CRecordingOwner owner;
    std::atomic<int> deletions{0};
    auto* decoupler = new CWatchedDecoupler(&deletions);
    const HWND hwnd = decoupler->Create(&owner);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(IsWindowVisible(hwnd));

    std::thread worker([&] { PostMessageW(hwnd, WM_DECOUPLER_MESSAGE, 0x1234, 0x5678); });
    worker.join();
    ASSERT_TRUE(Threading::WaitForEventWithMessageLoop(owner.called.ptr(), kTestTimeoutMs));
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].message, WM_DECOUPLER_MESSAGE);
    EXPECT_EQ(owner.calls[0].wParam, 0x1234u);
    EXPECT_EQ(owner.calls[0].lParam, 0x5678);
    EXPECT_EQ(owner.calls[0].thread, GetCurrentThreadId());

    // Other messages keep their default handling and never reach the owner.
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"kept")), TRUE);
    wchar_t text[16] = {};
    GetWindowTextW(hwnd, text, 16);
    EXPECT_STREQ(text, L"kept");
    EXPECT_EQ(owner.calls.size(), 1u);

    ASSERT_TRUE(decoupler->PostDestroy());
    ASSERT_TRUE(Threading::WaitForEventWithMessageLoop(owner.destroyed.ptr(), kTestTimeoutMs));
    EXPECT_EQ(deletions, 1);
}

TEST(MessageDecoupler, DestroyTellsTheOwnerOnceAndDeletesItself) {
    CRecordingOwner owner;
    std::atomic<int> deletions{0};
    auto* decoupler = new CWatchedDecoupler(&deletions);
    const HWND hwnd = decoupler->Create(&owner);
    ASSERT_NE(hwnd, nullptr);

    // Posted from another thread, as a frame's worker would.
    std::thread worker([&] { PostMessageW(hwnd, WM_DECOUPLER_DESTROY, 0, 0); });
    worker.join();
    ASSERT_TRUE(Threading::WaitForEventWithMessageLoop(owner.destroyed.ptr(), kTestTimeoutMs));
    Threading::PumpMessages(); // anything still queued for the gone window
    EXPECT_EQ(owner.destroyedCalls, 1);
    EXPECT_EQ(owner.destroyedThread, GetCurrentThreadId());
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessageW(hwnd, WM_DECOUPLER_MESSAGE, 0, 0));
    EXPECT_TRUE(owner.calls.empty());
}

TEST(MessageDecoupler, ClosingTheWindowDirectlyAlsoReleasesTheDecoupler) {
    CRecordingOwner owner;
    std::atomic<int> deletions{0};
    auto* decoupler = new CWatchedDecoupler(&deletions);
    const HWND hwnd = decoupler->Create(&owner);
    ASSERT_NE(hwnd, nullptr);
    DestroyWindow(hwnd);
    EXPECT_EQ(owner.destroyedCalls, 1);
    EXPECT_EQ(deletions, 1);
}

TEST(MessageDecoupler, AbandonedByItsOwnerClosesWithoutCallingBack) {
    CRecordingOwner owner;
    std::atomic<int> deletions{0};
    auto* decoupler = new CWatchedDecoupler(&deletions);
    const HWND hwnd = decoupler->Create(&owner);
    ASSERT_NE(hwnd, nullptr);
    PostMessageW(hwnd, WM_DECOUPLER_MESSAGE, 1, 0);
    decoupler->Abandon();
    Threading::PumpMessages();
    EXPECT_EQ(owner.destroyedCalls, 0);
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

// What the discard hook was handed; a plain function has no object to record into.
std::vector<WPARAM> g_discarded;
void RecordDiscarded(WPARAM wParam, LPARAM) {
    g_discarded.push_back(wParam);
}

// Close requests that lose the race with the window's end are freed, not dropped with it.
TEST(MessageDecoupler, PostsStillQueuedWhenTheWindowGoesAreDiscarded) {
    for (bool abandoned : {false, true}) {
        g_discarded.clear();
        CRecordingOwner owner;
        std::atomic<int> deletions{0};
        auto* decoupler = new CWatchedDecoupler(&deletions);
        const HWND hwnd = decoupler->Create(&owner, &RecordDiscarded);
        ASSERT_NE(hwnd, nullptr);
        if (!abandoned) {
            ASSERT_TRUE(decoupler->PostDestroy());
        }
        PostMessageW(hwnd, WM_DECOUPLER_MESSAGE, 11, 0);
        PostMessageW(hwnd, WM_USER, 12, 0);
        PostMessageW(hwnd, WM_DECOUPLER_MESSAGE, 13, 0);
        if (abandoned) {
            decoupler->Abandon();
        } else {
            ASSERT_TRUE(Threading::WaitForEventWithMessageLoop(owner.destroyed.ptr(), kTestTimeoutMs));
        }
        Threading::PumpMessages();
        EXPECT_EQ((std::vector<WPARAM>{11, 13}), g_discarded) << abandoned;
        EXPECT_TRUE(owner.calls.empty());
        EXPECT_EQ(deletions, 1);
    }
}

} // namespace
