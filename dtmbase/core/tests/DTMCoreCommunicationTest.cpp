// The core's communication set-up and its two shutdowns, against the frame's parent channel.
#include "DeviceModel/ExportServiceInterfaces.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "dtmbase/UserDialog.h"
#include "dtmbase/core/tests/OnlineCoreFixture.h"
#include "platform/com/Bstr.h"

#include <atomic>

using namespace std::chrono_literals;

using namespace onlinecore;

namespace {

using CoreCommunication = OnlineCoreFixture;

const std::wstring kShutdownTitle = L"Closing the connection to the device";

} // namespace

TEST_F(CoreCommunication, SetCommunicationBindsOnTheWorkerBeforeAnyQueuedRequestAndConnectsLater) {
    RegisterControls();
    IOnlineConsistencyService* consistency = core->Model()->GetOnlineConsistencyService();
    ASSERT_NE(nullptr, consistency);
    consistency->SetConsistent();
    core->SetIdentityState(1);
    frame.Run([&] { core->StartWorker(); });
    CTestEvent gate, running;
    ASSERT_TRUE(core->QueueStep([&] {
        running.Set();
        gate.Wait();
    }));
    ASSERT_TRUE(running.Wait());
    ASSERT_TRUE(core->QueueStep([] {}));

    ASSERT_TRUE(SetCommunication());
    EXPECT_EQ(DTM_STATE_COMMUNICATION_SET, State());
    EXPECT_EQ(0, core->IdentityState());
    EXPECT_FALSE(consistency->IsConsistent());
    gate.Set();
    ASSERT_TRUE(OnWorker([] {}));
    EXPECT_EQ((std::vector<LONG>{kTestStep, COMMAND_ATTACH_COMMUNICATION, kTestStep, kTestStep}),
              core->Ran());
    EXPECT_EQ(0u, ChannelRecords(L"ConnectRequest")) << "no connection before the first command";

    // Again, as the hook: the same worker, one more binding first, the identity forgotten again.
    core->SetIdentityState(2);
    bool agreed = false;
    frame.Run([&] { agreed = core->Callback_SetCommunication(); });
    EXPECT_TRUE(agreed);
    EXPECT_EQ(0, core->IdentityState());
    ASSERT_TRUE(OnWorker([] {}));
    const std::vector<LONG> ran = core->Ran();
    EXPECT_EQ(COMMAND_ATTACH_COMMUNICATION, ran[ran.size() - 2]);
    const std::vector<DWORD> threads = core->Threads();
    EXPECT_TRUE(std::all_of(threads.begin(), threads.end(), [&](DWORD t) { return t == threads.front(); }));

    // The first command connects with the tag and the slave address given to the HART access.
    core->SlaveAddress().SetSlaveAddress(0);
    ASSERT_TRUE(OnWorker([&] {
        CHARTStatus status;
        core->Hart().Reconnect();
        EXPECT_FALSE(core->Hart().DataExchange(0, std::wstring(), status).empty());
    }));
    EXPECT_EQ(1u, ChannelRecords(L"ConnectRequest"));
    EXPECT_EQ(DTM_STATE_ONLINE, State());
}

