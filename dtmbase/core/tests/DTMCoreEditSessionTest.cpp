// The edit sessions of the user controls: what the frame thread decides and queues, and what the
// command worker makes of it.
#include "DeviceModel/AuditServiceInterfaces.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "common/LanguageSupport.h"
#include "common/StringUtilities.h"
#include "common/XMLUtilities.h"
#include "dtmbase/AuditTrailEvent.h"
#include "dtmbase/core/tests/CoreUserControlFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace coretest;

namespace {

// Parameters 29 and 30 come back in one read reply (command 176), 55 in another (178).
constexpr LONG kSharedA = 29;
constexpr LONG kSharedB = 30;
constexpr LONG kAlone = 55;
constexpr LONG kOtherAction = 10;

std::vector<std::wstring> Describe(const std::vector<CommandRequest>& requests) {
    std::vector<std::wstring> lines;
    for (const CommandRequest& r : requests)
        lines.push_back(std::to_wstring(r.mode) + L"/" + std::to_wstring(r.action) + L"/" + r.text + L"/" +
                        r.control);
    return lines;
}

class EditSessionTest : public CoreFixture {};

} // namespace

TEST_F(EditSessionTest, NullResultPointerIsRefusedBeforeAnyWork) {
    Hold();
    HRESULT hr[5] = {};
    frame.Run([&] {
        CComBSTR control(kOnlineControl);
        hr[0] = core->_ExecutePreEditAction(2, control, kAlone, VARIANT_FALSE, nullptr);
        hr[1] = core->_ExecutePostEditAction(2, control, kAlone, VARIANT_FALSE, nullptr);
        hr[2] = core->_CancelPreEditAction(control, VARIANT_TRUE, nullptr);
        hr[3] = core->_CancelPostEditAction(control, VARIANT_TRUE, nullptr);
        hr[4] = core->_ManageEditSession(1, kOtherAction, CComBSTR(L""), nullptr);
    });
    for (HRESULT h : hr)
        EXPECT_EQ(E_POINTER, h);
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(Optimizer().GetPending().empty());
    Release();
}

TEST_F(EditSessionTest, ShuttingDownAnswersFalseWithTheTraceAndStartsNothing) {
    user->Worker().SetReleasing(true);
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(S_OK, Manage(2, 0, L"", &answer));
    EXPECT_EQ(VARIANT_FALSE, answer);
    EXPECT_FALSE(user->m_commandQueue.IsRunning());
    const auto entries = logger.Entries();
    const auto trace = std::find_if(entries.begin(), entries.end(), [](const LogEntry& e) {
        return e.location.find(L"CDTMCoreImpl::_ManageEditSession - shutting down!!!") != std::wstring::npos;
    });
    ASSERT_NE(entries.end(), trace);
    EXPECT_EQ(LOG_LEVEL_LIBRARY_TRACE, trace->level);
    EXPECT_EQ(L"KorvanePyrel1", trace->category);
    EXPECT_EQ(L"", trace->message);
    EXPECT_EQ(L"", trace->details);
    user->Worker().SetReleasing(false);
}

TEST_F(EditSessionTest, QueueLimitRefusesTheRequestThatWouldPassIt) {
    Hold();
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(Manage(1, kOtherAction));
    EXPECT_TRUE(Manage(1, kOtherAction));
    EXPECT_EQ(20u, user->m_commandQueue.GetCount());
    EXPECT_FALSE(Manage(1, kOtherAction));
    EXPECT_EQ(20u, user->m_commandQueue.GetCount());

    core->Worker().SetLimit(0);
    Release();
    Drain();
    EXPECT_FALSE(Manage(1, kOtherAction));
    EXPECT_EQ(0u, user->m_commandQueue.GetCount());
}

TEST_F(EditSessionTest, ReadsOfOneCommandQueueOnceUntilAWriteOrACancel) {
    Hold();
    const CComBSTR control(kOnlineControl);
    PreEdit(2, kOnlineControl, kSharedA);
    PreEdit(2, kOnlineControl, kSharedB);
    ASSERT_EQ((std::vector<std::wstring>{L"2/4/29/Sorrelin.KorvanePyrel1Ctrl"}), Describe(Queued()));

    PostEdit(2, kOnlineControl, kSharedA);
    PreEdit(2, kOnlineControl, kSharedB);
    EXPECT_EQ(
        (std::vector<std::wstring>{L"2/4/29/Sorrelin.KorvanePyrel1Ctrl", L"2/5/29/Sorrelin.KorvanePyrel1Ctrl",
                                   L"2/4/30/Sorrelin.KorvanePyrel1Ctrl"}),
        Describe(Queued()));

    // Cancelling for another control still forgets what was pending.
    EXPECT_TRUE(Call(
        [&](VARIANT_BOOL* r) { return core->_CancelPreEditAction(CComBSTR(L"Other"), VARIANT_FALSE, r); }));
    EXPECT_TRUE(Optimizer().GetPending().empty());
    PreEdit(2, kOnlineControl, kSharedB);
    EXPECT_EQ(4u, Queued().size());
    Release();
}

