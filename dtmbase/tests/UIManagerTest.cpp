#include "dtmbase/UIManager.h"

#include "common/BaseException.h"
#include "common/tests/TestServices.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "platform/win32/Message.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::wstring kProgId = L"Sorrelin.KorvanePyrel1Ctrl";
const std::wstring kFunctionKey = kProgId + L".5=FunctionId";

class CFunction : public IFunction {
public:
    explicit CFunction(LONG id) : m_id(id) {}
    LONG GetId() override { return m_id; }
    bool IsEnabled(LONG) override { return true; }
    bool IsVisible(LONG) override { return true; }
    bool IsChecked(LONG) override { return false; }
    bool HasLabel() override { return false; }
    std::wstring GetLabel() override { return L""; }

private:
    LONG m_id;
};

// An object the interface table cannot register as a user control.
class CNotAControl : public CComObjectBase<CNotAControl, IUpdateUI> {
public:
    HRESULT UpdateUI(LONG, VARIANT) override { return S_OK; }
};

// The UI manager lives on the frame thread, as the base service object does; the controls made
// by Control() live there too.
class UIManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.Run([&] {
            ui = std::make_unique<CUIManager>();
            ui->Initialize(&container, &sink);
        });
    }
    void TearDown() override {
        frame.Run([&] {
            ui->Shutdown();
            ui.reset();
        });
    }
    CComPtr<CControlDouble> Control(const std::wstring& key, const std::wstring& invokeId) {
        CComPtr<CControlDouble> control;
        frame.Run([&] {
            control = MakeComObject<CControlDouble>();
            ui->RegisterControl(key, invokeId, static_cast<IDtmActiveXControl*>(control.p));
        });
        return control;
    }
    // "busy", registered on a thread of its own, holds the worker in each notification until the
    // gate opens.
    CComPtr<CControlDouble> GatedControl(CApartmentThread& thread, CTestEvent& gate) {
        CComPtr<CControlDouble> control;
        thread.Run([&] {
            control = MakeComObject<CControlDouble>();
            control->gate = gate.get();
            ui->RegisterControl(L"busy", L"busy", static_cast<IDtmActiveXControl*>(control.p));
        });
        return control;
    }
    // Runs `start` on the frame thread, then handles its messages there until `control` has heard
    // `count` notifications in all; answers how many messages that took.
    int PumpUntilHeard(CControlDouble& control, size_t count, const std::function<void()>& start) {
        int calls = 0;
        EXPECT_TRUE(frame.Run([&] {
            start();
            const DWORD begin = GetTickCount();
            while (control.All().size() < count && GetTickCount() - begin < kTestTimeoutMs) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
                MSG msg;
                while (control.All().size() < count && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    DispatchMessageW(&msg);
                    ++calls;
                }
            }
        }));
        return calls;
    }
    // Every notification queued so far has been delivered once this marker arrives.
    void Flush() {
        CComPtr<CControlDouble> marker = Control(L"marker", L"marker");
        ui->NotifyControl(L"marker", 99, L"");
        ASSERT_TRUE(marker->arrived.Wait());
        frame.Run([&] { ui->UnregisterControl(L"marker"); });
    }

    CFrameThread frame;
    CNotificationDouble sink;
    CContainerDouble container;
    std::unique_ptr<CUIManager> ui;
};

} // namespace

TEST_F(UIManagerTest, KeysOfWholeControlsAndOfOneFunction) {
    Control(kProgId, L"a");
    struct Case {
        std::wstring key;
        LONG functionId;
        bool found;
    };
    const std::vector<Case> whole = {{kProgId, -1, true},
                                     {kProgId, 5, true},
                                     {kProgId, 0, true},
                                     {L"sorrelin.korvanepyrel1ctrl", 5, false},
                                     {L"", -1, false}};
    for (const Case& c : whole)
        EXPECT_EQ(ui->IsControlRegistered(c.key, c.functionId), c.found) << c.functionId;
    frame.Run([&] { ui->UnregisterControl(L"A"); });

    Control(kFunctionKey, L"b");
    const std::vector<Case> function = {{kProgId, 5, true},
                                        {kProgId, 6, false},
                                        {kProgId, -1, false},
                                        {kFunctionKey, 5, false},
                                        {L"Sorrelin.KorvanePyrel1CTRL", 5, false}};
    for (const Case& c : function)
        EXPECT_EQ(ui->IsControlRegistered(c.key, c.functionId), c.found) << c.key << " " << c.functionId;
}

