#include "common/ProgressTickerImpl.h"

#include "common/BaseException.h"
#include "common/Threading.h"
#include "common/tests/ThreadTestSupport.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct Report {
    std::wstring title;
    SHORT percent;
    bool show;
    DWORD tick;
};

// Records every report with its time; tests wait for a number of reports or for a run's end.
class CRecordingSink : public IProgressSink, public IProgressFinished {
public:
    void SignalProgress(const std::wstring& title, SHORT percent, bool show) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back({title, percent, show, GetTickCount()});
        if (!show)
            ++m_runsEnded;
        m_changed.notify_all();
    }
    void OnProgressFinished() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_finishedCalls;
        m_finishedAt = m_reports.size();
    }

    bool WaitForReports(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kTestTimeoutMs),
                                  [&] { return m_reports.size() >= count; });
    }
    bool WaitForRunEnds(int runs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kTestTimeoutMs),
                                  [&] { return m_runsEnded >= runs; });
    }
    std::vector<Report> Reports() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    int FinishedCalls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finishedCalls;
    }
    // How many reports preceded the finished callback.
    size_t FinishedAt() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finishedAt;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Report> m_reports;
    int m_runsEnded = 0;
    int m_finishedCalls = 0;
    size_t m_finishedAt = 0;
};

std::vector<SHORT> Percents(const std::vector<Report>& reports, size_t count) {
    std::vector<SHORT> result;
    for (size_t i = 0; i < count && i < reports.size(); ++i)
        result.push_back(reports[i].percent);
    return result;
}

template <class Call> void ExpectBaseException(Call call, USHORT code, const std::wstring& message) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), code);
        EXPECT_EQ(e.GetLocation().rfind(L"CProgressTickerImpl::RunProgress (", 0), 0u) << e.GetLocation();
        EXPECT_EQ(e.GetMessage(), message);
    }
}

constexpr DWORD kIntervalMs = 30;
// Timer slack that a loaded machine may add on top of an interval, never taken off it.
constexpr DWORD kEarlyMs = 5;

struct StepCase {
    SHORT step;
    std::vector<SHORT> expected; // the run's first reports, all with the display on
};

class ProgressTickerStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ProgressTickerStepTest, ReportsEachStepPerIntervalAndRestartsAfter100) {
    const StepCase& c = GetParam();
    CRecordingSink sink;
    CProgressTickerImpl ticker;
    ASSERT_TRUE(ticker.Initialize(&sink, nullptr, true));
    ASSERT_TRUE(ticker.RunProgress(kIntervalMs, c.step, L"Closing"));
    EXPECT_EQ(ticker.GetState(), CProgressTicker::STATE_STEP_MODE);
    ASSERT_TRUE(sink.WaitForReports(c.expected.size()));
    EXPECT_EQ(ticker.Stop(false), CProgressTicker::STATE_IDLE);

    const std::vector<Report> reports = sink.Reports();
    EXPECT_EQ(Percents(reports, c.expected.size()), c.expected);
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].title, L"Closing");
        EXPECT_TRUE(reports[i].show) << i;
        if (i > 0) {
            EXPECT_GE(reports[i].tick - reports[i - 1].tick, kIntervalMs - kEarlyMs) << i;
        }
    }
    EXPECT_EQ(reports.back().title, L"Closing");
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_FALSE(reports.back().show);
}

INSTANTIATE_TEST_SUITE_P(Steps, ProgressTickerStepTest,
                         ::testing::Values(StepCase{10, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 10}},
                                           StepCase{30, {0, 30, 60, 90, 100, 30, 60}},
                                           StepCase{100, {0, 100, 100}}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return "Step" + std::to_string(info.param.step);
                         });

