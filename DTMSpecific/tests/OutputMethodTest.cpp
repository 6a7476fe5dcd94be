#include "DTMSpecific/tests/FullLayer.h"

namespace {

using Kind = PageKind;

const UserStep kLoopNotice = Ack(L"remove_loop_from_auto");
const UserStep kLeaveFixedCurrent = Wait(L"leave_fixed_current_mode_1", 3);

class OutputMethods : public DeviceMethodRun {
protected:
    // Commands 40, 45 and 46 echo their request.
    void AnswerCurrent(float current, BYTE code = 0) { access.AnswerCode(code, HexFloat(current)); }
    static std::vector<std::wstring> Currents(std::initializer_list<float> values) {
        std::vector<std::wstring> hex;
        for (float v : values)
            hex.push_back(HexFloat(v));
        return hex;
    }
};

class LoopTest : public OutputMethods {
protected:
    static constexpr LONG kId = 20020;
    static UserStep Menu(int choice) { return Pick(L"choose_analog_output_level", choice); }
};

// A fixed value swaps return_to_normal for leave_fixed_current_mode, which sends 0 until the device
// takes it and then gives the closing notice itself.
TEST_F(LoopTest, AFixedValueIsLeftByTheStopMethod) {
    AnswerCurrent(4.0f);
    AnswerCurrent(0.0f, 7);
    AnswerCurrent(0.0f);
    Run(kId, {kLoopNotice, Menu(0), Msg(L"fld_dev_otpt_fixed"), Menu(4), kLeaveFixedCurrent,
              kLeaveFixedCurrent, ReturnToNormal()});
    EXPECT_EQ(Requests(40), Currents({4.0f, 0.0f, 0.0f}));
}

TEST_F(LoopTest, TheSequenceSkipsThePageOfARefusedValue) {
    for (BYTE code : {0, 0, 3, 0, 0})
        AnswerCurrent(0.0f, code);
    AnswerCurrent(0.0f);
    const UserStep fixed = Ack(L"fld_dev_otpt_fixed");
    Run(kId,
        {kLoopNotice, Menu(3), fixed, fixed, fixed, fixed, Menu(4), kLeaveFixedCurrent, ReturnToNormal()});
    EXPECT_EQ(Requests(40), Currents({4.0f, 8.0f, 12.0f, 16.0f, 20.0f, 0.0f}));
}

TEST_F(LoopTest, BeforeAnyFixedValueOnlyTheLoopNoticeStopRuns) {
    Run(kId, {kLoopNotice, CancelOn(Kind::Select, L"choose_analog_output_level"), ReturnToNormal()});
    EXPECT_TRUE(Commands().empty());

    AnswerCurrent(20.0f, 5);
    Run(kId, {kLoopNotice, Menu(1), Wait(L"abort_last_error", 2), ReturnToNormal()});
    EXPECT_EQ(Requests(40), Currents({20.0f}));
}

TEST_F(LoopTest, AnEnteredValueGoesOut) {
    AnswerCurrent(12.5f);
    AnswerCurrent(0.0f);
    Run(kId, {kLoopNotice, Menu(2), Enter(L"loop_output", L"12.5"), Msg(L"fld_dev_otpt_fixed"), Menu(4),
              kLeaveFixedCurrent, ReturnToNormal()});
    EXPECT_EQ(Requests(40), Currents({12.5f, 0.0f}));
}

// Stopping would leave the loop current fixed, so only a cancel ends the repetition.
TEST_F(LoopTest, LeavingFixedCurrentRepeatsUntilCancelled) {
    access.defaultReply = CScriptedHartAccess::Reply{HexFloat(0.0f), CHARTStatus(0, STATUS_RESPONSE_CODE, 7)};
    Run(kId, {kLoopNotice, Menu(4), kLeaveFixedCurrent, kLeaveFixedCurrent,
              CancelMethodOn(L"leave_fixed_current_mode_1", 3)});
    EXPECT_EQ(Requests(40), Currents({0.0f, 0.0f}));
}

class DacTrim : public OutputMethods {
protected:
    static constexpr LONG kId = 20022;
};

TEST_F(DacTrim, ARefusedReadingIsAskedAgainAt4mA) {
    AnswerProtection();
    AnswerCurrent(4.0f);
    AnswerCurrent(4.1f, 3);
    AnswerCurrent(4.05f);
    AnswerCurrent(20.0f);
    AnswerCurrent(20.1f);
    AnswerCurrent(0.0f);
    std::vector<ShownPage> pages =
        Run(kId, {kLoopNotice, Ack(L"connect_reference_meter"), Ack(L"transmitter_dac_trim_4"),
                  Enter(L"enter_meter_value", L"4.1"), Enter(L"enter_meter_value", L"4.05"),
                  Pick(L"transmitter_dac_trim_5", 0), Ack(L"setting_fld_dev_20_ma"),
                  Enter(L"enter_meter_value", L"20.1"), Pick(L"transmitter_dac_trim_6", 0),
                  kLeaveFixedCurrent, ReturnToNormal()});
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 40, 45, 45, 40, 46, 40}));
    EXPECT_EQ(Requests(45), Currents({4.1f, 4.05f}));
    EXPECT_EQ(Requests(46), Currents({20.1f}));
    EXPECT_EQ(Requests(40), Currents({4.0f, 20.0f, 0.0f}));
    // The second entry starts from 4 mA again, not from the refused reading.
    ASSERT_GE(pages.size(), 5u);
    EXPECT_NE(pages[4].xml.find(L"4.000"), std::wstring::npos);
    EXPECT_EQ(pages[4].xml.find(L"4.100"), std::wstring::npos);
}

