// Device methods of the user controls: queued to the worker, answered from the control's thread,
// cancelled or refusing cancelling when the DTM lets go.
#include "dtmbase/core/tests/OnlineCoreFixture.h"

#include <atomic>
#include <map>
#include <optional>

using namespace onlinecore;

namespace {

const wchar_t kOk[] = L"<Response clicked='ok'/>";
const wchar_t kCancel[] = L"<Response clicked='cancel'/>";
const std::wstring kCannotCancel =
    L"The running device method cannot be cancelled now. Wait until it has ended.";

class CoreMethods : public OnlineCoreFixture {
protected:
    bool Execute(const wchar_t* name) {
        return Call([&](VARIANT_BOOL* r) {
            return core->_ExecuteMethod(CComBSTR(kOnlineProgId), CComBSTR(name), r);
        });
    }
    bool Respond(const wchar_t* response) {
        return Call([&](VARIANT_BOOL* r) { return core->_SetMethodResponse(CComBSTR(response), r); });
    }
    // Waits for the next page (5000) or the end (5001) the online control hears; 0 on a time-out.
    LONG Next() {
        const DWORD start = GetTickCount();
        for (;;) {
            const std::vector<::Heard> heard = control->All();
            for (; m_next < heard.size(); ++m_next)
                if (heard[m_next].id == 5000 || heard[m_next].id == 5001)
                    return heard[m_next++].id;
            if (GetTickCount() - start > kTestTimeoutMs)
                return 0;
            Sleep(5);
        }
    }
    // Answers every page until the method ends; false when it does not.
    bool AnswerUntilEnd(const wchar_t* response) {
        for (int pages = 0; pages < 20; ++pages) {
            const LONG id = Next();
            if (id != 5000)
                return id == 5001;
            Respond(response);
        }
        return false;
    }
    // A forced contact output, up to its page after the loop notice: its stop method is armed and
    // it refuses cancelling.
    void RunToARefusingPage() {
        ASSERT_TRUE(Execute(L"open_contact_output_method"));
        for (int page = 0; page < 2; ++page) {
            ASSERT_EQ(5000, Next()) << page;
            ASSERT_TRUE(Respond(kOk));
        }
        ASSERT_EQ(5000, Next());
    }

    // The DTM's transactions per command number, as the parent received them.
    std::map<int, int> SentCommands() {
        std::map<int, int> sent;
        for (const channel::Record& record : m_host->Records()) {
            if (record.answer || record.method != L"TransactionRequest")
                continue;
            if (std::optional<int> command = CommandNumberOf(record.text))
                ++sent[*command];
        }
        return sent;
    }
    // The value of the first commandNumber attribute, in either quote kind.
    static std::optional<int> CommandNumberOf(const std::wstring& text) {
        const std::wstring name = L"commandNumber=";
        const size_t at = text.find(name);
        if (at == std::wstring::npos || at + name.size() >= text.size())
            return std::nullopt;
        const wchar_t quote = text[at + name.size()];
        const size_t begin = at + name.size() + 1;
        const size_t end = text.find(quote, begin);
        if ((quote != L'"' && quote != L'\'') || end == std::wstring::npos || end == begin)
            return std::nullopt;
        const std::wstring digits = text.substr(begin, end - begin);
        if (digits.find_first_not_of(L"0123456789") != std::wstring::npos)
            return std::nullopt;
        return std::stoi(digits);
    }
    size_t ForeignDeviceMessages() {
        size_t n = 0;
        for (const auto& dialog : Frame(L"UserDialog"))
            n += dialog.args.at(1).find(kForeignDevice) != std::wstring::npos;
        return n;
    }
    void FindForeignDevice() {
        device.AddFault({transmitter::Fault::Kind::IdentityByte, 0, -1, 0x77, 2});
        ASSERT_TRUE(OnWorker([&] { core->EnsureOnlineDataSet(); }));
        ASSERT_EQ(CDTMCoreImpl::kIdentityFailed, core->IdentityState());
        ASSERT_EQ(1u, ForeignDeviceMessages());
    }

    static constexpr const wchar_t* kForeignDevice = L"The connected device is not of the type this DTM";
    size_t m_next = 0;
};

} // namespace

