// The core's command requests: where and in which order they run, what is dropped, and the
// predicates that take queued requests out again.
#include "dtmbase/core/tests/OnlineCoreFixture.h"

using namespace onlinecore;

namespace {

using CoreCommands = OnlineCoreFixture;

std::unique_ptr<CommandRequest> Plain(LONG kind) {
    return std::make_unique<CommandRequest>(kind, L"");
}

} // namespace

TEST_F(CoreCommands, RequestsRunOnTheWorkerOneAtATimeInQueueOrderAndUnusedKindsAreDropped) {
    frame.Run([&] { core->StartWorker(); });
    CTestEvent gate, started;
    std::vector<std::wstring> order;
    std::mutex orderLock;
    auto note = [&](const wchar_t* name) {
        std::lock_guard guard(orderLock);
        order.push_back(name);
    };
    ASSERT_TRUE(core->QueueStep([&] {
        note(L"first");
        started.Set();
        gate.Wait();
    }));
    ASSERT_TRUE(started.Wait());
    for (LONG kind : {9, 0, 1, 2})
        ASSERT_TRUE(core->Queue(Plain(kind)));
    ASSERT_TRUE(core->QueueStep([&] { note(L"back"); }));
    ASSERT_TRUE(core->QueueStep([&] { note(L"front"); }, true));
    gate.Set();
    HRESULT apartment = E_FAIL;
    ASSERT_TRUE(OnWorker([&] {
        note(L"last");
        apartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    }));
    EXPECT_EQ(RPC_E_CHANGED_MODE, apartment) << "the worker is a single-threaded apartment";

    EXPECT_EQ((std::vector<std::wstring>{L"first", L"front", L"back", L"last"}), order);
    EXPECT_EQ((std::vector<LONG>{kTestStep, kTestStep, 9, 0, 1, 2, kTestStep, kTestStep}), core->Ran());
    const std::vector<DWORD> threads = core->Threads();
    EXPECT_TRUE(std::all_of(threads.begin(), threads.end(), [&](DWORD t) { return t == threads.front(); }));
    EXPECT_NE(frame.ThreadId(), threads.front());
    EXPECT_EQ(0u, Errors()) << "dropped without a word";
}

TEST_F(CoreCommands, ExecuteMethodQueuesNothingBeforeAWorkerRuns) {
    RegisterControls();
    EXPECT_FALSE(Call([&](VARIANT_BOOL* r) {
        return core->_ExecuteMethod(CComBSTR(kOnlineProgId), CComBSTR(L"self_test"), r);
    }));
    EXPECT_EQ(0u, core->Queued());
    EXPECT_FALSE(core->WorkerRuns());
}

TEST(CommandPredicates, TakeTheRequestsTheyName) {
    auto edit = [](LONG action, const wchar_t* control) {
        return CommandRequest(COMMAND_EDIT_ACTION, 2, action, L"7", control);
    };
    CommandRequest requests[] = {edit(4, L"P"),
                                 edit(4, L"Q"),
                                 edit(4, L"p"),
                                 edit(5, L"P"),
                                 edit(4, L""),
                                 CommandRequest(COMMAND_DOCUMENTATION, L""),
                                 CommandRequest(COMMAND_DEVICE_METHOD, L"", L"m", L"P")};
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Threading::CPredicateBase<CommandRequest>>()> make;
        std::vector<bool> takes;
    };
    const Case cases[] = {
        {"flush", [] { return std::make_unique<CFlushPredicate>(); }, {1, 1, 1, 1, 1, 1, 1}},
        {"reads of every control",
         [] { return std::make_unique<CManageEditSessionPredicate>(4); },
         {1, 1, 1, 0, 1, 0, 0}},
        {"reads of P",
         [] { return std::make_unique<CManageEditSessionPredicate>(4, L"P", false); },
         {1, 0, 0, 0, 0, 0, 0}},
        {"reads of all, P named",
         [] { return std::make_unique<CManageEditSessionPredicate>(4, L"P", true); },
         {1, 1, 1, 0, 1, 0, 0}},
        {"writes of P",
         [] { return std::make_unique<CManageEditSessionPredicate>(5, L"P", false); },
         {0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto predicate = c.make();
        std::vector<bool> takes;
        for (CommandRequest& request : requests)
            takes.push_back((*predicate)(&request));
        EXPECT_EQ(c.takes, takes) << c.name;
    }
}