TEST_F(UIManagerTest, NotificationsArriveOnTheControlsThreadInQueueOrder) {
    CComPtr<CControlDouble> whole = Control(kProgId, L"a");
    CComPtr<CControlDouble> function = Control(kFunctionKey, L"b");
    whole->waitFor = 3;
    function->waitFor = 2;
    ui->NotifyControl(kProgId, 1, L"<DTMInfo state='Online' />");
    ui->NotifyAll(2, L"all");
    ui->NotifyControl(L"unknown", 3, L"x");
    ui->NotifyControl(kProgId, 4, L"");
    ui->NotifyAll(5, L"last");
    ASSERT_TRUE(whole->arrived.Wait());
    ASSERT_TRUE(function->arrived.Wait());
    Flush();
    EXPECT_EQ(whole->Texts(),
              (std::vector<std::wstring>{L"1:<DTMInfo state='Online' />", L"2:all", L"4:", L"5:last"}));
    EXPECT_EQ(function->Texts(), (std::vector<std::wstring>{L"2:all", L"5:last"}));
    for (const Heard& heard : whole->All())
        EXPECT_EQ(heard.thread, frame.ThreadId());
}

TEST_F(UIManagerTest, RegisteringCountsAndSignalsAndAFailedRegistrationChangesNothing) {
    EXPECT_FALSE(ui->HasOpenControls());
    Control(kProgId, L"a");
    EXPECT_TRUE(ui->HasOpenControls());
    EXPECT_EQ(sink.functionChanges, 1);

    CComPtr<CNotAControl> other = MakeComObject<CNotAControl>();
    frame.Run([&] {
        try {
            ui->RegisterControl(L"other", L"o", static_cast<IUpdateUI*>(other.p));
            ADD_FAILURE() << "no exception";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorCode(), 548);
            EXPECT_NE(e.GetLocation().find(L"_RegisteredUserControl::Initialize"), std::wstring::npos);
        }
    });
    EXPECT_FALSE(ui->IsControlRegistered(L"other", -1));
    EXPECT_EQ(sink.functionChanges, 1);
    frame.Run([&] { ui->UnregisterControl(L"a"); });
    EXPECT_FALSE(ui->HasOpenControls()); // the failed one was never counted
}

TEST_F(UIManagerTest, NullControlIsCountedAndHearsNothing) {
    frame.Run([&] { ui->RegisterControl(L"null", L"n", nullptr); });
    CComPtr<CControlDouble> other = Control(kProgId, L"a");
    ui->NotifyAll(1, L"one");
    ui->NotifyControl(L"null", 2, L"two");
    ASSERT_TRUE(other->arrived.Wait());
    frame.Run([&] { ui->UnregisterControl(L"a"); });
    EXPECT_TRUE(ui->HasOpenControls());
    frame.Run([&] { ui->UnregisterControl(L"N"); });
    EXPECT_FALSE(ui->HasOpenControls());
    EXPECT_EQ(sink.Closed(), (std::vector<std::wstring>{L"a", L"n"}));
}

TEST_F(UIManagerTest, UnregisteringReleasesSignalsAndLogs) {
    CComPtr<CControlDouble> control = Control(kProgId, L"Invoke-1");
    CRecordingLogger log;
    frame.Run([&] { ui->UnregisterControl(L"nobody"); });
    EXPECT_EQ(sink.functionChanges, 1);
    EXPECT_TRUE(sink.Closed().empty());
    EXPECT_TRUE(log.Entries().empty());

    frame.Run([&] { ui->UnregisterControl(L"INVOKE-1"); });
    EXPECT_FALSE(ui->HasOpenControls());
    EXPECT_EQ(sink.functionChanges, 2);
    EXPECT_EQ(sink.Closed(), (std::vector<std::wstring>{L"Invoke-1"}));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LOG_LEVEL_LIBRARY_TRACE);
    EXPECT_EQ(log.Entries()[0].message, L"ActiveX is released");
    EXPECT_NE(log.Entries()[0].location.find(L"CUIManager::DestroyControl"), std::wstring::npos);
    // The interface table no longer holds it: only our reference is left.
    EXPECT_EQ(control.p->AddRef(), 2u);
    control.p->Release();
}

