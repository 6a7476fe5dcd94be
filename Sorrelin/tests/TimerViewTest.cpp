#include "Sorrelin/timerview.h"

#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/ViewTestControl.h"

#include "platform/ui/Input.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the thread of every refresh round.
class CRefreshOwner : public ICyclicRefresh {
public:
    void RefreshCyclic() override { threads.push_back(::GetCurrentThreadId()); }
    int Rounds() const { return static_cast<int>(threads.size()); }

    std::vector<DWORD> threads;
};

class TimerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, view.Create(host));
        view.SetController(&controller);
    }

    // Moves the clock and lets the due ticks arrive.
    int RoundsAfter(DWORD milliseconds) {
        clock.Advance(milliseconds);
        robot.PumpUntilIdle();
        return owner.Rounds();
    }

    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
    uitest::CViewHost host;
    uitest::CRecordingController controller;
    ui::CRobot robot;
    CRefreshOwner owner;
    CTimerView view{&owner};
};

TEST_F(TimerViewTest, TicksRefreshTheOwnerOnTheUserInterfaceThreadEveryPeriod) {
    view.StartTimer(1000);
    EXPECT_TRUE(view.IsRunning());
    EXPECT_EQ(0, RoundsAfter(999));
    EXPECT_EQ(1, RoundsAfter(1));
    EXPECT_EQ(2, RoundsAfter(1000));
    for (DWORD thread : owner.threads)
        EXPECT_EQ(::GetCurrentThreadId(), thread);

    // Hidden and unknown to the controller throughout.
    EXPECT_FALSE(view.IsWindowVisible());
    EXPECT_TRUE(controller.calls.empty());
}

TEST_F(TimerViewTest, AStartWhileRunningReplacesThePeriodAndAStopEndsTheTicks) {
    view.StartTimer(1000);
    view.StartTimer(3000);
    EXPECT_EQ(0, RoundsAfter(2999));
    EXPECT_EQ(1, RoundsAfter(1));

    view.StopTimer();
    EXPECT_FALSE(view.IsRunning());
    EXPECT_EQ(1, RoundsAfter(10000));

    // Stopping again, or a view never started, changes nothing; a new start ticks again.
    view.StopTimer();
    view.StartTimer(500);
    EXPECT_EQ(2, RoundsAfter(500));
}

TEST_F(TimerViewTest, ATimerMessageOfAnyIdIsARefreshRound) {
    for (WPARAM id : {WPARAM{10}, WPARAM{77}})
        EXPECT_EQ(0, view.SendMessage(WM_TIMER, id, 0));
    EXPECT_EQ(2, owner.Rounds());
}

TEST_F(TimerViewTest, TheTimerEndsWithTheView) {
    auto gone = std::make_unique<CTimerView>(&owner);
    ASSERT_NE(nullptr, gone->Create(host));
    const HWND window = gone->GetWindow();
    gone->StartTimer(1000);
    gone.reset();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(0, RoundsAfter(5000));
}

TEST(TimerViewWithoutWindow, StartsNoTimer) {
    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
    CRefreshOwner owner;
    CTimerView view(&owner);
    view.StartTimer(100);
    EXPECT_FALSE(view.IsRunning());
    clock.Advance(1000);
    ui::CRobot().PumpUntilIdle();
    EXPECT_EQ(0, owner.Rounds());
}

} // namespace
