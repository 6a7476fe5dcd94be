#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/BuiltInAbortException.h"
#include "DeviceModel/Methods/BuiltInMasks.h"
#include "DeviceModel/Methods/HARTBuiltInComBase.h"
#include "DeviceModel/Methods/HARTDisplayBuiltIns.h"
#include "DeviceModel/Methods/tests/MethodTestSupport.h"
#include "DeviceModel/tests/HartTestDoubles.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

using Masks = std::array<BYTE, 11>;

Masks Fields(const CHARTBuiltInMasks& m) {
    return {m.responseCodeAbortMask,
            m.responseCodeRetryMask,
            m.xmtrResponseCodeAbortMask,
            m.xmtrResponseCodeRetryMask,
            m.deviceStatusAbortMask,
            m.deviceStatusRetryMask,
            m.xmtrStatusAbortMask,
            m.xmtrStatusRetryMask,
            m.commStatusRetryMask,
            m.commStatusAbortMask,
            m.retryLimit};
}

const Masks Defaults{0x50, 0x00, 0x50, 0x00, 0x80, 0x00, 0x80, 0x00, 0xFF, 0xFF, 3};

CHARTStatus Code(BYTE code, BYTE deviceStatus = 0) {
    return CHARTStatus(deviceStatus, STATUS_RESPONSE_CODE, code);
}
CHARTStatus Communication(BYTE value) {
    return CHARTStatus(0, STATUS_COMMUNICATION, value);
}

} // namespace

TEST(HARTBuiltInMasks, IgnoreOperationsClearExactlyTheirMasksAndResetRestoresThem) {
    CHARTBuiltInMasks masks;
    EXPECT_EQ(Fields(masks), Defaults);
    const struct {
        void (CHARTBuiltInMasks::*ignore)();
        size_t abortField;
        size_t retryField;
    } cases[] = {
        {&CHARTBuiltInMasks::IgnoreAllResponseCodes, 0, 1},
        {&CHARTBuiltInMasks::XmtrIgnoreAllResponseCodes, 2, 3},
        {&CHARTBuiltInMasks::IgnoreAllDeviceStatus, 4, 5},
        {&CHARTBuiltInMasks::XmtrIgnoreAllDeviceStatus, 6, 7},
    };
    for (const auto& c : cases) {
        masks.responseCodeRetryMask = masks.xmtrResponseCodeRetryMask = masks.deviceStatusRetryMask =
            masks.xmtrStatusRetryMask = 0x01;
        Masks expected = Fields(masks);
        expected[c.abortField] = expected[c.retryField] = 0;
        (masks.*c.ignore)();
        EXPECT_EQ(Fields(masks), expected) << c.abortField;
        masks.retryLimit = 7;
        masks.Reset();
        Masks reset = Defaults;
        reset[10] = 7;
        EXPECT_EQ(Fields(masks), reset);
        masks.retryLimit = 3;
    }
}

// The command built-ins over the scripted device: commands 1 and 48 are declared.
class HARTCommandBuiltIns : public HartFixture {
protected:
    HARTCommandBuiltIns() {
        texts.AddText(L"ERROR_TEXT_516", L"Unknown error");
        AddCommand(1);
        AddCommand(48);
        status.fill(0xEE);
    }

    // Runs the built-in; the abort's code, or nullopt when it returned 0.
    template <class BuiltIn, class... Args>
    std::optional<LONG> Run(IHARTCommunication* communication, Args... args) {
        BuiltIn builtIn(communication, &identification, masks, pause, args...);
        try {
            builtIn.Execute();
            EXPECT_EQ(builtIn.GetResult(), 0);
            return std::nullopt;
        } catch (const CBuiltInAbortException& e) {
            abortText = e.m_text;
            return e.m_code;
        }
    }
    std::optional<LONG> Send(BYTE* bytes) {
        return Run<CBuiltInSend>(&service, CCommandIdentifier(1, 0), bytes);
    }
    std::optional<LONG> SendCommand() { return Run<CBuiltInSendCommand>(&service, CCommandIdentifier(1, 0)); }
    std::optional<LONG> GetMoreStatus(BYTE* bytes, BYTE* more) {
        return Run<CBuiltInGetMoreStatus>(&service, bytes, more);
    }

    CHARTBuiltInMasks masks;
    std::vector<DWORD> builtInPauses;
    std::function<void(DWORD)> pause = [this](DWORD ms) { builtInPauses.push_back(ms); };
    CFakeIdentification identification;
    std::array<BYTE, 3> status{};
    std::wstring abortText;
};