TEST_F(EditSessionTest, FrontFlagPutsTheReadBeforeWaitingRequests) {
    Hold();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Manage(1, kOtherAction));
    PreEdit(2, kOnlineControl, kAlone, true);
    PostEdit(2, kOnlineControl, kSharedA);
    const auto queued = Describe(Queued());
    ASSERT_EQ(5u, queued.size());
    EXPECT_EQ(L"2/4/55/Sorrelin.KorvanePyrel1Ctrl", queued.front());
    EXPECT_EQ(L"2/5/29/Sorrelin.KorvanePyrel1Ctrl", queued.back());
    Release();
}

TEST_F(EditSessionTest, CancelTakesTheReadsOrWritesOfExactlyItsControlOrOfAll) {
    struct Case {
        bool reads;
        const wchar_t* control;
        VARIANT_BOOL all;
        std::vector<std::wstring> left;
    };
    const Case cases[] = {
        {true, L"Ctl.A", VARIANT_FALSE, {L"2/4/55/ctl.a", L"2/5/30/Ctl.A"}},
        {true, L"ctl.a", VARIANT_FALSE, {L"2/4/29/Ctl.A", L"2/5/30/Ctl.A"}},
        {true, L"Ctl.B", VARIANT_TRUE, {L"2/5/30/Ctl.A"}},
        {false, L"Ctl.A", VARIANT_FALSE, {L"2/4/29/Ctl.A", L"2/4/55/ctl.a"}},
    };
    for (const Case& c : cases) {
        Hold();
        PreEdit(2, L"Ctl.A", kSharedA);
        PreEdit(2, L"ctl.a", kAlone);
        PostEdit(2, L"Ctl.A", kSharedB);
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) {
            CComBSTR control(c.control);
            return c.reads ? core->_CancelPreEditAction(control, c.all, r)
                           : core->_CancelPostEditAction(control, c.all, r);
        }));
        EXPECT_EQ(c.left, Describe(Queued())) << c.reads << " " << std::wstring(c.control).size();
        frame.Run([&] {
            CFlushPredicate all;
            user->m_commandQueue.RemoveIf(all);
        });
        Release();
        Drain();
        user->gate.Reset();
        user->held.Reset();
    }
}

TEST_F(EditSessionTest, CancelWithoutAWorkerStillAgrees) {
    EXPECT_FALSE(user->m_commandQueue.IsRunning());
    EXPECT_TRUE(
        Call([&](VARIANT_BOOL* r) { return core->_CancelPreEditAction(CComBSTR(L"x"), VARIANT_TRUE, r); }));
    EXPECT_TRUE(
        Call([&](VARIANT_BOOL* r) { return core->_CancelPostEditAction(CComBSTR(L"x"), VARIANT_FALSE, r); }));
}

TEST_F(EditSessionTest, OnlineCancelActionsTakeQueuedWorkOfEveryControlAndQueueNothing) {
    Hold();
    PreEdit(2, L"Ctl.A", kSharedA);
    PreEdit(2, L"Ctl.B", kAlone);
    PostEdit(2, L"Ctl.B", kSharedB);
    EXPECT_TRUE(Manage(2, 6));
    EXPECT_EQ((std::vector<std::wstring>{L"2/5/30/Ctl.B"}), Describe(Queued()));
    EXPECT_TRUE(Optimizer().GetPending().empty());
    EXPECT_TRUE(Manage(2, 7));
    EXPECT_TRUE(Queued().empty());

    // Offline they are requests of their own that the worker passes by.
    EXPECT_TRUE(Manage(1, 6));
    EXPECT_TRUE(Manage(1, 7));
    EXPECT_EQ((std::vector<std::wstring>{L"1/6//", L"1/7//"}), Describe(Queued()));
    Release();
    Drain();
}

TEST_F(EditSessionTest, CancelConsistencyUploadForgetsTheIdentityAndQueuesNothing) {
    Hold();
    core->SetIdentityState(1);
    EXPECT_FALSE(Manage(2, 1, L"CancelConsistencyUpload"));
    EXPECT_EQ(0, core->IdentityState());
    EXPECT_TRUE(Queued().empty());
    // Any other text is a plain request.
    EXPECT_TRUE(Manage(2, 1, L"cancelconsistencyupload"));
    EXPECT_EQ(1u, Queued().size());
    Release();
}

