#include "DTMSpecific/tests/FullLayer.h"

#include <cmath>

namespace {

using Kind = PageKind;

class RangingMethods : public DeviceMethodRun {};

TEST_F(RangingMethods, AppliedRangeReadsAgainOrSetsTheRange) {
    const struct {
        LONG id;
        const wchar_t* name;
        BYTE command;
    } methods[] = {{20008, L"applied_zero_method", 37}, {20009, L"applied_span_method", 36}};
    for (const auto& m : methods) {
        SCOPED_TRACE(text::ToUtf8(m.name));
        const std::wstring name = m.name;
        const std::vector<UserStep> hints = {Ack(L"remove_loop_from_auto"), Ack(name + L"_4"),
                                             Ack(L"press_ok_when_pressure_stable")};
        access.exchanges.clear();
        AnswerProtection();
        AnswerPressure(1.5f);
        AnswerPressure(2.5f);
        access.AnswerCode(0);
        AnswerRange(0, 100.0f, 2.5f);
        std::vector<ShownPage> pages = Run(m.id, Join({hints,
                                                       {Pick(name + L"_6", 1), Pick(name + L"_6", 0),
                                                        Wait(L"remove_pressure", 3), ReturnToNormal()}}));
        EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 1, 1, m.command, 15}));
        EXPECT_EQ(Requests(m.command), std::vector<std::wstring>{L""});
        // The prompt shows the pressure just read.
        ASSERT_GE(pages.size(), 5u);
        EXPECT_NE(pages[4].text.find(L"2.5"), std::wstring::npos) << text::ToUtf8(pages[4].text);

        // A refused command stops with its key; any option past the known ones ends quietly.
        access.exchanges.clear();
        AnswerProtection();
        AnswerPressure(1.5f);
        access.AnswerCode(9);
        Run(m.id, Join({hints, {Pick(name + L"_6", 0), Wait(name + L"_8", 3), ReturnToNormal()}}));
        EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 1, m.command}));
        access.exchanges.clear();
        AnswerProtection();
        AnswerPressure(1.5f);
        Run(m.id, Join({hints, {Pick(name + L"_6", 2), ReturnToNormal()}}));
        EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 1}));
    }
}

// The correction at the lower range value warns on a deviation above 5 % and sends what command 15
// read.
TEST_F(RangingMethods, LowerRangeCorrectionCarriesTheReadRange) {
    const struct {
        float pressure;
        float lower;
        bool warns;
    } cases[] = {{12.0f, 0.0f, true}, {12.0f, 8.0f, false}, {-4.0f, 2.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressure);
        access.exchanges.clear();
        AnswerProtection();
        AnswerPressure(c.pressure);
        AnswerSensor(100.0f);
        access.AnswerCode(0,
                          std::wstring(L"0000") + L"07" + HexFloat(100.0f) + HexFloat(c.lower) + HexZeros(6));
        access.AnswerCode(0, L"07" + HexFloat(c.lower));
        access.AnswerCode(0, HexZeros(25));
        std::vector<UserStep> warning;
        if (c.warns)
            warning.push_back(Ack(L"correct_inp_lrv_method_8"));
        Run(20000, Join({{Ack(L"remove_loop_from_auto"), Ack(L"correct_inp_lrv_method_4"),
                          Ack(L"press_ok_when_pressure_stable")},
                         warning,
                         {Wait(L"remove_pressure", 3), ReturnToNormal()}}));
        EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 1, 14, 15, 131, 194}));
        EXPECT_EQ(Requests(131), std::vector<std::wstring>{L"07" + HexFloat(c.lower)});
    }
}

TEST_F(RangingMethods, CorrectionsAndResetsSendTheirOneCommand) {
    AnswerProtection();
    access.AnswerCode(0, HexZeros(5));
    Run(20001, {Ack(L"remove_loop_from_auto"), Ack(L"correct_inp_urv_method_4"),
                Ack(L"press_ok_when_pressure_stable"), Wait(L"remove_pressure", 3), ReturnToNormal()});
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 130}));

    const struct {
        LONG id;
        const wchar_t* name;
        BYTE command;
    } methods[] = {{20002, L"reset_correct_method", 133}, {20010, L"restore_factory_setting_method", 192}};
    for (const auto& m : methods) {
        SCOPED_TRACE(text::ToUtf8(m.name));
        const std::wstring name = m.name;
        for (BYTE code : {0, 7}) {
            access.exchanges.clear();
            AnswerProtection();
            access.AnswerCode(code);
            std::vector<UserStep> after = {Wait(name + L"_6", 3), Msg(name + L"_7")};
            if (code)
                after = {Wait(name + L"_5", 3)};
            Run(m.id, Join({{Ack(L"remove_loop_from_auto"), Ack(name + L"_4")}, after, {ReturnToNormal()}}));
            EXPECT_EQ(Commands(), (std::vector<BYTE>{214, m.command}));
        }
    }
}