TEST_F(HARTCommandBuiltIns, SendUnderTheDefaultMasks) {
    const struct {
        std::vector<CHARTStatus> replies;
        std::optional<LONG> abort;
        std::array<BYTE, 3> status;
        std::vector<BYTE> commands;
    } cases[] = {
        {{Code(0)}, std::nullopt, {0, 0, 0}, {1}},
        {{Code(6, 0x40)}, std::nullopt, {6, 6, 0x40}, {1}},
        {{Code(0, 0x80)}, 5, {0xEE, 0xEE, 0xEE}, {1}},
        {{Code(0x40)}, 5, {0xEE, 0xEE, 0xEE}, {1}},
        {{Code(0x10)}, 5, {0xEE, 0xEE, 0xEE}, {1}},
        {{Communication(0x02)}, 5, {0xEE, 0xEE, 0xEE}, {1}},
        // More status: the layer's own command 48, then the built-in's.
        {{Code(0, 0x10), Code(0), Code(0)}, std::nullopt, {0, 0, 0x10}, {1, 48, 48}},
        {{Code(0, 0x10), Code(0), Code(0, 0x80)}, 5, {0, 0, 0x10}, {1, 48, 48}},
        // A lost answer is an error of the exchange.
        {{}, 5, {0xEE, 0xEE, 0xEE}, {1}},
    };
    for (const auto& c : cases) {
        access.replies.clear();
        access.exchanges.clear();
        for (const CHARTStatus& reply : c.replies)
            access.Answer(L"", reply);
        status.fill(0xEE);
        EXPECT_EQ(Send(status.data()), c.abort) << c.commands.size();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(access.Commands(), c.commands);
        EXPECT_TRUE(builtInPauses.empty());
    }
}

TEST_F(HARTCommandBuiltIns, AbortTextIsTheDescriptionOfTheCaughtFailure) {
    access.Answer(L"", Code(0, 0x80));
    EXPECT_EQ(Send(status.data()), 5);
    EXPECT_EQ(abortText, L"Unknown error");
}

TEST_F(HARTCommandBuiltIns, ACommunicationStatusAbortsWhateverTheBodyIgnores) {
    masks.IgnoreAllDeviceStatus();
    masks.IgnoreAllResponseCodes();
    masks.XmtrIgnoreAllDeviceStatus();
    masks.XmtrIgnoreAllResponseCodes();
    access.Answer(L"", Communication(0x01));
    EXPECT_EQ(Send(status.data()), 5);
    access.Answer(L"", Code(0xFF, 0xEF));
    EXPECT_EQ(Send(status.data()), std::nullopt);
}

TEST_F(HARTCommandBuiltIns, BusyCodePassesTheMasksWithoutARetryOfItsOwn) {
    access.defaultReply = CScriptedHartAccess::Reply{L"", Code(0x20)};
    EXPECT_EQ(Send(status.data()), std::nullopt);
    EXPECT_EQ(status, (std::array<BYTE, 3>{0x20, 0x20, 0}));
    EXPECT_TRUE(builtInPauses.empty());
}

TEST_F(HARTCommandBuiltIns, MoreStatusIsFollowedOnlyWithStatusBytesOrBySendCommand) {
    access.Answer(L"", Code(0, 0x10)).Answer(L"", Code(0));
    EXPECT_EQ(Send(nullptr), std::nullopt);
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{1, 48}));

    access.exchanges.clear();
    access.Answer(L"", Code(0, 0x10)).Answer(L"", Code(0)).Answer(L"", Code(0, 0x80));
    EXPECT_EQ(SendCommand(), 5);
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{1, 48, 48}));
}

TEST_F(HARTCommandBuiltIns, RetriesAfter200msUpToTheLimitThenAbort) {
    masks.responseCodeRetryMask = 0x01;
    access.defaultReply = CScriptedHartAccess::Reply{L"", Code(0x01)};
    EXPECT_EQ(Send(status.data()), 5);
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{1, 1, 1, 1}));
    EXPECT_EQ(builtInPauses, (std::vector<DWORD>{200, 200, 200, 200}));
}

TEST_F(HARTCommandBuiltIns, ARetryEndsTheCallWithItsOwnOutcome) {
    masks.deviceStatusRetryMask = 0x01;
    access.Answer(L"", Code(0, 0x01)).Answer(L"", Code(0, 0x02));
    EXPECT_EQ(Send(status.data()), std::nullopt);
    EXPECT_EQ(status, (std::array<BYTE, 3>{0, 0, 0x02}));
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{1, 1}));
    EXPECT_EQ(builtInPauses, (std::vector<DWORD>{200}));
}

