// Online edit sessions and documentation requests: the core's worker against the simulated
// transmitter behind the frame's parent channel.
#include "common/tests/ThreadTestSupport.h"
#include "dtmbase/core/tests/OnlineCoreFixture.h"

#include <memory>

using namespace onlinecore;

namespace {

constexpr LONG kSharedA = 35; // read with 36 by command 134
constexpr LONG kSharedB = 36;

class OnlineEdit : public OnlineCoreFixture {
protected:
    void SetUp() override {
        OnlineCoreFixture::SetUp();
        RegisterControls();
        ASSERT_TRUE(SetCommunication());
        // Opening the session checks the device and reads the online data set.
        ASSERT_TRUE(Manage(2, 0));
        ASSERT_TRUE(OnWorker([] {}));
        ASSERT_EQ(1, core->IdentityState());
        Heard(*control, kOnlineProgId);
    }

    bool Manage(LONG mode, LONG action, const std::wstring& data = L"") {
        VARIANT_BOOL answer = VARIANT_FALSE;
        HRESULT hr = E_UNEXPECTED;
        frame.Run([&] { hr = core->_ManageEditSession(mode, action, CComBSTR(data.c_str()), &answer); });
        EXPECT_EQ(S_OK, hr) << mode << "," << action;
        return answer == VARIANT_TRUE;
    }
    void PreEdit(LONG id, bool front = false) {
        VARIANT_BOOL unused = VARIANT_FALSE;
        frame.Run([&] {
            EXPECT_EQ(S_OK, core->_ExecutePreEditAction(2, CComBSTR(kOnlineProgId), id,
                                                        front ? VARIANT_TRUE : VARIANT_FALSE, &unused));
        });
    }
    void PostEdit(LONG id) {
        VARIANT_BOOL unused = VARIANT_FALSE;
        frame.Run([&] {
            EXPECT_EQ(S_OK,
                      core->_ExecutePostEditAction(2, CComBSTR(kOnlineProgId), id, VARIANT_FALSE, &unused));
        });
    }
    // Holds the worker in a step of its own until Release.
    void Hold() {
        gate = std::make_shared<CTestEvent>();
        auto held = std::make_shared<CTestEvent>();
        ASSERT_TRUE(core->QueueStep([gate = gate, held] {
            held->Set();
            gate->Wait();
        }));
        ASSERT_TRUE(held->Wait());
    }
    void Release() {
        gate->Set();
        ASSERT_TRUE(OnWorker([] {}));
    }
    // The HART commands the transmitter was sent since the last look.
    std::vector<int> Commands() {
        std::vector<int> commands;
        const auto records = m_host->Records();
        for (size_t i = m_records; i < records.size(); ++i) {
            const channel::Record& r = records[i];
            const size_t at = r.text.find(L"commandNumber=");
            if (!r.answer && r.method == L"TransactionRequest" && at != std::wstring::npos)
                commands.push_back(std::stoi(r.text.substr(at + 15)));
        }
        m_records = records.size();
        return commands;
    }
    bool HeardOf(const std::vector<std::wstring>& heard, const std::wstring& text) {
        return std::find(heard.begin(), heard.end(), text) != heard.end();
    }

    std::shared_ptr<CTestEvent> gate;
    size_t m_records = 0;
};

} // namespace

TEST_F(OnlineEdit, ReadsOfOneCommandGoToTheDeviceOnceWhileTheyArePending) {
    Commands();
    Hold();
    PreEdit(kSharedA);
    PreEdit(kSharedB);
    EXPECT_EQ(1u, core->Queued());
    Release();
    EXPECT_EQ(std::vector<int>{134}, Commands());
    EXPECT_TRUE(HeardOf(Heard(*control, kOnlineProgId), L"100:35"));

    // The reply took its parameters out of the pending set: the next read goes out again, once.
    Hold();
    PreEdit(kSharedB);
    PreEdit(kSharedA);
    EXPECT_EQ(1u, core->Queued());
    // A cancel of any control forgets what was pending.
    EXPECT_TRUE(Call(
        [&](VARIANT_BOOL* r) { return core->_CancelPreEditAction(CComBSTR(L"Other"), VARIANT_FALSE, r); }));
    EXPECT_EQ(1u, core->Queued());
    PreEdit(kSharedA);
    EXPECT_EQ(2u, core->Queued());
    Release();
    EXPECT_EQ((std::vector<int>{134, 134}), Commands());
}