TEST_F(CoreMethods, AMethodRunsOnTheWorkerAndItsControlAnswersItWhileLaterRequestsWait) {
    RegisterControls();
    ASSERT_TRUE(SetCommunication());
    std::atomic<bool> laterRan{false};
    ASSERT_TRUE(Execute(L"self_test"));
    ASSERT_TRUE(core->QueueStep([&] { laterRan = true; }));
    ASSERT_TRUE(Execute(L"self_test"));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(5000, Next());
        EXPECT_EQ(run == 1, laterRan.load());
        EXPECT_TRUE(Respond(kCancel));
        EXPECT_EQ(5001, Next());
    }
    ASSERT_TRUE(OnWorker([] {}));
    const std::vector<LONG> ran = core->Ran();
    EXPECT_EQ((std::vector<LONG>{COMMAND_ATTACH_COMMUNICATION, COMMAND_DEVICE_METHOD, kTestStep,
                                 COMMAND_DEVICE_METHOD, kTestStep}),
              ran);
    const std::vector<::Heard> heard = control->All();
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(),
                            [&](const ::Heard& h) { return h.thread == frame.ThreadId(); }));
    for (const std::wstring& text : other->Texts())
        EXPECT_NE(0u, text.rfind(L"500", 0)) << "pages go to the caller only";
}

TEST_F(CoreMethods, CancelAndResponseWithoutARunningMethodOrWithoutModel) {
    RegisterControls();
    for (bool withModel : {true, false}) {
        SCOPED_TRACE(withModel ? "model" : "no model");
        core->HideModel(!withModel);
        const HRESULT expected = withModel ? S_OK : E_FAIL;
        VARIANT_BOOL cancelled = VARIANT_TRUE, answered = VARIANT_TRUE;
        HRESULT cancelHr = S_FALSE, answerHr = S_FALSE;
        frame.Run([&] {
            cancelHr = core->_CancelMethod(CComBSTR(kOnlineProgId), &cancelled);
            answerHr = core->_SetMethodResponse(CComBSTR(kOk), &answered);
        });
        EXPECT_EQ(expected, cancelHr);
        EXPECT_EQ(expected, answerHr);
        EXPECT_EQ(withModel ? VARIANT_TRUE : VARIANT_FALSE, cancelled);
        EXPECT_EQ(withModel ? VARIANT_TRUE : VARIANT_FALSE, answered);
        core->HideModel(false);
    }
    EXPECT_EQ(1u, log.Entries(L"There was a response for a method which is not running").size());
    EXPECT_TRUE(log.Entries(L"Corruption in Method Layer").empty()) << "no cancel without a method";
}

TEST_F(CoreMethods, ReleasingTheCommunicationCancelsAMethodThatLetsItself) {
    RegisterControls();
    ASSERT_TRUE(SetCommunication());
    ASSERT_TRUE(Execute(L"self_test"));
    ASSERT_EQ(5000, Next());
    ASSERT_TRUE(PrepareToReleaseCommunication());
    EXPECT_EQ(5001, Next());
    ASSERT_TRUE(WaitForFrame(L"OnPreparedToReleaseCommunication"));
    const std::vector<LONG> ran = core->Ran();
    EXPECT_EQ((std::vector<LONG>{COMMAND_CLOSE_CONNECTION, COMMAND_DETACH_COMMUNICATION}),
              std::vector<LONG>(ran.end() - 2, ran.end()));
}

TEST_F(CoreMethods, AMethodThatRefusesCancellingHoldsBothReleases) {
    RegisterControls();
    ASSERT_TRUE(SetCommunication());
    RunToARefusingPage();

    EXPECT_FALSE(PrepareToReleaseCommunication());
    bool released = true;
    frame.Run([&] { released = core->Callback_PrepareToRelease(); });
    EXPECT_FALSE(released);
    const auto errors = Frame(L"OnErrorMessage");
    ASSERT_EQ(2u, errors.size());
    for (const auto& error : errors)
        EXPECT_EQ((std::vector<std::wstring>{L"SYS", kCannotCancel}), error.args);
    EXPECT_EQ(0u, FrameCalls(L"OnPreparedToReleaseCommunication"));
    EXPECT_TRUE(core->WorkerRuns());
    bool busy = true;
    frame.Run([&] { busy = core->IsBusy(); });
    EXPECT_FALSE(busy);

    ASSERT_TRUE(Respond(kCancel));
    EXPECT_TRUE(AnswerUntilEnd(kOk));
}