class SetLowerRange : public DeviceMethodRun {
protected:
    static constexpr LONG kId = 20003;
    void AnswerUpToTheLoopNotice(BYTE transfer = 0) {
        AnswerProtection();
        AnswerRange(transfer, 100.0f, 0.0f);
    }
    static std::vector<UserStep> Entry(const std::wstring& value) {
        return {Ack(L"set_lrv_actual_method_6"), Enter(L"set_lrv_actual_method_7", value)};
    }
};

TEST_F(SetLowerRange, ANonLinearTransferFunctionStopsBeforeTheLoopNotice) {
    AnswerUpToTheLoopNotice(1);
    Run(kId, {Msg(L"set_lrv_actual_method_5")});
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 15}));
}

// The range keeps its span and moves so that the present input lies at the entered percentage.
TEST_F(SetLowerRange, MovesTheRangeByPercentOrByThePresentValue) {
    const struct {
        float percent;
        float pressure;
        float lower;
        float upper;
    } cases[] = {{25.0f, 25.0f, 25.0f, 125.0f},
                 {250.0f, 250.0f, 250.0f, 350.0f},
                 // At the bound the range still moves by percent; the new upper value is rounded from double.
                 {-199.96f, 500.0f, -199.96f, static_cast<float>(100.0 + double(-199.96f))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        access.exchanges.clear();
        AnswerUpToTheLoopNotice();
        AnswerPressure(c.pressure);
        AnswerOutput(8.0f, c.percent);
        access.AnswerCode(0, L"0C" + HexFloat(c.upper) + HexFloat(c.lower));
        Run(kId, Join({{Ack(L"remove_loop_from_auto")},
                       Entry(L"0"),
                       {Pick(L"set_lrv_actual_method_11", 0), ReturnToNormal()}}));
        EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 15, 1, 2, 35}));
        EXPECT_EQ(Requests(35), std::vector<std::wstring>{L"0C" + HexFloat(c.upper) + HexFloat(c.lower)});
    }
}

// The edit page refuses what the parameter's range does not take, so the store keeps what it held:
// a refused entry is asked for again as is anything held outside 0 to 100, a value that is not a
// number included.
TEST_F(SetLowerRange, AnOutputOutsideTheRangeIsAskedAgain) {
    const struct {
        float held;
        const wchar_t* entry;
    } cases[] = {{150.0f, L"x"}, {-0.5f, L"x"}, {std::nanf(""), L"x"}, {0.0f, L"150"}, {50.0f, L"-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.entry) + " over " + std::to_string(c.held));
        access.exchanges.clear();
        AnswerUpToTheLoopNotice();
        model.GetParameters()->GetCurrentStore()->GetPrimitiveParameter(56)->GetValueWrapper()->SetFloat(
            c.held);
        AnswerPressure(25.0f);
        AnswerOutput(8.0f, 25.0f);
        Run(kId, Join({{Ack(L"remove_loop_from_auto")},
                       Entry(c.entry),
                       {Wait(L"set_lrv_actual_method_8", 2)},
                       Entry(L"0"),
                       {Pick(L"set_lrv_actual_method_11", 2), ReturnToNormal()}}));
        EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 15, 1, 2}));
    }
}

TEST_F(SetLowerRange, ReadsAgainOrLeavesWithoutSending) {
    AnswerUpToTheLoopNotice();
    for (int i = 0; i < 2; ++i) {
        AnswerPressure(25.0f);
        AnswerOutput(8.0f, 25.0f);
    }
    Run(kId, Join({{Ack(L"remove_loop_from_auto")},
                   Entry(L"0"),
                   {Pick(L"set_lrv_actual_method_11", 1), Pick(L"set_lrv_actual_method_11", 2),
                    ReturnToNormal()}}));
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 15, 1, 2, 1, 2}));
}

