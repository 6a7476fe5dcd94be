#include "DTMSpecific/tests/FullLayer.h"

namespace {

using Kind = PageKind;

const std::vector<UserStep> kToTheLoopNotice = {Ack(L"remove_loop_from_auto"),
                                                Ack(L"this_will_affect_snsr_cal")};
const UserStep kReturnToNormal = Msg(L"loop_may_be_returned_to_auto");

class ZeroTrim : public DeviceMethodRun {
protected:
    static constexpr LONG kId = 20018;
    // One pass from "apply_0_input_to_snsr" to command 43.
    void AnswerPass(float pressure, BYTE trimCode) {
        AnswerPressure(pressure);
        AnswerSensor(100.0f);
        access.AnswerCode(trimCode);
    }
};

// The protection check ends the run before the loop notice: no abort method runs.
TEST_F(ZeroTrim, TheProtectionCheckEndsWithItsPageAndNoAbortMethod) {
    const struct {
        BYTE code;
        BYTE software;
        BYTE hardware;
        UserStep page;
    } cases[] = {
        {16, 0, 0, Wait(L"zero_trim_1", 3)},
        {0, 0, 1, Msg(L"zero_trim_2")},
        {0, 1, 0, Msg(L"zero_trim_3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.page.key));
        access.exchanges.clear();
        if (c.code)
            access.AnswerCode(c.code);
        else
            AnswerProtection(c.software, c.hardware);
        Run(kId, {c.page});
        EXPECT_EQ(Commands(), std::vector<BYTE>{214});
    }
}

TEST_F(ZeroTrim, WarnsAboveFivePercentOfTheUpperSensorLimit) {
    for (float pressure : {6.0f, 5.0f, -6.0f}) {
        SCOPED_TRACE(pressure);
        access.exchanges.clear();
        AnswerProtection();
        AnswerPass(pressure, 0);
        access.AnswerCode(0, HexZeros(25));
        std::vector<UserStep> warning;
        if (pressure != 5.0f)
            warning.push_back(Ack(L"zero_trim_6"));
        Run(kId,
            Join({kToTheLoopNotice,
                  {Ack(L"apply_0_input_to_snsr")},
                  warning,
                  {Wait(L"snsr_input_stabilizing", 3), Wait(L"snsr_zero_succeeded", 3), kReturnToNormal}}));
        EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 1, 14, 43, 194}));
        EXPECT_EQ(Requests(43), std::vector<std::wstring>{L""});
    }
}

TEST_F(ZeroTrim, AProcessValueRefusalAsksToTryAgain) {
    AnswerProtection();
    AnswerPass(1.0f, 9);
    AnswerPass(1.0f, 10);
    Run(kId, Join({kToTheLoopNotice,
                   {Ack(L"apply_0_input_to_snsr"), Wait(L"snsr_input_stabilizing", 3),
                    Pick(L"zero_the_input_and_try_again", 0), Ack(L"apply_0_input_to_snsr"),
                    Wait(L"snsr_input_stabilizing", 3), Pick(L"zero_the_input_and_try_again", 1),
                    kReturnToNormal}}));
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 1, 14, 43, 1, 14, 43}));
}

TEST_F(ZeroTrim, AnyOtherRefusalIsTheLastErrorStop) {
    AnswerProtection();
    AnswerPass(1.0f, 7);
    Run(kId, Join({kToTheLoopNotice,
                   {Ack(L"apply_0_input_to_snsr"), Wait(L"snsr_input_stabilizing", 3),
                    Wait(L"abort_last_error", 2), kReturnToNormal}}));
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 1, 14, 43}));
}

TEST_F(ZeroTrim, ACancelAfterTheLoopNoticeStillReturnsTheLoop) {
    AnswerProtection();
    Run(kId, {Ack(L"remove_loop_from_auto"), CancelOn(Kind::Acknowledge, L"this_will_affect_snsr_cal"),
              kReturnToNormal});
    EXPECT_EQ(Commands(), std::vector<BYTE>{214});
}

} // namespace