TEST_F(EditSessionTest, FrontActionsOvertakeWaitingRequests) {
    Hold();
    ASSERT_TRUE(Manage(1, kOtherAction));
    for (LONG action : {0, 5, 8})
        EXPECT_TRUE(Manage(1, action, action == 0 ? L"" : L"3"));
    EXPECT_EQ((std::vector<std::wstring>{L"1/8/3/", L"1/5/3/", L"1/0//", L"1/10//"}), Describe(Queued()));
    Release();
}

TEST_F(EditSessionTest, OnlineOpenForgetsPendingReadsAndWriteForgetsItsCommand) {
    Hold();
    PreEdit(2, kOnlineControl, kSharedA);
    PreEdit(2, kOnlineControl, kAlone);
    EXPECT_EQ(3u, Optimizer().GetPending().size());
    EXPECT_TRUE(Manage(2, 5, L"30"));
    EXPECT_EQ(std::set<LONG>{kAlone}, Optimizer().GetPending());
    EXPECT_TRUE(Manage(2, 0));
    EXPECT_TRUE(Optimizer().GetPending().empty());
    // Action 4 is the read of the control's own form.
    EXPECT_TRUE(Manage(2, 4, L"29"));
    EXPECT_TRUE(Manage(2, 4, L"30"));
    EXPECT_EQ(std::set<LONG>({kSharedA, kSharedB}), Optimizer().GetPending());
    const auto queued = Describe(Queued());
    EXPECT_EQ(5u, queued.size());
    EXPECT_EQ(L"2/4/29/", queued.back());
    Release();
}

TEST_F(EditSessionTest, ViewWithoutPreEditActionsGetsNoPage) {
    Hold();
    EXPECT_FALSE(
        Manage(2, 12, L"<ListOfControls id='1'><Control tag='29'/><Control tag='30'/></ListOfControls>"));
    EXPECT_TRUE(Queued().empty());
    Release();
    Drain();
    for (auto& control : controls)
        for (const auto& heard : control->All())
            EXPECT_NE(1600, heard.id);
}

// Without the expected device the actions do not run; the controls hear the end all the same.
TEST_F(EditSessionTest, EditActionsAnnounceTheirPageBeforeTheyRunAndEndWith1601) {
    struct Case {
        LONG action;
        const wchar_t* data;
        const wchar_t* disconnectKey;
    };
    const Case cases[] = {
        {12, L"<ListOfControls id='1'><Control tag='29'/><Control tag='30'/></ListOfControls>",
         L"PREEDIT_ACTION_DEVICE_DISCONNECT"},
        {13, L"30", L"POSTEDIT_ACTION_DEVICE_DISCONNECT"},
    };
    frame.Run([&] {
        CPrimitiveParameter* parameter = Parameters().GetStore(2)->GetPrimitiveParameter(kSharedB);
        parameter->SetPreEditAction(7, nullptr);
        parameter->SetPostEditAction(9, nullptr);
    });
    const std::wstring raw = GetText(L"DTMCOREIMPL_EDITACTION_RUN");
    ASSERT_NE(raw, CStringUtilities::Trim(raw)) << "the shipped text has white space to trim";
    size_t round = 0;
    for (const Case& c : cases) {
        ++round;
        Hold();
        EXPECT_TRUE(Manage(2, c.action, c.data)) << c.action;
        EXPECT_EQ(1u, Queued().size()) << c.action;
        Release();
        for (auto& control : controls) {
            ASSERT_TRUE(WaitHeard(*control, 1601, round)) << c.action;
            std::vector<Heard> edits;
            for (const Heard& heard : control->All())
                if (heard.id == 1600 || heard.id == 1601)
                    edits.push_back(heard);
            ASSERT_EQ(2 * round, edits.size()) << c.action;
            const Heard& page = edits[edits.size() - 2];
            EXPECT_EQ(1600, page.id);
            EXPECT_EQ(1601, edits.back().id);
            EXPECT_EQ(L"", edits.back().text);
            EXPECT_EQ(0u, page.text.find(L"<MethodPage>"));
            CComPtr<IXMLDOMDocument2> document =
                GetXMLLoader().LoadFromString(page.text, false, GetNullNamespaceManager());
            EXPECT_EQ(L"SingleColumnLayout",
                      CXMLUtilities::GetAttributeValue(document, L"//GenericView[@viewId='1']",
                                                       L"layoutManager", true));
            EXPECT_EQ(CStringUtilities::Trim(raw),
                      CXMLUtilities::GetAttributeValue(
                          document, L"//GenericView/FdtCaptionControl[@controlId='1']", L"label", true));
        }
        user->held.Reset();
        user->gate.Reset();
        const auto lines = frame.Double().Lines();
        EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                                   [&](const std::wstring& line) {
                                       return line.find(L"OnErrorMessage") == 0 &&
                                              line.find(GetText(c.disconnectKey)) != std::wstring::npos;
                                   }))
            << c.action;
    }
}