TEST_F(HARTCommandBuiltIns, WithoutAHARTServiceNothingIsSent) {
    EXPECT_EQ(Run<CBuiltInSend>(nullptr, CCommandIdentifier(1, 0), status.data()), 1);
    EXPECT_EQ(abortText, L"Wrong communication protocol selected");
    EXPECT_EQ(Run<CBuiltInSendCommand>(nullptr, CCommandIdentifier(1, 0)), 1);
    EXPECT_EQ(Run<CBuiltInGetMoreStatus>(nullptr, status.data(), nullptr), 1);
    EXPECT_TRUE(access.exchanges.empty());
}

TEST_F(HARTCommandBuiltIns, GetMoreStatusCopiesAtMost25Bytes) {
    std::wstring thirty;
    for (int i = 1; i <= 30; ++i)
        thirty += text::Format(L"%02X", i);
    const struct {
        std::wstring data;
        size_t copied;
    } cases[] = {{thirty, 25}, {L"010203", 3}, {L"", 0}};
    for (const auto& c : cases) {
        access.Answer(c.data, Code(0, 0x40));
        std::array<BYTE, 25> more;
        more.fill(0xEE);
        EXPECT_EQ(GetMoreStatus(status.data(), more.data()), std::nullopt);
        for (size_t i = 0; i < more.size(); ++i)
            EXPECT_EQ(more[i], i < c.copied ? i + 1 : 0) << i;
        EXPECT_EQ(status, (std::array<BYTE, 3>{0, 0, 0x40}));
    }
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{48, 48, 48}));
}

TEST_F(HARTCommandBuiltIns, GetMoreStatusWritesItsBytesBeforeTheMaskTest) {
    access.Answer(L"0A0B", Code(0, 0x80));
    std::array<BYTE, 25> more;
    more.fill(0xEE);
    EXPECT_EQ(GetMoreStatus(status.data(), more.data()), 5);
    EXPECT_EQ(status, (std::array<BYTE, 3>{0, 0, 0x80}));
    EXPECT_EQ(more[0], 0x0A);
    EXPECT_EQ(more[1], 0x0B);
    EXPECT_EQ(more[2], 0);
}

TEST_F(HARTCommandBuiltIns, GetMoreStatusNeedsTheExpectedDevice) {
    identification.connected = false;
    EXPECT_EQ(GetMoreStatus(status.data(), nullptr), 4);
    EXPECT_EQ(abortText, L"Wrong device or no device available");
    EXPECT_TRUE(access.exchanges.empty());
}

TEST_F(HARTCommandBuiltIns, GetMoreStatusRefusesDataThatIsNotHexadecimal) {
    access.Answer(L"0G", Code(0));
    std::array<BYTE, 25> more{};
    EXPECT_EQ(GetMoreStatus(nullptr, more.data()), 5);
}
TEST_F(HARTCommandBuiltIns, ResponseStatusMessage) {
    texts.AddText(L"DISPLAY_RESPONSE_STATUS", L"Response");
    texts.AddText(L"RC_TOO_LARGE", L"Value too large");
    AddCommand(35)->AddResponseCode(std::make_unique<CHARTResponseCode>(3, 1, L"RC_TOO_LARGE", L""));
    const struct {
        LONG command;
        LONG code;
        const wchar_t* message;
    } cases[] = {
        {35, 3, L"Response: Value too large"},
        {35, 9, L"Response: 9"},
        {77, 3, L"Response: 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBuiltInDisplayResponseStatus::Message(&service, c.command, c.code), c.message);
    EXPECT_EQ(CBuiltInDisplayResponseStatus::Message(nullptr, 35, 3), L"");
}

TEST_F(HARTCommandBuiltIns, XmtrStatusMessage) {
    auto* bits = new CBitEnum8Parameter(&store, 5, L"status");
    store.Add(bits, 5);
    bits->AddPossibleValue(0x04, L"BIT_4", L"");
    bits->AddPossibleValue(0x01, L"BIT_1", L"");
    bits->AddPossibleValue(0x02, L"BIT_2", L"");
    texts.AddText(L"BIT_1", L"one");
    texts.AddText(L"BIT_4", L"four");
    Declare<CUInt8Parameter>(6);
    EXPECT_EQ(CBuiltInDisplayXmtrStatus::Message(&store, 5, 0x05), L"four\r\none\r\n");
    EXPECT_EQ(CBuiltInDisplayXmtrStatus::Message(&store, 5, 0x08), L"");
    EXPECT_EQ(CBuiltInDisplayXmtrStatus::Message(&store, 6, 0x05), L"Failed to get description.\r\n");
    EXPECT_THROW(CBuiltInDisplayXmtrStatus::Message(&store, 99, 0x05), std::exception);
}