// Five requests wait behind a running one when the release comes: none of them runs, the
// connection is closed on the worker, the frame sees the progress and then the signal. An answer
// lost on the way ends with the HART layer's time-out, and the frame is still told.
TEST_F(CoreCommunication, ReleaseOfTheCommunicationDropsTheQueueClosesTheConnectionAndSignals) {
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "disconnect answer lost" : "disconnect answered");
        frame.Double().Clear();
        if (lost)
            m_host->AddFault({channel::ParentFault::Kind::NoAnswer, channel::RequestKind::Disconnect});
        ASSERT_TRUE(SetCommunication());
        ASSERT_TRUE(OnWorker([&] { core->Hart().Reconnect(); }));
        ASSERT_EQ(DTM_STATE_ONLINE, State());
        const size_t ranBefore = core->Ran().size();

        CTestEvent gate, running;
        std::atomic<int> dropped{0};
        ASSERT_TRUE(core->QueueStep([&] {
            running.Set();
            gate.Wait();
        }));
        ASSERT_TRUE(running.Wait());
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(core->QueueStep([&] { ++dropped; }));
        ASSERT_TRUE(PrepareToReleaseCommunication());
        EXPECT_EQ(0u, FrameCalls(L"OnPreparedToReleaseCommunication"));

        // Meanwhile the DTM is busy: no second release, no new method (and no release of the object,
        // which the online state refuses first).
        EXPECT_FALSE(PrepareToReleaseCommunication());
        EXPECT_FALSE(Call([&](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
        EXPECT_FALSE(Call([&](VARIANT_BOOL* r) {
            return core->_ExecuteMethod(CComBSTR(kOnlineProgId), CComBSTR(L"self_test"), r);
        }));
        EXPECT_GE(Logged(LOG_LEVEL_ERROR, L"DTM is busy"), 1u);

        // Held until the ticker has shown two steps.
        const DWORD start = GetTickCount();
        auto twoSteps = [&] {
            const auto ticks = frame.Double().Ticks();
            return std::any_of(ticks.begin(), ticks.end(), [](const auto& t) { return t.percent == 20; });
        };
        while (!twoSteps() && GetTickCount() - start < kTestTimeoutMs)
            Sleep(10);
        gate.Set();
        ASSERT_TRUE(WaitForFrame(L"OnPreparedToReleaseCommunication"));

        EXPECT_EQ(0, dropped.load());
        const std::vector<LONG> ran = core->Ran();
        EXPECT_EQ((std::vector<LONG>{kTestStep, COMMAND_CLOSE_CONNECTION, COMMAND_DETACH_COMMUNICATION}),
                  std::vector<LONG>(ran.begin() + ranBefore, ran.end()));
        EXPECT_FALSE(core->WorkerRuns());
        EXPECT_EQ(lost ? 2u : 1u, ChannelRecords(L"DisconnectRequest"));
        EXPECT_EQ(lost ? 1u : 0u, ChannelRecords(L"Abort"));
        EXPECT_EQ(0u, FrameCalls(L"OnErrorMessage"));

        const auto calls = frame.Double().Calls();
        auto last = [&](const std::wstring& method) {
            for (size_t i = calls.size(); i-- > 0;)
                if (calls[i].method == method)
                    return i;
            return calls.size();
        };
        EXPECT_LT(last(L"OnProgress"), last(L"OnPreparedToReleaseCommunication"));
        EXPECT_EQ(std::vector<std::wstring>{L"SYS"}, Frame(L"OnPreparedToReleaseCommunication").back().args);
        if (!lost) {
            const auto online = Frame(L"OnOnlineStateChanged");
            ASSERT_FALSE(online.empty());
            EXPECT_EQ((std::vector<std::wstring>{L"SYS", L"VARIANT_FALSE"}), online.back().args);
            EXPECT_LT(last(L"OnOnlineStateChanged"), last(L"OnPreparedToReleaseCommunication"));
        }

        const std::vector<CTimedContainer::Tick> ticks = frame.Double().Ticks();
        ASSERT_GE(ticks.size(), 4u);
        EXPECT_EQ(0, ticks.front().percent);
        EXPECT_TRUE(ticks.front().show);
        EXPECT_EQ(kShutdownTitle, ticks.front().title);
        EXPECT_EQ(100, ticks.back().percent);
        EXPECT_FALSE(ticks.back().show);
        for (size_t i = 1; i + 1 < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i - 1].percent + 10, ticks[i].percent) << i;
            const auto gap = ticks[i].at - ticks[i - 1].at;
            EXPECT_GT(gap, 300ms) << i;
            EXPECT_LT(gap, 1500ms) << i;
        }

        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return core->_ReleaseCommunication(r); }));
        EXPECT_EQ(DTM_STATE_CONFIGURED, State());
        bool busy = true;
        frame.Run([&] { busy = core->IsBusy(); });
        EXPECT_FALSE(busy);
        m_host->ClearFaults();
        frame.Double().ClearTicks();
    }
}

TEST_F(CoreCommunication, PrepareToReleaseLetsARequestThatWaitsForTheFrameFinish) {
    frame.Run([&] { core->StartWorker(); });
    CTestEvent go, started;
    std::atomic<bool> shown{false};
    ASSERT_TRUE(core->QueueStep([&] {
        started.Set();
        go.Wait();
        CUserDialog(core.get()).ShowDialog(1, L"title", L"text");
        shown = true;
    }));
    ASSERT_TRUE(core->QueueStep([] { ADD_FAILURE() << "a dropped request ran"; }));
    ASSERT_TRUE(started.Wait());
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) {
        go.Set();
        return core->_PrepareToRelease(r);
    }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(1u, FrameCalls(L"UserDialog"));
    EXPECT_FALSE(core->WorkerRuns());
}

TEST_F(CoreCommunication, ClassIdAndParameterDocument) {
    CLSID id = GUID_NULL;
    frame.Run([&] { EXPECT_EQ(S_OK, core->_GetClassID(&id)); });
    EXPECT_TRUE(id == DTM_GUID("{8aa83eda-82ab-441f-abbe-b5676ad5b43d}"));

    core->SlaveAddress().SetSlaveAddress(7);
    // The generated layer exports nothing of its own.
    ASSERT_TRUE(core->Model()->GetExportService()->RegisterParameter(4));
    std::wstring document;
    frame.Run([&] {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, core->_GetParameters(nullptr, &text));
        document = com::BstrText(text);
        SysFreeString(text);
    });
    EXPECT_NE(std::wstring::npos, document.find(L"<SlaveAddress slaveAddress=\"7\"/>"))
        << text::ToUtf8(document);
    EXPECT_NE(std::wstring::npos, document.find(L"ExportedVariables")) << text::ToUtf8(document);
}