// A queue that stops while the page goes out refuses the actions: the controls must hear the end
// of the page they were shown, or they wait for it for good.
TEST_F(EditSessionTest, EditActionsRefusedByAStoppingQueueStillEndTheirPage) {
    struct CAll : Threading::CPredicateBase<CommandRequest> {
        bool operator()(CommandRequest*) override { return true; }
    } all;
    frame.Run(
        [&] { Parameters().GetStore(2)->GetPrimitiveParameter(kSharedB)->SetPreEditAction(7, nullptr); });
    Hold();
    std::thread stopping([this] { user->m_commandQueue.Stop(false); });
    for (auto probe = std::make_unique<CommandRequest>(COMMAND_EDIT_ACTION, 2, 4, L"", L"");
         user->m_commandQueue.PushBack(probe);
         probe = std::make_unique<CommandRequest>(COMMAND_EDIT_ACTION, 2, 4, L"", L""))
        SwitchToThread();
    user->m_commandQueue.RemoveIf(all);
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(S_OK,
              Manage(2, 12, L"<ListOfControls id='1'><Control tag='29'/><Control tag='30'/></ListOfControls>",
                     &answer));
    EXPECT_EQ(VARIANT_FALSE, answer);
    Release();
    stopping.join();
    for (auto& control : controls) {
        ASSERT_TRUE(WaitHeard(*control, 1601));
        std::vector<LONG> edits;
        for (const Heard& heard : control->All())
            if (heard.id == 1600 || heard.id == 1601)
                edits.push_back(heard.id);
        EXPECT_EQ((std::vector<LONG>{1600, 1601}), edits);
    }
}

TEST_F(EditSessionTest, PostEditCheckAsATable) {
    struct Case {
        const wchar_t* data;
        bool withAction;
        HRESULT hr;
        VARIANT_BOOL answer;
        size_t queued;
        size_t errors;
    };
    const Case cases[] = {
        {L"x", false, E_FAIL, VARIANT_TRUE, 0, 1},
        {L"30", false, S_OK, VARIANT_FALSE, 0, 0},
        {L"99999", false, S_OK, VARIANT_FALSE, 0, 0},
        {L"30", true, S_OK, VARIANT_TRUE, 1, 0},
    };
    Hold();
    for (const Case& c : cases) {
        frame.Run([&] {
            Parameters().GetStore(2)->GetPrimitiveParameter(kSharedB)->SetPostEditAction(c.withAction ? 9 : 0,
                                                                                         nullptr);
        });
        const size_t errorsBefore = Errors().size();
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(c.hr, Manage(2, 13, c.data, &answer)) << c.data;
        EXPECT_EQ(c.answer, answer) << c.data;
        EXPECT_EQ(c.queued, Queued().size()) << c.data;
        EXPECT_EQ(c.errors, Errors().size() - errorsBefore) << c.data;
    }
    Release();
}

TEST_F(EditSessionTest, UnknownStoreFailsWithOneErrorEntry) {
    Hold();
    const size_t before = Errors().size();
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(E_FAIL, Manage(7, 13, L"30", &answer));
    EXPECT_EQ(VARIANT_TRUE, answer);
    const auto errors = Errors();
    ASSERT_EQ(before + 1, errors.size());
    EXPECT_EQ(L"KorvanePyrel1", errors.back().category);
    Release();
}

TEST_F(EditSessionTest, ReleasingTheCommunicationRefusesDeviceWork) {
    Hold();
    frame.Run([&] { core->SetBusy(true); });
    EXPECT_FALSE(Manage(1, kOtherAction));
    PreEdit(2, kOnlineControl, kSharedA);
    PostEdit(2, kOnlineControl, kSharedB);
    EXPECT_TRUE(Queued().empty());
    // The refused read leaves nothing pending, so the next one is queued.
    EXPECT_TRUE(Optimizer().GetPending().empty());
    frame.Run([&] { core->SetBusy(false); });
    PreEdit(2, kOnlineControl, kSharedA);
    EXPECT_EQ(1u, Queued().size());
    Release();
}