TEST(ProgressTicker, TimeModeFollowsTheDurationThenCallsBackAndEnds) {
    CRecordingSink sink;
    CProgressTickerImpl ticker;
    ASSERT_TRUE(ticker.Initialize(&sink, &sink, true));
    ASSERT_TRUE(ticker.RunProgress(300, DWORD{1000}, L"Waiting"));
    EXPECT_EQ(ticker.GetState(), CProgressTicker::STATE_TIME_MODE);
    ASSERT_TRUE(sink.WaitForRunEnds(1));
    EXPECT_EQ(ticker.Stop(false), CProgressTicker::STATE_IDLE);

    const std::vector<Report> reports = sink.Reports();
    ASSERT_GE(reports.size(), 2u);
    const Report& first = reports.front();
    const Report& last = reports.back();
    EXPECT_EQ(first.percent, 0);
    EXPECT_TRUE(first.show);
    EXPECT_EQ(last.percent, 100);
    EXPECT_FALSE(last.show);
    EXPECT_GE(last.tick - first.tick, 1000u - kEarlyMs);
    // Each report in between tells the elapsed part, at the interval or later.
    SHORT previous = 0;
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        const DWORD elapsed = reports[i].tick - first.tick;
        EXPECT_TRUE(reports[i].show);
        EXPECT_GT(reports[i].percent, previous);
        EXPECT_NEAR(reports[i].percent, elapsed / 10.0, 5.0) << i;
        EXPECT_GE(elapsed, 300u * i - kEarlyMs) << i;
        previous = reports[i].percent;
    }
    EXPECT_EQ(sink.FinishedCalls(), 1);
    EXPECT_EQ(sink.FinishedAt(), reports.size() - 1); // before the final report
}

TEST(ProgressTicker, StoppedTimeRunSkipsTheCallback) {
    CRecordingSink sink;
    CProgressTickerImpl ticker;
    ASSERT_TRUE(ticker.Initialize(&sink, &sink, true));
    ASSERT_TRUE(ticker.RunProgress(kIntervalMs, DWORD{600000}, L"Long"));
    ASSERT_TRUE(sink.WaitForReports(2));
    EXPECT_EQ(ticker.Stop(false), CProgressTicker::STATE_IDLE);
    EXPECT_FALSE(sink.Reports().back().show);
    EXPECT_EQ(sink.FinishedCalls(), 0);
}

TEST(ProgressTicker, RunWhileActiveIsRefusedAndKeepsTheRunningParameters) {
    CRecordingSink sink;
    CProgressTickerImpl ticker;
    ASSERT_TRUE(ticker.Initialize(&sink, nullptr, true));
    ASSERT_TRUE(ticker.RunProgress(kIntervalMs, SHORT{30}, L"First"));
    EXPECT_FALSE(ticker.RunProgress(1, SHORT{10}, L"Second"));
    EXPECT_FALSE(ticker.RunProgress(1, DWORD{50}, L"Third"));
    EXPECT_EQ(ticker.GetState(), CProgressTicker::STATE_STEP_MODE);
    ASSERT_TRUE(sink.WaitForReports(4));
    ticker.Stop(false);

    const std::vector<Report> reports = sink.Reports();
    EXPECT_EQ(Percents(reports, 4), (std::vector<SHORT>{0, 30, 60, 90}));
    for (const Report& r : reports)
        EXPECT_EQ(r.title, L"First");
    EXPECT_GE(reports[1].tick - reports[0].tick, kIntervalMs - kEarlyMs);
}

TEST(ProgressTicker, StopOnAnIdleTickerEndsTheNextRunAtItsFirstWait) {
    CRecordingSink sink;
    CProgressTickerImpl ticker;
    ASSERT_TRUE(ticker.Initialize(&sink, nullptr, false));
    EXPECT_EQ(ticker.Stop(true), CProgressTicker::STATE_IDLE);
    EXPECT_TRUE(sink.Reports().empty());

    // With a minute's interval only the stop signal left set can end this run in time.
    ASSERT_TRUE(ticker.RunProgress(60000, SHORT{10}, L"Short"));
    ASSERT_TRUE(sink.WaitForReports(2));
    const std::vector<Report> reports = sink.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].percent, 0);
    EXPECT_FALSE(reports[0].show); // the show flag of Initialize
    EXPECT_EQ(reports[1].percent, 100);
    EXPECT_FALSE(reports[1].show);
    EXPECT_EQ(ticker.Stop(false), CProgressTicker::STATE_IDLE);
}

