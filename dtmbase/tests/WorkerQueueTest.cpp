#include "dtmbase/WorkerQueue.h"

#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 20000;

std::atomic<int> g_deleted{0};

struct Item {
    explicit Item(char name, HANDLE gate = nullptr) : name(name), gate(gate) {}
    ~Item() { ++g_deleted; }
    char name;
    HANDLE gate; // the handler waits on it before it records the item
    bool pushAgain = false;
};

class CEvent {
public:
    CEvent() : m_handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~CEvent() { CloseHandle(m_handle); }
    operator HANDLE() const { return m_handle; }

private:
    HANDLE m_handle;
};

class COwner;
using Queue = Threading::CWorkerQueue<COwner, Item>;

// Records each item it handles with the thread and apartment it ran in.
class COwner {
public:
    explicit COwner(std::string tag = "") : tag(std::move(tag)) {}
    void Handle(Item* item) {
        started.Set();
        if (item->gate)
            WaitForSingleObject(item->gate, kTimeoutMs);
        APTTYPE type = APTTYPE_MTA;
        APTTYPEQUALIFIER qualifier;
        CoGetApartmentType(&type, &qualifier);
        std::lock_guard guard(lock);
        order += tag + item->name;
        threads.push_back(GetCurrentThreadId());
        singleThreaded = type == APTTYPE_STA;
        if (item->pushAgain && queue) {
            auto again = std::make_unique<Item>('z');
            pushedFromHandler = queue->PushBack(again);
        }
        if (item->name == 'z')
            pushedHandled.Set();
    }
    void Other(Item*) {}

    struct CSignal {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~CSignal() { CloseHandle(event); }
        void Set() { SetEvent(event); }
        bool Wait() { return WaitForSingleObject(event, kTimeoutMs) == WAIT_OBJECT_0; }
    } started, pushedHandled;
    std::string tag;
    std::mutex lock;
    std::string order;
    std::vector<DWORD> threads;
    bool singleThreaded = false;
    bool pushedFromHandler = false;
    Queue* queue = nullptr;
};

struct Counted {
    int before = g_deleted;
    int Deleted() const { return g_deleted - before; }
};

bool Push(Queue& queue, char name, HANDLE gate = nullptr, bool front = false) {
    auto item = std::make_unique<Item>(name, gate);
    return front ? queue.PushFront(item) : queue.PushBack(item);
}

// Starts the worker, holds it in the handler of item 'g' until the gate opens and queues the named
// items behind it.
::testing::AssertionResult StartHeld(Queue& queue, COwner& owner, HANDLE gate, const char* queued = "") {
    queue.Start(&owner, &COwner::Handle);
    if (!Push(queue, 'g', gate) || !owner.started.Wait())
        return ::testing::AssertionFailure() << "the worker did not take the gated item";
    for (const char* name = queued; *name; ++name)
        if (!Push(queue, *name))
            return ::testing::AssertionFailure() << "item " << *name << " was refused";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(WorkerQueue, PushesBeforeStartAndAfterStopStayWithTheCaller) {
    Counted counted;
    COwner owner;
    Queue queue(true);
    auto item = std::make_unique<Item>('a');
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_FALSE(queue.PushBack(item));
    EXPECT_FALSE(queue.PushFront(item));
    queue.Start(&owner, &COwner::Handle);
    EXPECT_TRUE(queue.IsRunning());
    queue.Stop(false);
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_FALSE(queue.PushBack(item));
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(counted.Deleted(), 0);
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST(WorkerQueue, SecondStartKeepsTheFirstOwnerAndThread) {
    COwner first("1"), second("2");
    Queue queue(true);
    queue.Start(&first, &COwner::Handle);
    queue.Start(&second, &COwner::Other);
    ASSERT_TRUE(Push(queue, 'a'));
    ASSERT_TRUE(Push(queue, 'b'));
    queue.Stop(false);
    EXPECT_EQ(first.order, "1a1b");
    EXPECT_EQ(second.order, "");
    ASSERT_EQ(first.threads.size(), 2u);
    EXPECT_EQ(first.threads[0], first.threads[1]);
    EXPECT_NE(first.threads[0], GetCurrentThreadId());
    EXPECT_TRUE(first.singleThreaded);
}

TEST(WorkerQueue, FrontPushesRunFirstAndStopDrainsTheList) {
    Counted counted;
    COwner owner;
    Queue queue(true);
    CEvent gate;
    ASSERT_TRUE(StartHeld(queue, owner, gate, "AB"));
    ASSERT_TRUE(Push(queue, 'C', nullptr, true));
    EXPECT_EQ(queue.GetCount(), 3u);
    SetEvent(gate);
    queue.Stop(true);
    EXPECT_EQ(owner.order, "gCAB");
    EXPECT_EQ(counted.Deleted(), 4);
    queue.Stop(false); // a second stop returns at once
    EXPECT_EQ(owner.order, "gCAB");
}

HANDLE g_timerGate = nullptr;

TEST(WorkerQueue, AStopWhileAnotherIsUnderWayReturnsOnlyOnceTheWorkerHasEnded) {
    COwner owner;
    Queue queue(true);
    CEvent gate;
    ASSERT_TRUE(StartHeld(queue, owner, gate));
    std::thread first([&] { queue.Stop(false); });
    // Refused once the first stop has begun; a refused item stays with the caller.
    for (auto item = std::make_unique<Item>('x'); queue.PushBack(item); item = std::make_unique<Item>('x'))
        SwitchToThread();
    // The gate opens only from the second stop's own wait, which dispatches the timer.
    g_timerGate = gate;
    const UINT_PTR timer =
        SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) { SetEvent(g_timerGate); });
    queue.Stop(true);
    std::string order;
    {
        std::lock_guard guard(owner.lock);
        order = owner.order;
    }
    SetEvent(gate);
    first.join();
    KillTimer(nullptr, timer);
    EXPECT_EQ(order.substr(0, 1), "g") << "the second stop returned while the worker still ran";
}

