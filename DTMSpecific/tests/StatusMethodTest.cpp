#include "DTMSpecific/tests/FullLayer.h"

namespace {

using Kind = PageKind;

class StatusMethods : public DeviceMethodRun {
protected:
    static std::wstring Bit(LONG status, int bit) {
        return L"=" + GetText(L"device_specific_status_" + std::to_wstring(status) + L"_" +
                              std::to_wstring(bit) + L"_BitEnumDescr");
    }
};

// One page per set bit, byte by byte and bit by bit; a bit the status does not declare shows an
// empty page.
TEST_F(StatusMethods, SelfTestShowsEverySetDeviceSpecificBit) {
    // Command 48 is sent only to the expected device.
    const wchar_t* identity = L"FE360D0505012B00000001";
    access.AnswerCode(0, identity);
    access.AnswerCode(0, L"00050080" + HexZeros(21));
    Run(20005, {Msg(Bit(1, 1)), Msg(Bit(1, 4)), Msg(L"=")});
    EXPECT_EQ(Commands(), (std::vector<BYTE>{0, 48}));

    access.AnswerCode(0, identity);
    access.AnswerCode(0, HexZeros(25));
    Run(20005, {Msg(L"self_test_1")});
}

TEST_F(StatusMethods, ClearStatusRecordClearsThenReads) {
    AnswerProtection();
    access.AnswerCode(0);
    access.AnswerCode(0, L"00000000");
    Run(20006, {Ack(L"clear_status_record_method_4"), Msg(L"clear_status_record_method_6")});
    EXPECT_EQ(Commands(), (std::vector<BYTE>{214, 191, 190}));

    access.exchanges.clear();
    AnswerProtection(1, 0);
    Run(20006, {Msg(L"clear_status_record_method_3")});
    EXPECT_EQ(Commands(), std::vector<BYTE>{214});
}

// Only the hardware switch's value 1 stops the method.
TEST_F(StatusMethods, WriteProtectionFollowsTheChoice) {
    const struct {
        BYTE hardware;
        int choice;
        const wchar_t* confirmation;
        const wchar_t* sent;
    } cases[] = {
        {2, 1, L"write_protect_method_6", L"01"},
        {0, 0, L"write_protect_method_5", L"00"},
        {0, 2, L"write_protect_method_6", L"01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        access.exchanges.clear();
        AnswerProtection(1, c.hardware);
        access.AnswerCode(0, c.sent);
        Run(20007, {Pick(L"write_protect_method_3", c.choice), Ack(c.confirmation),
                    Wait(L"write_protect_method_8", 3), Msg(L"write_protect_method_9")});
        EXPECT_EQ(Requests(215), std::vector<std::wstring>{c.sent});
    }
    access.exchanges.clear();
    AnswerProtection(0, 1);
    Run(20007, {Msg(L"write_protect_method_2")});
    EXPECT_EQ(Commands(), std::vector<BYTE>{214});
}

TEST_F(StatusMethods, SoftwareVersionIsBuiltFromItsTwoDigits) {
    const struct {
        const wchar_t* reply;
        const wchar_t* text;
    } cases[] = {
        {L"23", L"Software Version is 2.3       "},
        {L"F0", L"Software Version is F.0       "},
        {L"1A", L"Software Version is 1.A       "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.text));
        access.AnswerCode(0, c.reply);
        std::vector<ShownPage> pages =
            Run(20014, {Ack(L"read_sw_version_method_1"), Msg(L"=" + std::wstring(c.text))});
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[1].text, c.text);
    }
}

// The response codes keep their default masks here: a code the masks abort ends the run inside the
// send, any other failing code is reported and the method returns normally.
TEST_F(StatusMethods, BurnEepromReportsARefusal) {
    access.AnswerCode(7, L"00");
    Run(20023, {Wait(L"making_changes_permanent", 3), Msg(L"in_write_protect_mode"),
                Ack(L"previous_err_seen_brn_eeprom")});
    EXPECT_EQ(Requests(39), std::vector<std::wstring>{L"00"});

    access.AnswerCode(16, L"00");
    Run(20023, {Wait(L"making_changes_permanent", 3)});

    access.AnswerCode(0, L"00");
    Run(20023, {Wait(L"making_changes_permanent", 3)});
    EXPECT_EQ(Commands(), (std::vector<BYTE>{39, 39, 39}));
}

} // namespace