TEST_F(OnlineEdit, SessionActionsOnTheWorker) {
    Commands();
    // Offline the opening checks nothing.
    ASSERT_TRUE(Manage(1, 0));
    ASSERT_TRUE(OnWorker([] {}));
    EXPECT_TRUE(Commands().empty());

    // The command that a CommandIdentifier names.
    ASSERT_TRUE(Manage(2, 14, L"<CommandIdentifier commandNumber='178' commandTransaction='0'/>"));
    ASSERT_TRUE(OnWorker([] {}));
    EXPECT_EQ(std::vector<int>{178}, Commands());

    // Cancelling the consistency upload forgets the identity: the next online action checks it.
    EXPECT_FALSE(Manage(2, 1, L"CancelConsistencyUpload"));
    EXPECT_EQ(0, core->IdentityState());
    ASSERT_TRUE(Manage(2, 2));
    ASSERT_TRUE(OnWorker([] {}));
    const auto heard = Heard(*control, kOnlineProgId);
    EXPECT_TRUE(HeardOf(heard, L"150:"));
    EXPECT_TRUE(HeardOf(heard, L"151:1"));

    // Printing by a control, from either data set.
    for (LONG mode : {1, 2}) {
        const size_t before = FrameCalls(L"OnPrint");
        ASSERT_TRUE(Manage(mode, 8, L"3"));
        ASSERT_TRUE(OnWorker([] {}));
        ASSERT_TRUE(WaitForFrame(L"OnPrint", before + 1)) << mode;
    }
    const auto prints = Frame(L"OnPrint");
    ASSERT_EQ(2u, prints[0].args.size());
    EXPECT_NE(std::wstring::npos, prints[0].args[1].find(L"functionId=\"3\"")) << prints[0].args[1].size();
}

TEST_F(OnlineEdit, WithoutCommunicationAnOnlineReadDoesNothingAndPrintingStillWorks) {
    ASSERT_TRUE(PrepareToReleaseCommunication());
    ASSERT_TRUE(WaitForFrame(L"OnPreparedToReleaseCommunication"));
    ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_ReleaseCommunication(r); }));
    ASSERT_EQ(DTM_STATE_CONFIGURED, State());
    Commands();
    core->SetIdentityState(0);

    ASSERT_TRUE(Manage(2, 4, std::to_wstring(kSharedA)));
    const size_t before = FrameCalls(L"OnPrint");
    ASSERT_TRUE(Manage(2, 8, L"3"));
    ASSERT_TRUE(OnWorker([] {}));
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(HeardOf(Heard(*control, kOnlineProgId), L"150:"));
    EXPECT_TRUE(WaitForFrame(L"OnPrint", before + 1));
}

TEST_F(OnlineEdit, AfterPrepareToReleaseSessionsAreTurnedAwayWithATrace) {
    frame.Run([&] { EXPECT_TRUE(core->Callback_PrepareToRelease()); });
    VARIANT_BOOL answer = VARIANT_TRUE;
    HRESULT hr = E_FAIL;
    frame.Run([&] { hr = core->_ManageEditSession(2, 4, CComBSTR(L"29"), &answer); });
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(VARIANT_FALSE, answer);
    EXPECT_FALSE(core->WorkerRuns());
    const auto entries = log.Entries();
    EXPECT_EQ(1, std::count_if(entries.begin(), entries.end(), [](const LogEntry& e) {
                  return e.level == LOG_LEVEL_LIBRARY_TRACE &&
                         e.location.find(L"CDTMCoreImpl::_ManageEditSession - shutting down!!!") == 0;
              }));
}

TEST_F(OnlineEdit, OnlineDocumentationAsksTheDeviceWhileTheFrameThreadWaits) {
    core->SetIdentityState(0);
    std::wstring call;
    frame.Run([&] { call = core->GetFunctionManager().GetPrintFunctionCall(3, false, 1, 0); });
    Commands();
    BSTR text = nullptr;
    frame.Run([&] { EXPECT_EQ(S_OK, core->_GetDocumentation(CComBSTR(call.c_str()), &text)); });
    ASSERT_NE(nullptr, text);
    EXPECT_NE(0u, SysStringLen(text));
    SysFreeString(text);
    const auto commands = Commands();
    EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), 0)) << commands.size();
}

TEST_F(OnlineEdit, WhileTheDocumentationWaitsAWorkerCallIntoTheFrameThreadCompletes) {
    std::wstring call;
    frame.Run([&] { call = core->GetFunctionManager().GetPrintFunctionCall(3, false, 1, 0); });
    auto gate = std::make_shared<CTestEvent>();
    auto held = std::make_shared<CTestEvent>();
    ASSERT_TRUE(core->QueueStep([this, gate, held] {
        held->Set();
        gate->Wait();
        // Reaches the frame through the frame thread, which waits for the documentation meanwhile.
        core->SignalError(L"from the worker");
    }));
    ASSERT_TRUE(held->Wait());
    CTestEvent done;
    std::wstring answer = L"<unset>";
    frame.Post([&] {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, core->_GetDocumentation(CComBSTR(call.c_str()), &text));
        answer = text ? text : L"<null>";
        SysFreeString(text);
        done.Set();
    });
    // The request is queued (at the front, behind the held step) before the step goes on.
    while (core->Queued() == 0)
        ASSERT_FALSE(done.Wait(5));
    gate->Set();
    ASSERT_TRUE(done.Wait());
    EXPECT_NE(L"", answer);
    const auto errors = Frame(L"OnErrorMessage");
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(L"from the worker", errors[0].args.back());
}
