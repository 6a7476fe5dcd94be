#include "dtmbase/communication/ResponseWaiter.h"

#include "dtmbase/communication/tests/ApartmentThread.h"
#include "platform/win32/Message.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

constexpr DWORD kLongMs = 20000;

std::unique_ptr<CCommunicationJob> Answered(LONG kind, const std::wstring& invokeId,
                                            const std::wstring& response) {
    auto job = std::make_unique<CCommunicationJob>(kind, invokeId, L"<request/>", false);
    job->SetResponse(response);
    return job;
}

CCommunicationJob Pattern(LONG kind, const std::wstring& invokeId) {
    CCommunicationJob pattern;
    pattern.SetKind(kind);
    pattern.SetInvokeId(invokeId);
    return pattern;
}

// A waiting thread whose wait pumps its messages, so that work posted to it runs while it waits.
struct CWaitingThread {
    explicit CWaitingThread(CResponseWaiter& waiter, CCommunicationJob pattern, DWORD timeoutMs = kLongMs)
        : done(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          waiting(CreateEventW(nullptr, TRUE, FALSE, nullptr)), pattern(std::move(pattern)) {
        thread.Post([this, &waiter, timeoutMs] {
            result = waiter.Wait(this->pattern, timeoutMs);
            SetEvent(done);
        });
        thread.Post([this] { SetEvent(waiting); });
        EXPECT_EQ(WaitForSingleObject(waiting, kLongMs), WAIT_OBJECT_0) << "the thread did not start waiting";
    }
    ~CWaitingThread() {
        thread.Stop();
        CloseHandle(done);
        CloseHandle(waiting);
    }
    int Result() {
        EXPECT_EQ(WaitForSingleObject(done, kLongMs), WAIT_OBJECT_0) << "the wait did not end";
        return result;
    }

    HANDLE done;
    HANDLE waiting;
    CCommunicationJob pattern;
    std::atomic<int> result{-1};
    CApartmentThread thread;
};

} // namespace

TEST(CommunicationJob, MatchesByEmptyPatternInvokeIdOrKind) {
    struct Case {
        LONG patternKind;
        const wchar_t* patternId;
        LONG jobKind;
        const wchar_t* jobId;
        bool matches;
    };
    const Case cases[] = {
        {CCommunicationJob::KIND_ANY, L"", CCommunicationJob::KIND_TRANSACTION, L"x", true},
        {CCommunicationJob::KIND_ANY, L"x", CCommunicationJob::KIND_CONNECT, L"x", true},
        {CCommunicationJob::KIND_ANY, L"x", CCommunicationJob::KIND_CONNECT, L"X", false},
        {CCommunicationJob::KIND_ANY, L"x", CCommunicationJob::KIND_CONNECT, L"", false},
        {CCommunicationJob::KIND_DISCONNECT, L"a", CCommunicationJob::KIND_DISCONNECT, L"b", true},
        {CCommunicationJob::KIND_DISCONNECT, L"", CCommunicationJob::KIND_CONNECT, L"b", false},
        {CCommunicationJob::KIND_CONNECT, L"a", CCommunicationJob::KIND_TRANSACTION, L"b", false},
    };
    for (const Case& c : cases) {
        CCommunicationJob job(c.jobKind, c.jobId, L"", false);
        EXPECT_EQ(job.Matches(Pattern(c.patternKind, c.patternId)), c.matches)
            << c.patternKind << " '" << c.patternId << "' vs " << c.jobKind << " '" << c.jobId << "'";
    }
}