// A control on a thread of its own holds the worker in its delivery while others queue behind it.
TEST_F(UIManagerTest, UnregisteringRemovesOnlyThatControlsQueuedNotificationsTheLastOneAll) {
    CApartmentThread controlThread;
    CTestEvent gate;
    CComPtr<CControlDouble> busy = GatedControl(controlThread, gate);
    CComPtr<CControlDouble> first = Control(L"first", L"first");
    CComPtr<CControlDouble> second = Control(L"second", L"second");
    frame.Run([&] { ui->RegisterControl(L"null", L"null", nullptr); });
    ui->NotifyControl(L"busy", 1, L"held");
    ASSERT_TRUE(busy->entered.Wait());
    ui->NotifyAll(2, L"queued");
    frame.Run([&] { ui->UnregisterControl(L"null"); }); // no interface: nothing of the others goes
    frame.Run([&] { ui->UnregisterControl(L"first"); });
    gate.Set();
    busy->waitFor = 2;
    ASSERT_TRUE(second->arrived.Wait());
    ASSERT_TRUE(busy->arrived.Wait());
    EXPECT_TRUE(first->Texts().empty());
    EXPECT_EQ(second->Texts(), (std::vector<std::wstring>{L"2:queued"}));

    // With the last registration gone every queued notification goes, the in-flight one completes.
    CTestEvent gate2;
    busy->gate = gate2.get();
    busy->arrived.Reset();
    busy->waitFor = 3;
    busy->entered.Reset();
    ui->NotifyControl(L"busy", 3, L"held again");
    ASSERT_TRUE(busy->entered.Wait()); // in flight before the unregistrations, never queued
    ui->NotifyAll(4, L"dropped");
    frame.Run([&] { ui->UnregisterControl(L"second"); });
    frame.Run([&] { ui->UnregisterControl(L"busy"); });
    gate2.Set();
    ASSERT_TRUE(busy->arrived.Wait());
    Flush();
    EXPECT_EQ(busy->Texts(), (std::vector<std::wstring>{L"1:held", L"2:queued", L"3:held again"}));
    EXPECT_EQ(second->Texts().size(), 1u);
    controlThread.Run([&] { busy.Release(); });
}

TEST_F(UIManagerTest, CloseAllAsksTheFrameAndWaitsBriefly) {
    {
        CRecordingLogger log;
        frame.Run([&] { ui->CloseAll(); });
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, L"No ActiveX control is left open!");
        EXPECT_EQ(log.Entries()[0].level, LOG_LEVEL_LIBRARY_TRACE);
        EXPECT_TRUE(container.Closed().empty());
    }
    Control(L"a", L"ida");
    Control(L"b", L"idb");
    frame.Run([&] { ui->CloseAll(); }); // the frame closes nothing
    EXPECT_TRUE(ui->HasOpenControls());
    ASSERT_EQ(container.Closed().size(), 2u);
    EXPECT_EQ(container.Closed()[0].text, L"ida");
    EXPECT_EQ(container.Closed()[1].text, L"idb");
    EXPECT_FALSE(container.Closed()[0].decoupled);

    // A frame that closes each control as asked (the control unregisters itself).
    container.onClose = [&](const std::wstring& id) { ui->UnregisterControl(id); };
    frame.Run([&] { ui->CloseAll(); });
    EXPECT_FALSE(ui->HasOpenControls());
}

TEST_F(UIManagerTest, ShutdownOnceStopsNotificationsAndFunctionSignals) {
    CComPtr<CControlDouble> control = Control(kProgId, L"a");
    frame.Run([&] { ui->Shutdown(); });
    EXPECT_EQ(container.Closed().size(), 1u);
    ui->NotifyAll(1, L"late");
    ui->NotifyControl(kProgId, 2, L"late");
    frame.Run([&] { ui->Shutdown(); });
    EXPECT_EQ(container.Closed().size(), 1u);
    const int changes = sink.functionChanges;
    frame.Run([&] { ui->UnregisterControl(L"a"); });
    EXPECT_EQ(sink.functionChanges, changes);
    EXPECT_EQ(sink.Closed(), (std::vector<std::wstring>{L"a"}));
    EXPECT_TRUE(control->Texts().empty());
}

// The delivery is on its way into the frame thread when Shutdown begins there.
TEST_F(UIManagerTest, ShutdownOnTheFrameThreadLetsAnInFlightDeliveryComplete) {
    CComPtr<CControlDouble> control = Control(kProgId, L"a");
    container.onClose = [&](const std::wstring& id) { ui->UnregisterControl(id); };
    bool returned = frame.Run([&] {
        ui->NotifyControl(kProgId, 1, L"in flight");
        // The worker's call reaches this thread's queue; nothing here dispatches it until Shutdown.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kTestTimeoutMs, QS_ALLINPUT);
        ui->Shutdown();
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(control->Texts(), (std::vector<std::wstring>{L"1:in flight"}));
}

TEST_F(UIManagerTest, CloseRequestsComeFromAThreadOfTheirOwn) {
    CUIManager uninitialised;
    EXPECT_FALSE(uninitialised.PostCloseRequest(L"x"));

    EXPECT_TRUE(ui->PostCloseRequest(L"id-7"));
    ASSERT_TRUE(container.closeRequested.Wait());
    const auto closed = container.Closed();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].text, L"id-7");
    EXPECT_FALSE(closed[0].decoupled);
    EXPECT_NE(closed[0].thread, GetCurrentThreadId());
    EXPECT_NE(closed[0].thread, frame.ThreadId());
}