// The object's release does not hang on a method waiting for its user interface: it is cancelled,
// or, when it refuses, the release is.
TEST_F(CoreMethods, PrepareToReleaseCancelsAWaitingMethodOrIsRefused) {
    RegisterControls();
    frame.Run([&] { core->StartWorker(); });
    RunToARefusingPage();
    EXPECT_FALSE(Call([&](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
    EXPECT_EQ(1u, FrameCalls(L"OnErrorMessage"));
    ASSERT_TRUE(Respond(kCancel));
    ASSERT_TRUE(AnswerUntilEnd(kOk));

    ASSERT_TRUE(Execute(L"self_test"));
    ASSERT_EQ(5000, Next());
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
    EXPECT_FALSE(core->WorkerRuns());
}

TEST_F(CoreMethods, AMethodForADeviceFoundForeignIsRefusedWithTheIdentityMessageAndSendsNothing) {
    RegisterControls();
    ASSERT_TRUE(SetCommunication());
    ASSERT_NO_FATAL_FAILURE(FindForeignDevice());
    const std::map<int, int> before = SentCommands();
    const size_t connects = ChannelRecords(L"ConnectRequest");
    const size_t transactions = ChannelRecords(L"TransactionRequest");

    ASSERT_TRUE(Execute(L"applied_zero_method"));
    EXPECT_EQ(5001, Next()) << "no page: the method does not start";
    ASSERT_TRUE(OnWorker([] {}));
    EXPECT_EQ(before, SentCommands());
    EXPECT_EQ(connects, ChannelRecords(L"ConnectRequest"));
    EXPECT_EQ(transactions, ChannelRecords(L"TransactionRequest"));
    EXPECT_EQ(2u, ForeignDeviceMessages());
    EXPECT_EQ(CDTMCoreImpl::kIdentityFailed, core->IdentityState());
}

// A confirmation holds for its connection: after the parent's abort the method's first command waits
// for the identity check on the new connection, which finds a device swapped meanwhile.
class CoreMethodsAfterAbort : public CoreMethods, public ::testing::WithParamInterface<bool> {};

TEST_P(CoreMethodsAfterAbort, TheDeviceIsCheckedAgainBeforeAMethodSendsItsCommands) {
    const bool swapped = GetParam();
    RegisterControls();
    ASSERT_TRUE(SetCommunication());
    ASSERT_TRUE(OnWorker([&] { core->EnsureOnlineDataSet(); }));
    ASSERT_EQ(CDTMCoreImpl::kIdentityConfirmed, core->IdentityState());
    m_host->NotifyAbort(true);
    const DWORD start = GetTickCount();
    while (State() == DTM_STATE_ONLINE && GetTickCount() - start < kTestTimeoutMs)
        frame.Run([] {});
    ASSERT_NE(DTM_STATE_ONLINE, State());
    if (swapped)
        device.AddFault({transmitter::Fault::Kind::IdentityByte, 0, -1, 0x77, 2});
    const std::map<int, int> before = SentCommands();

    ASSERT_TRUE(Execute(L"applied_zero_method"));
    if (swapped) {
        EXPECT_TRUE(AnswerUntilEnd(kOk));
        EXPECT_EQ(1u, ForeignDeviceMessages());
        EXPECT_EQ(CDTMCoreImpl::kIdentityFailed, core->IdentityState());
        std::map<int, int> expected = before;
        ++expected[0];
        EXPECT_EQ(expected, SentCommands()) << "the identity read only";
    } else {
        ASSERT_EQ(5000, Next()) << "the start screen";
        ASSERT_TRUE(Respond(kOk));
        ASSERT_EQ(5000, Next());
        std::map<int, int> sent = SentCommands();
        EXPECT_EQ(before.at(0) + 1, sent[0]) << "checked on the new connection";
        EXPECT_LT(before.count(214) ? before.at(214) : 0, sent[214]);
        ASSERT_TRUE(Respond(kCancel));
        EXPECT_TRUE(AnswerUntilEnd(kCancel));
        EXPECT_EQ(0u, ForeignDeviceMessages());
    }
}

INSTANTIATE_TEST_SUITE_P(Device, CoreMethodsAfterAbort, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Swapped" : "Same"); });