class ScaledTrim : public OutputMethods {
protected:
    static constexpr LONG kId = 20015;
    static UserStep Scale(int choice) { return Pick(L"trim_scaled_from_low_to_high", choice); }
    static std::vector<UserStep> Bounds(const wchar_t* low, const wchar_t* high) {
        return {Enter(L"set_scale_lo_output_value", low), Enter(L"set_scale_hi_output_value", high)};
    }
};

TEST_F(ScaledTrim, ReadingsInTheUserScaleBecomeMilliamperes) {
    AnswerProtection();
    AnswerCurrent(4.0f);
    AnswerCurrent(4.0f);
    AnswerCurrent(20.0f);
    AnswerCurrent(20.0f);
    AnswerCurrent(0.0f);
    std::vector<ShownPage> pages =
        Run(kId, Join({{kLoopNotice, Scale(1)},
                       Bounds(L"0", L"100"),
                       {Scale(0), Ack(L"connect_reference_meter"), Ack(L"scaled_dac_trim_5"),
                        Enter(L"enter_meter_value", L"0"), Pick(L"scaled_otpt_low_eq_dev", 0),
                        Ack(L"scaled_dac_trim_6"), Enter(L"enter_meter_value", L"100"),
                        Pick(L"scaled_otpt_high_eq_dev", 0), kLeaveFixedCurrent, ReturnToNormal()}}));
    EXPECT_EQ(Requests(45), Currents({4.0f}));
    EXPECT_EQ(Requests(46), Currents({20.0f}));
    // The scale question shows the locals it names: first the defaults, then the entered bounds.
    ASSERT_GE(pages.size(), 5u);
    EXPECT_NE(pages[1].text.find(L"from 4.00 to 20.00"), std::wstring::npos) << text::ToUtf8(pages[1].text);
    EXPECT_NE(pages[4].text.find(L"from 0.00 to 100.00"), std::wstring::npos) << text::ToUtf8(pages[4].text);
}

TEST_F(ScaledTrim, EqualBoundsAreAskedForAgain) {
    AnswerProtection();
    Run(kId, Join({{kLoopNotice, Scale(1)},
                   Bounds(L"5", L"5"),
                   {Ack(L"high_low_0_invalid")},
                   Bounds(L"0", L"100"),
                   {Scale(0), CancelOn(Kind::Acknowledge, L"connect_reference_meter"), ReturnToNormal()}}));
    EXPECT_EQ(Commands(), std::vector<BYTE>{214});
}