// The close request's thread runs the DTM's code: the release must not outrun it.
TEST_F(UIManagerTest, ShutdownWaitsForTheCloseRequestsThreads) {
    CTestEvent gate;
    std::atomic<bool> finished{false};
    container.onClose = [&](const std::wstring&) {
        WaitForSingleObject(gate.get(), kTestTimeoutMs);
        finished = true;
    };
    ASSERT_TRUE(ui->PostCloseRequest(L"id-8"));
    ASSERT_TRUE(container.closeRequested.Wait());
    bool observed = false;
    frame.Run([&] {
        gate.Set();
        ui->Shutdown();
        observed = finished;
    });
    EXPECT_TRUE(observed);
}

TEST_F(UIManagerTest, FunctionCallCarriesTheFunctionId) {
    CFunction function(7);
    EXPECT_TRUE(ui->CreateFunctionCall(&function));
    container.acceptOpen = false;
    EXPECT_FALSE(ui->CreateFunctionCall(&function));
    ASSERT_EQ(container.Opened().size(), 2u);
    const std::wstring text = container.Opened()[0].text;
    EXPECT_NE(text.find(L"<FDTFunctionCall func:functionId=\"7\""), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"x-schema:DTMFunctionCallSchema.xml"), std::wstring::npos);

    CUIManager uninitialised;
    EXPECT_FALSE(uninitialised.CreateFunctionCall(&function));
}

TEST(UIManagerFactories, InformationDocumentIsANewEmptyDocument) {
    std::unique_ptr<CDTMInformationDocument> document = CreateDTMInformationDocument();
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->GetDocument());
}

// Notifications that queue up for one control while the worker is busy reach its apartment in
// one call, in order; the next control's follow in their own.
TEST_F(UIManagerTest, NotificationsQueuedBackToBackForAControlArriveInOneCall) {
    CApartmentThread controlThread;
    CTestEvent gate;
    CComPtr<CControlDouble> busy = GatedControl(controlThread, gate);
    CComPtr<CControlDouble> first = Control(L"first", L"first");
    CComPtr<CControlDouble> second = Control(L"second", L"second");
    ui->NotifyControl(L"first", 1, L"warm");
    ASSERT_TRUE(first->arrived.Wait());
    ui->NotifyControl(L"busy", 1, L"held");
    ASSERT_TRUE(busy->entered.Wait());
    for (int i = 2; i <= 6; ++i)
        ui->NotifyControl(L"first", i, std::to_wstring(i));
    ui->NotifyControl(L"second", 7, L"after");
    first->arrived.Reset();
    first->waitFor = 6;
    second->arrived.Reset();
    const int calls = PumpUntilHeard(*first, 6, [&] { gate.Set(); });
    ASSERT_TRUE(second->arrived.Wait());
    EXPECT_EQ(first->Texts(), (std::vector<std::wstring>{L"1:warm", L"2:2", L"3:3", L"4:4", L"5:5", L"6:6"}));
    EXPECT_EQ(calls, 1) << "one call into the control's apartment for the five";
    EXPECT_EQ(second->Texts(), (std::vector<std::wstring>{L"7:after"}));
    frame.Run([&] { ui->UnregisterControl(L"busy"); });
    controlThread.Run([&] { busy.Release(); });
}

// What a thread holds goes on once its outermost hold ends: in order, in one call into the control's
// apartment, without what was meant for a control that unregistered meanwhile.
TEST_F(UIManagerTest, HeldNotificationsGoOnTogetherOnceReleased) {
    CComPtr<CControlDouble> first = Control(L"first", L"first");
    CComPtr<CControlDouble> gone = Control(L"gone", L"gone");
    ui->NotifyControl(L"first", 0, L"warm"); // its deliverer is fetched before counting
    ASSERT_TRUE(first->arrived.Wait());
    CTestEvent queued, release;
    std::thread holder([&] {
        ui->HoldNotifications();
        ui->HoldNotifications();
        ui->NotifyControl(L"first", 1, L"a");
        ui->NotifyAll(2, L"b");
        ui->NotifyControl(L"gone", 3, L"c");
        ui->ReleaseNotifications();
        ui->NotifyControl(L"first", 4, L"d");
        queued.Set();
        release.Wait();
        ui->ReleaseNotifications();
    });
    ASSERT_TRUE(queued.Wait());
    Flush(); // this thread holds nothing
    EXPECT_EQ(first->All().size(), 1u) << "heard while held";
    EXPECT_TRUE(gone->All().empty()) << "heard while held";
    frame.Run([&] {
        ui->UnregisterControl(L"gone");
        // What the unregistration left for this thread to do is done before counting.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    });
    const int calls = PumpUntilHeard(*first, 4, [&] { release.Set(); });
    holder.join();
    Flush();
    EXPECT_EQ(first->Texts(), (std::vector<std::wstring>{L"0:warm", L"1:a", L"2:b", L"4:d"}));
    EXPECT_EQ(calls, 1) << "one call into the control's apartment";
    EXPECT_TRUE(gone->All().empty());
}