TEST_F(EditSessionTest, PreEditBeforeAnyWorkerQueuesNothingAndLeavesNothingPending) {
    PreEdit(2, kOnlineControl, kSharedA);
    EXPECT_FALSE(user->m_commandQueue.IsRunning());
    EXPECT_TRUE(Optimizer().GetPending().empty());
}

TEST_F(EditSessionTest, OfflineCommitSendsTheCachedEventsAndAsksForASaveOnlyAfterAChange) {
    const std::vector<std::wstring> watched = {L"OnStartTransaction", L"OnAuditTrailEvent",
                                               L"OnEndTransaction", L"SaveRequest"};
    auto seen = [&] {
        std::vector<std::wstring> methods;
        for (const auto& call : frame.Double().Calls())
            if (std::find(watched.begin(), watched.end(), call.method) != watched.end())
                methods.push_back(call.method);
        return methods;
    };
    LONG stateBefore = -1;
    frame.Run([&] { stateBefore = core->GetDataSetState(); });

    ASSERT_TRUE(Manage(1, 2));
    Drain();
    // No change: the transaction for the (empty) cache, no save.
    EXPECT_EQ((std::vector<std::wstring>{L"OnStartTransaction", L"OnEndTransaction"}), seen());
    frame.Run([&] { EXPECT_EQ(stateBefore, core->GetDataSetState()); });

    // The change caches its own audit event.
    frame.Run([&] {
        EXPECT_EQ(L"", core->m_pDeviceModel->GetUIService()->SetEngineeringValue(1, kSharedB, L"5.5"));
        EXPECT_TRUE(Parameters().GetStore(1)->HasChanges());
    });
    ASSERT_TRUE(Manage(1, 2));
    Drain();
    // The value change's event, then the save request (the data-set lock may add one of its own).
    auto methods = seen();
    ASSERT_GE(methods.size(), 6u);
    EXPECT_EQ((std::vector<std::wstring>{L"OnStartTransaction", L"OnEndTransaction", L"OnStartTransaction",
                                         L"OnAuditTrailEvent", L"OnEndTransaction", L"SaveRequest"}),
              std::vector<std::wstring>(methods.begin(), methods.begin() + 6));
    frame.Run([&] {
        EXPECT_EQ(1, core->GetDataSetState());
        EXPECT_EQ(1, core->GetPersistenceManager().IsDirty());
        EXPECT_FALSE(Parameters().GetStore(1)->HasChanges());
    });
}

TEST_F(EditSessionTest, OfflineDiscardRevertsTheWorkingCopyAndDropsTheCachedEvents) {
    std::wstring before;
    frame.Run([&] {
        before = Parameters().GetStore(1)->GetParameter(kSharedB)->GetEngineeringValue();
        core->m_pDeviceModel->GetAuditService()->LogAuditEvent(L"<Event n='1'/>", true);
        EXPECT_EQ(L"", core->m_pDeviceModel->GetUIService()->SetEngineeringValue(1, kSharedB, L"7.5"));
    });
    ASSERT_TRUE(Manage(1, 3));
    Drain();
    ASSERT_TRUE(Manage(1, 2));
    Drain();
    frame.Run([&] {
        EXPECT_EQ(before, Parameters().GetStore(1)->GetParameter(kSharedB)->GetEngineeringValue());
        EXPECT_NE(1, core->GetDataSetState());
    });
    EXPECT_EQ(0u, FrameCalls(L"OnAuditTrailEvent"));
    EXPECT_EQ(0u, FrameCalls(L"SaveRequest"));
}

TEST_F(EditSessionTest, OfflineAuditActionLogsOneEventInItsOwnTransaction) {
    std::wstring event;
    frame.Run([&] {
        CAuditTrailEvent document;
        document.InitFunctionEvent(L"Upload ended with an error");
        event = document.GetXML();
    });
    ASSERT_TRUE(Manage(1, 11, event));
    Drain();
    const auto lines = frame.Double().Lines();
    std::vector<std::wstring> audit;
    for (const auto& line : lines)
        if (line.find(L"Transaction") != std::wstring::npos || line.find(L"OnAuditTrailEvent") == 0)
            audit.push_back(line.substr(0, line.find(L' ')));
    EXPECT_EQ((std::vector<std::wstring>{L"OnStartTransaction", L"OnAuditTrailEvent", L"OnEndTransaction"}),
              audit);
    const auto sent = std::find_if(lines.begin(), lines.end(),
                                   [](const std::wstring& l) { return l.find(L"OnAuditTrailEvent") == 0; });
    ASSERT_NE(lines.end(), sent);
    EXPECT_NE(std::wstring::npos, sent->find(L"Upload ended with an error"));
}