// A refused entry leaves the variable as it was; the page comes again rather than that value
// going out as the user's.
TEST_F(OutputMethods, ARefusedEntryIsAskedForAgain) {
    const UserStep refusedReading = Enter(L"enter_meter_value", L"abc");
    const struct {
        const char* method;
        LONG id;
        bool protection;
        std::vector<float> currents; // the replies in order
        std::vector<UserStep> script;
        BYTE command;
        std::vector<float> sent;
    } cases[] = {
        {"loop test",
         20020,
         false,
         {12.5f, 0.0f},
         {kLoopNotice, Pick(L"choose_analog_output_level", 2), Enter(L"loop_output", L"abc"),
          Enter(L"loop_output", L"12.5"), Msg(L"fld_dev_otpt_fixed"), Pick(L"choose_analog_output_level", 4),
          kLeaveFixedCurrent, ReturnToNormal()},
         40,
         {12.5f, 0.0f}},
        {"trim",
         20022,
         true,
         {4.0f, 4.05f, 20.0f, 20.1f, 0.0f},
         {kLoopNotice, Ack(L"connect_reference_meter"), Ack(L"transmitter_dac_trim_4"), refusedReading,
          Enter(L"enter_meter_value", L"4.05"), Pick(L"transmitter_dac_trim_5", 0),
          Ack(L"setting_fld_dev_20_ma"), Enter(L"enter_meter_value", L"20.1"),
          Pick(L"transmitter_dac_trim_6", 0), kLeaveFixedCurrent, ReturnToNormal()},
         45,
         {4.05f}},
        {"scaled trim",
         20015,
         true,
         {4.0f, 4.0f, 20.0f, 20.0f, 0.0f},
         {kLoopNotice, Pick(L"trim_scaled_from_low_to_high", 1), Enter(L"set_scale_lo_output_value", L"abc"),
          Enter(L"set_scale_lo_output_value", L"0"), Enter(L"set_scale_hi_output_value", L"100"),
          Pick(L"trim_scaled_from_low_to_high", 0), Ack(L"connect_reference_meter"),
          Ack(L"scaled_dac_trim_5"), refusedReading, Enter(L"enter_meter_value", L"50"),
          Pick(L"scaled_otpt_low_eq_dev", 0), Ack(L"scaled_dac_trim_6"), Enter(L"enter_meter_value", L"100"),
          Pick(L"scaled_otpt_high_eq_dev", 0), kLeaveFixedCurrent, ReturnToNormal()},
         45,
         {12.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        access.exchanges.clear();
        if (c.protection)
            AnswerProtection();
        for (float current : c.currents)
            AnswerCurrent(current);
        Run(c.id, c.script);
        std::vector<std::wstring> sent;
        for (float v : c.sent)
            sent.push_back(HexFloat(v));
        EXPECT_EQ(Requests(c.command), sent);
    }
}

TEST_F(OutputMethods, ACancelledBurnoutSimulationIsCleared) {
    access.AnswerCode(0);
    access.AnswerCode(0);
    access.AnswerCode(0);
    Run(20016, {kLoopNotice, Ack(L"burnout_simulation_method_1"), Pick(L"burnout_simulation_method_2", 0),
                CancelOn(Kind::Select, L"burnout_simulation_method_2"),
                Msg(L"burnout_simulation_clear_method_1"), ReturnToNormal()});
    EXPECT_EQ(Requests(217), (std::vector<std::wstring>{L"01", L"01", L"00"}));
}

TEST_F(OutputMethods, AForcedContactOutputIsReleased) {
    const struct {
        LONG id;
        const wchar_t* name;
        const wchar_t* state;
    } methods[] = {{20011, L"open_contact_output_method", L"02"},
                   {20012, L"closed_contact_output_method", L"03"}};
    for (const auto& m : methods) {
        SCOPED_TRACE(text::ToUtf8(m.name));
        access.exchanges.clear();
        access.AnswerCode(0, m.state);
        access.AnswerCode(0, m.state);
        access.AnswerCode(0);
        const std::wstring name = m.name;
        Run(m.id, {kLoopNotice, Ack(name + L"_1"), Pick(name + L"_3", 0), Pick(name + L"_3", 1),
                   Msg(L"clear_contact_output_method_1"), ReturnToNormal()});
        EXPECT_EQ(Commands(), (std::vector<BYTE>{210, 210, 211}));
        EXPECT_EQ(Requests(210), (std::vector<std::wstring>{m.state, m.state}));
    }
    // A refused release keeps the closing notice back: the output may still be forced.
    access.exchanges.clear();
    access.AnswerCode(0, L"02");
    access.AnswerCode(7);
    Run(20011, {kLoopNotice, Ack(L"open_contact_output_method_1"), Pick(L"open_contact_output_method_3", 1),
                Msg(L"clear_contact_output_method_1"), Wait(L"clear_contact_output_method_2", 3)});
}

} // namespace