TEST(CommunicationJob, AnswerAndFailureReplaceEachOther) {
    CCommunicationJob job(CCommunicationJob::KIND_TRANSACTION, L"id", L"<r/>", true);
    EXPECT_FALSE(job.IsDone());
    job.SetResponse(L"<a/>");
    EXPECT_TRUE(job.IsDone());
    EXPECT_FALSE(job.HasFailed());
    job.SetFailed();
    EXPECT_TRUE(job.HasFailed());
    EXPECT_EQ(job.GetResponse(), L"");
    CCommunicationJob copy;
    job.CopyTo(copy);
    EXPECT_EQ(copy.GetInvokeId(), L"id");
    EXPECT_EQ(copy.GetRequest(), L"<r/>");
    EXPECT_TRUE(copy.GetUserFlag());
    EXPECT_TRUE(copy.HasFailed());
}

TEST(ResponseWaiter, QueuedAnswersAreTakenOldestFirstWithoutBlocking) {
    CResponseWaiter waiter;
    EXPECT_TRUE(waiter.OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"t1", L"<first/>")));
    EXPECT_TRUE(waiter.OnResponse(Answered(CCommunicationJob::KIND_CONNECT, L"c1", L"<second/>")));

    CCommunicationJob byId = Pattern(CCommunicationJob::KIND_ANY, L"c1");
    EXPECT_EQ(waiter.Wait(byId, INFINITE), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_EQ(byId.GetResponse(), L"<second/>");
    CCommunicationJob any = Pattern(CCommunicationJob::KIND_ANY, L"");
    EXPECT_EQ(waiter.Wait(any, INFINITE), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_EQ(any.GetResponse(), L"<first/>");
    // Nothing left: a zero time-out answers at once.
    EXPECT_EQ(waiter.Wait(any, 0), CResponseWaiter::WAIT_RESULT_TIMEOUT);
}

TEST(ResponseWaiter, PurgeAndClearDropQueuedAnswers) {
    CResponseWaiter waiter;
    waiter.OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"a", L"<a/>"));
    waiter.OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"b", L"<b/>"));
    waiter.Purge(L"");
    waiter.Purge(L"a");
    CCommunicationJob pattern = Pattern(CCommunicationJob::KIND_ANY, L"a");
    EXPECT_FALSE(waiter.TakeQueued(pattern));
    waiter.Clear();
    pattern = Pattern(CCommunicationJob::KIND_ANY, L"b");
    EXPECT_FALSE(waiter.TakeQueued(pattern));
}

TEST(ResponseWaiter, AnswerWakesTheWaitingThreadAndASecondWaiterIsBusyAtOnce) {
    CResponseWaiter waiter;
    waiter.SetPumpMessages(true);
    CWaitingThread first(waiter, Pattern(CCommunicationJob::KIND_ANY, L"a"));

    CCommunicationJob second = Pattern(CCommunicationJob::KIND_ANY, L"a");
    EXPECT_EQ(waiter.Wait(second, kLongMs), CResponseWaiter::WAIT_RESULT_BUSY);
    // An answer for someone else is queued, not handed to the waiting thread.
    EXPECT_TRUE(waiter.OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"b", L"<b/>")));
    EXPECT_TRUE(waiter.OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"a", L"<a/>")));
    EXPECT_EQ(first.Result(), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_EQ(first.pattern.GetResponse(), L"<a/>");
    CCommunicationJob queued = Pattern(CCommunicationJob::KIND_ANY, L"b");
    EXPECT_EQ(waiter.Wait(queued, 0), CResponseWaiter::WAIT_RESULT_ANSWERED);
}