class CutoffMode : public DeviceMethodRun {
protected:
    static constexpr LONG kId = 20004;
    void AnswerUpToTheChoice(BYTE transfer = 1) {
        AnswerProtection();
        AnswerRange(transfer, 100.0f, 0.0f);
        access.AnswerCode(0, L"01" + HexFloat(4.0f));
    }
    static constexpr const wchar_t* kStart = L"remove_loop_from_auto";
};

TEST_F(CutoffMode, OffSendsTheModeWithoutAskingForTheDropoutPoint) {
    AnswerUpToTheChoice();
    access.AnswerCode(0, L"FF" + HexFloat(4.0f));
    Run(kId,
        {Ack(kStart), Pick(L"cutoff_mode_method_7", 0), Ack(L"cutoff_mode_method_18"), ReturnToNormal()});
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 15, 176, 177}));
    EXPECT_EQ(Requests(177), std::vector<std::wstring>{L"FF" + HexFloat(4.0f)});
    // Methods work on the selected data set itself, not on a copy: the mode stays there although the
    // device refuses it.
    access.exchanges.clear();
    AnswerUpToTheChoice();
    access.AnswerCode(7);
    Run(kId, {Ack(kStart), Pick(L"cutoff_mode_method_7", 0), Ack(L"cutoff_mode_method_18"),
              Wait(L"cutoff_mode_method_20", 3), ReturnToNormal()});
    EXPECT_EQ(
        model.GetParameters()->GetCurrentStore()->GetPrimitiveParameter(29)->GetValueWrapper()->GetULong(),
        255u);
}

TEST_F(CutoffMode, TheTwoChoicesGiveTheModeAndItsConfirmation) {
    const struct {
        int dropOut;
        int flow;
        const wchar_t* mode;
        const wchar_t* confirmation;
    } cases[] = {
        {0, 0, L"01", L"cutoff_mode_method_15"},
        {0, 1, L"03", L"cutoff_mode_method_17"},
        {1, 0, L"00", L"cutoff_mode_method_14"},
        {1, 1, L"02", L"cutoff_mode_method_16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.confirmation));
        access.exchanges.clear();
        AnswerUpToTheChoice();
        access.AnswerCode(0, c.mode + HexFloat(5.0f));
        std::vector<ShownPage> pages =
            Run(kId, {Ack(kStart), Pick(L"cutoff_mode_method_7", 1), Pick(L"cutoff_mode_method_9", c.dropOut),
                      Pick(L"cutoff_mode_method_11", c.flow), Enter(L"cutoff_mode_method_13", L"5"),
                      Ack(c.confirmation), ReturnToNormal()});
        EXPECT_EQ(Requests(177), std::vector<std::wstring>{c.mode + HexFloat(5.0f)});
        // The confirmation shows the dropout point.
        ASSERT_GE(pages.size(), 6u);
        EXPECT_NE(pages[5].text.find(L"5.00"), std::wstring::npos) << text::ToUtf8(pages[5].text);
    }
}

// A dropout point outside its range is refused and asked for again, not confirmed as the old one.
TEST_F(CutoffMode, ARefusedDropoutPointIsAskedForAgain) {
    AnswerUpToTheChoice();
    access.AnswerCode(0, L"02" + HexFloat(5.0f));
    Run(kId, {Ack(kStart), Pick(L"cutoff_mode_method_7", 1), Pick(L"cutoff_mode_method_9", 1),
              Pick(L"cutoff_mode_method_11", 1), Enter(L"cutoff_mode_method_13", L"25"),
              Enter(L"cutoff_mode_method_13", L"5"), Ack(L"cutoff_mode_method_16"), ReturnToNormal()});
    EXPECT_EQ(Requests(177), std::vector<std::wstring>{L"02" + HexFloat(5.0f)});
}

TEST_F(CutoffMode, ALinearTransferFunctionEndsAfterTheLoopNotice) {
    AnswerUpToTheChoice(0);
    Run(kId, {Ack(kStart), Msg(L"cutoff_mode_method_6"), ReturnToNormal()});
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 15, 176}));
}

} // namespace