TEST(ProgressTicker, StatesThroughTheLifecycleAndReinitialisation) {
    CRecordingSink sink;
    CProgressTickerImpl ticker;
    EXPECT_EQ(ticker.GetState(), CProgressTicker::STATE_STOPPED);
    ticker.Terminate(); // nothing to end
    EXPECT_EQ(ticker.Stop(false), CProgressTicker::STATE_STOPPED);

    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(ticker.Initialize(&sink, nullptr, true));
        EXPECT_EQ(ticker.GetState(), CProgressTicker::STATE_IDLE);
        EXPECT_TRUE(ticker.Initialize(&sink, nullptr, true)); // already running: kept
        ASSERT_TRUE(ticker.RunProgress(kIntervalMs, SHORT{50}, L"Run"));
        ASSERT_TRUE(sink.WaitForReports(static_cast<size_t>(round == 1 ? 2 : sink.Reports().size() + 2)));
        // Terminate ends the run with its final report and joins the worker.
        ticker.Terminate();
        EXPECT_EQ(ticker.GetState(), CProgressTicker::STATE_STOPPED);
        ASSERT_TRUE(sink.WaitForRunEnds(round));
        EXPECT_EQ(sink.Reports().back().percent, 100);
        EXPECT_FALSE(sink.Reports().back().show);
    }
}

TEST(ProgressTicker, InvalidRunsThrow528And551) {
    CProgressTickerImpl ticker;
    ExpectBaseException([&] { ticker.RunProgress(10, SHORT{10}, L"x"); }, ERR_CLASS_NOT_INITIALIZED, L"");
    ExpectBaseException([&] { ticker.RunProgress(10, DWORD{100}, L"x"); }, ERR_CLASS_NOT_INITIALIZED, L"");

    CRecordingSink sink;
    ASSERT_TRUE(ticker.Initialize(&sink, nullptr, true));
    ExpectBaseException([&] { ticker.RunProgress(10, SHORT{101}, L"x"); }, ERR_INVALID_ARGUMENT,
                        L"dwPercentStep=101");
    ExpectBaseException([&] { ticker.RunProgress(10, SHORT{-5}, L"x"); }, ERR_INVALID_ARGUMENT,
                        L"dwPercentStep=-5");
    EXPECT_FALSE(ticker.RunProgress(10, DWORD{INFINITE}, L"x"));
    EXPECT_EQ(ticker.GetState(), CProgressTicker::STATE_IDLE);
    ticker.Terminate();
    EXPECT_TRUE(sink.Reports().empty());
}

// Reports by SendMessage to a window of the owner thread, as a sink in the owner's apartment
// would: the owner has to keep handling messages while it stops or terminates the ticker.
class CSendingSink : public IProgressSink {
public:
    explicit CSendingSink(HWND window) : m_window(window) {}
    void SignalProgress(const std::wstring&, SHORT percent, bool) override {
        SendMessageW(m_window, WM_USER, static_cast<WPARAM>(percent), 0);
    }

private:
    HWND m_window;
};

TEST(ProgressTicker, StopAndTerminateServeTheOwnersMessagesWhenAsked) {
    CRecordingWindow window;
    CTestEvent reported;
    window.SignalOn(WM_USER, &reported);
    CSendingSink sink(window.hwnd());
    auto ticker = CreateProgressTicker();
    ASSERT_TRUE(ticker->Initialize(&sink, nullptr, true));
    ASSERT_TRUE(ticker->RunProgress(kIntervalMs, SHORT{25}, L"Sent"));
    ASSERT_TRUE(Threading::WaitForEventWithMessageLoop(reported.ptr(), kTestTimeoutMs));
    EXPECT_EQ(ticker->Stop(true), CProgressTicker::STATE_IDLE);

    reported.Reset();
    ASSERT_TRUE(ticker->RunProgress(kIntervalMs, SHORT{25}, L"Sent"));
    ASSERT_TRUE(Threading::WaitForEventWithMessageLoop(reported.ptr(), kTestTimeoutMs));
    ticker->Terminate();
    EXPECT_EQ(ticker->GetState(), CProgressTicker::STATE_STOPPED);
    const std::vector<UINT> seen = window.Messages();
    EXPECT_GE(std::count(seen.begin(), seen.end(), WM_USER), 4); // 0 and 100 of both runs
}

TEST(ProgressTicker, DestructionDuringARunEndsIt) {
    CRecordingSink sink;
    {
        CProgressTickerImpl ticker;
        ASSERT_TRUE(ticker.Initialize(&sink, nullptr, true));
        ASSERT_TRUE(ticker.RunProgress(kIntervalMs, SHORT{10}, L"Gone"));
        ASSERT_TRUE(sink.WaitForReports(1));
    }
    EXPECT_FALSE(sink.Reports().back().show);
}

} // namespace