TEST(ResponseWaiter, DisablingCancelsTheWaitLaterWaitsAndDeliveries) {
    CResponseWaiter waiter;
    waiter.SetPumpMessages(true);
    waiter.OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"kept", L"<kept/>"));
    {
        CWaitingThread waiting(waiter, Pattern(CCommunicationJob::KIND_ANY, L"a"));
        waiter.Enable(false);
        EXPECT_EQ(waiting.Result(), CResponseWaiter::WAIT_RESULT_CANCELLED);
    }
    CCommunicationJob later = Pattern(CCommunicationJob::KIND_ANY, L"a");
    EXPECT_EQ(waiter.Wait(later, kLongMs), CResponseWaiter::WAIT_RESULT_CANCELLED);
    EXPECT_FALSE(waiter.OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"a", L"<a/>")));
    EXPECT_FALSE(waiter.OnResponse(nullptr));
    // What was queued before stays available.
    CCommunicationJob kept = Pattern(CCommunicationJob::KIND_ANY, L"kept");
    EXPECT_EQ(waiter.Wait(kept, kLongMs), CResponseWaiter::WAIT_RESULT_ANSWERED);

    waiter.Enable(true);
    CCommunicationJob again = Pattern(CCommunicationJob::KIND_ANY, L"a");
    EXPECT_EQ(waiter.Wait(again, 0), CResponseWaiter::WAIT_RESULT_TIMEOUT);
}

TEST(ResponseWaiter, PlainWaitIsCancelledWhetherOrNotItHasStarted) {
    CResponseWaiter waiter;
    std::atomic<int> result{-1};
    std::thread waiting([&] {
        CCommunicationJob pattern = Pattern(CCommunicationJob::KIND_ANY, L"a");
        result = waiter.Wait(pattern, kLongMs);
    });
    waiter.Enable(false);
    waiting.join();
    EXPECT_EQ(result, CResponseWaiter::WAIT_RESULT_CANCELLED);
}

namespace {
constexpr UINT kDeliverMessage = WM_APP + 3;
CResponseWaiter* g_target = nullptr;

LRESULT CALLBACK DeliveringProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kDeliverMessage) {
        g_target->OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"m", L"<m/>"));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
} // namespace

TEST(ResponseWaiter, OnlyThePumpingWaitDispatchesMessages) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DeliveringProc;
    wc.lpszClassName = L"WaiterDeliveringWindow";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"WaiterDeliveringWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(window);
    CResponseWaiter waiter;
    g_target = &waiter;

    // The plain wait leaves the message where it is: the answer cannot come.
    PostMessageW(window, kDeliverMessage, 0, 0);
    CCommunicationJob pattern = Pattern(CCommunicationJob::KIND_ANY, L"m");
    EXPECT_EQ(waiter.Wait(pattern, 50), CResponseWaiter::WAIT_RESULT_TIMEOUT);

    waiter.SetPumpMessages(true);
    EXPECT_EQ(waiter.Wait(pattern, kLongMs), CResponseWaiter::WAIT_RESULT_ANSWERED);
    EXPECT_EQ(pattern.GetResponse(), L"<m/>");
    DestroyWindow(window);
    g_target = nullptr;
}

// The answer comes in the instant the wait gives up: the device has acted on the request, so the
// caller must see the answer, not a time-out or a cancellation.
TEST(ResponseWaiter, AnAnswerDeliveredAsTheWaitEndsOtherwiseIsReceived) {
    struct Case {
        const char* name;
        DWORD waited;
        bool disable;
    };
    const Case cases[] = {{"time-out", WAIT_TIMEOUT, false}, {"cancellation", WAIT_OBJECT_0, true}};
    for (const Case& c : cases) {
        CResponseWaiter waiter;
        waiter.SetWaitPrimitive([&](DWORD, const HANDLE*, DWORD, bool) {
            EXPECT_TRUE(waiter.OnResponse(Answered(CCommunicationJob::KIND_TRANSACTION, L"a", L"<a/>")));
            if (c.disable)
                waiter.Enable(false);
            return c.waited;
        });
        CCommunicationJob pattern = Pattern(CCommunicationJob::KIND_ANY, L"a");
        EXPECT_EQ(waiter.Wait(pattern, 100), CResponseWaiter::WAIT_RESULT_ANSWERED) << c.name;
        EXPECT_EQ(pattern.GetResponse(), L"<a/>") << c.name;
        CCommunicationJob again = Pattern(CCommunicationJob::KIND_ANY, L"a");
        EXPECT_FALSE(waiter.TakeQueued(again)) << c.name;
    }
}
