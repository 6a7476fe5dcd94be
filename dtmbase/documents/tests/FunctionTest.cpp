#include "dtmbase/documents/Function.h"

#include "common/tests/TestServices.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/documents/tests/FunctionDoubles.h"

#include <gtest/gtest.h>

namespace {

TEST(FunctionEntries, AvailabilityOverTheTwelveStates) {
    // One character per state Up .. Zombie: 1 enabled, 0 disabled.
    struct Case {
        LONG availability;
        const char* enabled;
    } cases[] = {
        {0, "000000111010"},
        {1, "111111000101"},
        {2, "111111111111"},
        {5, "111111111111"},
    };
    doctest::CStatusDouble status;
    for (const Case& c : cases) {
        CFunctionBase function(3);
        function.SetStatus(&status);
        function.SetAvailability(c.availability);
        std::string seen;
        for (LONG state = 0; state < DTM_STATE_COUNT; ++state) {
            status.state = state;
            seen += function.IsEnabled(0) ? '1' : '0';
        }
        EXPECT_EQ(seen, c.enabled) << "availability " << c.availability;
    }
    for (LONG state = -1; state <= DTM_STATE_COUNT; ++state)
        EXPECT_EQ(IsCommunicationState(state), state == 6 || state == 7 || state == 8 || state == 10)
            << state;
}

TEST(FunctionEntries, DefaultsPhasesAndActivity) {
    CFunctionBase function(4);
    EXPECT_EQ(function.GetId(), 4);
    EXPECT_TRUE(function.IsVisible(0));
    EXPECT_FALSE(function.IsChecked(0));
    EXPECT_FALSE(function.HasLabel());
    for (LONG phase = 0; phase <= 4; ++phase)
        EXPECT_TRUE(function.IsEnabled(phase)) << phase;

    function.AddOperationPhase(3);
    EXPECT_TRUE(function.IsEnabled(0));
    EXPECT_TRUE(function.IsEnabled(3));
    EXPECT_FALSE(function.IsEnabled(1));

    function.SetActive(false);
    EXPECT_FALSE(function.IsEnabled(0));
}

TEST(FunctionEntries, LabelIsTheTextOrTheKeyItself) {
    CFakeLanguageTexts texts;
    texts.AddText(L"KNOWN", L"About");
    CFunctionBase function(10);
    function.SetLabel(L"");
    EXPECT_TRUE(function.HasLabel());
    function.SetLabel(L"KNOWN");
    EXPECT_EQ(function.GetLabel(), L"About");
    function.SetLabel(L"MISSING_KEY");
    EXPECT_EQ(function.GetLabel(), L"MISSING_KEY");
}

TEST(FunctionEntries, ActiveXFunctionIsDisabledWhileItsControlIsOpen) {
    CControlRegistryDouble controls;
    CFunctionActiveX function(3, L"Sorrelin.KorvanePyrel1Ctrl", &controls);
    EXPECT_TRUE(function.IsEnabled(0));
    controls.open.insert({L"Sorrelin.KorvanePyrel1Ctrl", 4});
    EXPECT_TRUE(function.IsEnabled(0));
    controls.open.insert({L"Sorrelin.KorvanePyrel1Ctrl", 3});
    EXPECT_FALSE(function.IsEnabled(0));
    controls.open.clear();
    EXPECT_TRUE(function.IsEnabled(0));
    EXPECT_EQ(function.GetProgId(), L"Sorrelin.KorvanePyrel1Ctrl");
}

TEST(FunctionEntries, ActiveXExecuteReportsWhatTheFrameAnswered) {
    CControlRegistryDouble controls;
    CFinishedRecorder events;
    CFunctionActiveX function(3, L"P", &controls);
    function.Execute(L"inv-1", &events);
    controls.accept = false;
    function.Execute(L"inv-2", &events);
    function.Execute(L"inv-3", nullptr);
    EXPECT_EQ(controls.requested, (std::vector<LONG>{3, 3, 3}));
    EXPECT_EQ(events.finished,
              (std::vector<std::pair<std::wstring, bool>>{{L"inv-1", true}, {L"inv-2", false}}));
}

} // namespace