// The gate opens from the stopping thread's own wait, so the handler pushes only once the stop has
// begun; an item accepted then would run after the control was told the queue closed.
TEST(WorkerQueue, AHandlerPushDuringStopIsRefused) {
    Counted counted;
    COwner owner;
    Queue queue(true);
    owner.queue = &queue;
    CEvent gate;
    queue.Start(&owner, &COwner::Handle);
    auto item = std::make_unique<Item>('g', gate);
    item->pushAgain = true;
    ASSERT_TRUE(queue.PushBack(item));
    ASSERT_TRUE(owner.started.Wait());
    std::thread stopping([&] {
        g_timerGate = gate;
        const UINT_PTR timer =
            SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) { SetEvent(g_timerGate); });
        queue.Stop(true);
        KillTimer(nullptr, timer);
    });
    stopping.join();
    EXPECT_FALSE(owner.pushedFromHandler);
    EXPECT_EQ(owner.order, "g");
    EXPECT_EQ(counted.Deleted(), 2); // the gated item, and the refused one its handler kept
}

// Stop resumes a paused worker, which then runs what is queued before it ends.
TEST(WorkerQueue, StopOfAPausedQueueRunsTheQueuedItems) {
    COwner owner;
    Queue queue(true);
    CEvent gate;
    ASSERT_TRUE(StartHeld(queue, owner, gate, "AB"));
    queue.Pause(false); // the worker parks as soon as the gated item is done
    SetEvent(gate);
    CEvent stopped;
    std::thread stopping([&] {
        queue.Stop(false);
        SetEvent(stopped);
    });
    const bool returned = WaitForSingleObject(stopped, kTimeoutMs) == WAIT_OBJECT_0;
    if (!returned)
        queue.Resume();
    stopping.join();
    EXPECT_TRUE(returned) << "the stop waited for a paused worker";
    EXPECT_EQ(owner.order, "gAB");
}

TEST(WorkerQueue, RemoveIfTakesQueuedItemsWhileTheRunningOneCompletes) {
    struct CAll : Threading::CPredicateBase<Item> {
        bool operator()(Item*) override { return true; }
    } all;
    struct COnlyB : Threading::CPredicateBase<Item> {
        bool operator()(Item* item) override { return item->name == 'B'; }
    } onlyB;
    Threading::CPredicateBase<Item> none;
    Counted counted;
    COwner owner;
    Queue queue(true);
    CEvent gate;
    ASSERT_TRUE(StartHeld(queue, owner, gate, "ABCB"));
    EXPECT_EQ(queue.RemoveIf(none), 0u);
    EXPECT_EQ(queue.RemoveIf(onlyB), 2u);
    EXPECT_EQ(queue.RemoveIf(all), 2u);
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(counted.Deleted(), 4);
    SetEvent(gate);
    queue.Stop(false);
    EXPECT_EQ(owner.order, "g");
    EXPECT_EQ(counted.Deleted(), 5);
}

TEST(WorkerQueue, PushIntoAnEmptyPausedQueueReleasesTheWorker) {
    COwner owner;
    Queue queue(true);
    queue.Start(&owner, &COwner::Handle);
    queue.Pause(true);
    ASSERT_TRUE(Push(queue, 'a'));
    EXPECT_TRUE(owner.started.Wait());
    queue.Stop(false);
    EXPECT_EQ(owner.order, "a");
}

TEST(WorkerQueue, HandlerMayPushIntoItsOwnQueue) {
    COwner owner;
    Queue queue(true);
    owner.queue = &queue;
    queue.Start(&owner, &COwner::Handle);
    auto item = std::make_unique<Item>('a');
    item->pushAgain = true;
    ASSERT_TRUE(queue.PushBack(item));
    EXPECT_TRUE(owner.pushedHandled.Wait());
    queue.Stop(false);
    EXPECT_TRUE(owner.pushedFromHandler);
    EXPECT_EQ(owner.order, "az");
}

TEST(WorkerQueue, DestroyingARunningQueueEndsItsWorkerFirst) {
    Counted counted;
    COwner owner;
    {
        Queue queue(false);
        queue.Start(&owner, &COwner::Handle);
        ASSERT_TRUE(Push(queue, 'a'));
        ASSERT_TRUE(Push(queue, 'b'));
    }
    EXPECT_EQ(owner.order, "ab");
    EXPECT_EQ(counted.Deleted(), 2);
    EXPECT_FALSE(owner.singleThreaded);
}
