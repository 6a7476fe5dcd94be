#include "dtmbase/DTMStateMachine.h"

#include "common/BaseException.h"
#include "common/tests/TestServices.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Change {
    LONG from;
    LONG to;
    std::wstring text;
    LONG seen; // the state machine's state as the observer reads it
    bool operator==(const Change& o) const {
        return from == o.from && to == o.to && text == o.text && seen == o.seen;
    }
};

class CRecordingObserver : public IStateObserver {
public:
    explicit CRecordingObserver(CDTMStateMachine* machine = nullptr, std::vector<int>* order = nullptr,
                                int name = 0)
        : m_machine(machine), m_order(order), m_name(name) {}
    void OnStateChanged(LONG oldState, LONG newState, const std::wstring& text) override {
        std::lock_guard guard(m_lock);
        changes.push_back({oldState, newState, text, m_machine ? m_machine->GetState() : -1});
        if (m_order)
            m_order->push_back(m_name);
        if (failWith)
            failWith();
    }
    std::vector<Change> changes;
    std::function<void()> failWith;

private:
    std::mutex m_lock;
    CDTMStateMachine* m_machine;
    std::vector<int>* m_order;
    int m_name;
};

// Walks a fresh machine along allowed changes to the state.
void Reach(CDTMStateMachine& machine, std::initializer_list<LONG> path) {
    for (LONG state : path)
        machine.SetState(state, false, L"");
}

} // namespace

TEST(DTMStateMachine, NamesOfStatesAndOperations) {
    const std::vector<std::wstring> names = {
        L"Up",          L"NewCreated", L"NewEnabled",       L"ExistingCreated",
        L"Running",     L"Configured", L"GoingOffline",     L"Online",
        L"GoingOnline", L"Destroyed",  L"CommunicationSet", L"Zombie"};
    for (LONG state = 0; state < 12; ++state)
        EXPECT_EQ(CDTMStateMachine::GetStateName(state), names[state]);
    EXPECT_EQ(CDTMStateMachine::GetStateName(12), L"?Unknown State?");
    EXPECT_EQ(CDTMStateMachine::GetStateName(-1), L"?Unknown State?");
    EXPECT_EQ(CDTMStateMachine::GetOperationName(0), L"IPersistXXX::InitNew");
    EXPECT_EQ(CDTMStateMachine::GetOperationName(57), L"IDtmSingleDeviceDataAccess::WriteRequest");
    EXPECT_EQ(CDTMStateMachine::GetOperationName(58), L"? Unknown Condition ?");
    CDTMStateMachine machine;
    EXPECT_EQ(machine.GetState(), DTM_STATE_UP);
}

TEST(DTMStateMachine, RefusedChangeThrows518AndTellsNobody) {
    CDTMStateMachine machine;
    CRecordingObserver observer;
    machine.GetStateTracker().AddObserver(DTM_STATE_ZOMBIE, &observer);
    machine.GetStateTracker().AddObserver(DTM_STATE_CONFIGURED, &observer);
    Reach(machine, {1, 2, 4});
    struct Case {
        LONG to;
        const wchar_t* message;
    };
    for (const Case& c :
         {Case{DTM_STATE_ZOMBIE, L"Running -> Zombie"}, Case{DTM_STATE_RUNNING, L"Running -> Running"}}) {
        try {
            machine.SetState(c.to, false, L"");
            ADD_FAILURE() << "no exception";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_STATE_TRANSITION);
            EXPECT_EQ(e.GetMessage(), c.message);
            EXPECT_NE(e.GetLocation().find(L"CDTMBase::SetState"), std::wstring::npos);
            EXPECT_NE(e.GetLocation().find(L"DTMStateMachine"), std::wstring::npos);
        }
    }
    EXPECT_EQ(machine.GetState(), DTM_STATE_RUNNING);
    EXPECT_TRUE(observer.changes.empty());

    machine.SetState(DTM_STATE_CONFIGURED, false, L"");
    try {
        machine.SetState(DTM_STATE_CONFIGURED, false, L"");
        ADD_FAILURE() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetMessage(), L"Configured -> Configured");
    }
    machine.SetState(DTM_STATE_CONFIGURED, true, L"");
    EXPECT_EQ(observer.changes, (std::vector<Change>{{4, 5, L"", -1}}));

    // A forced change outside the table is made and heard.
    machine.SetState(DTM_STATE_ZOMBIE, false, L"");
    machine.SetState(DTM_STATE_CONFIGURED, true, L"forced");
    EXPECT_EQ(machine.GetState(), DTM_STATE_CONFIGURED);
    EXPECT_EQ(observer.changes,
              (std::vector<Change>{{4, 5, L"", -1}, {5, 11, L"", -1}, {11, 5, L"forced", -1}}));
}

TEST(DTMStateMachine, ObserversHearTheirChangesInIdOrderAfterTheLockIsLeft) {
    CDTMStateMachine machine;
    std::vector<int> order;
    CRecordingObserver first(&machine, &order, 1), throwing(&machine, &order, 2), pair(&machine, &order, 3),
        last(&machine, &order, 4);
    CStateTracker& tracker = machine.GetStateTracker();
    tracker.AddObserver(DTM_STATE_CONFIGURED, &first);
    tracker.AddObserver(DTM_STATE_CONFIGURED, &throwing);
    tracker.AddTransitionObserver(DTM_STATE_COMMUNICATION_SET, DTM_STATE_CONFIGURED, &pair);
    tracker.AddObserver(DTM_STATE_CONFIGURED, &last);
    tracker.AddObserver(DTM_STATE_COMMUNICATION_SET, nullptr);
    throwing.failWith = [] { throw std::runtime_error("observer broke"); };

    CRecordingLogger log;
    Reach(machine, {1, 2, 4, 5});
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(first.changes, (std::vector<Change>{{4, 5, L"", 5}}));
    EXPECT_EQ(last.changes, first.changes);
    EXPECT_TRUE(pair.changes.empty());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LOG_LEVEL_ERROR);
    EXPECT_EQ(log.Entries()[0].category, L"");
    EXPECT_EQ(log.Entries()[0].details, L"observer broke");
    EXPECT_NE(log.Entries()[0].location.find(L"StateTracker"), std::wstring::npos);
    EXPECT_EQ(tracker.GetLastNotifiedState(), DTM_STATE_CONFIGURED);

    order.clear();
    throwing.failWith = nullptr;
    Reach(machine, {10, 5});
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(pair.changes, (std::vector<Change>{{10, 5, L"", 5}}));
}

TEST(DTMStateMachine, ObserverFailuresOfEveryKindAreLoggedAsTheirKind) {
    struct Adapter : IBaseExceptionAdapter {
        USHORT GetErrorCode() const override { return 77; }
        std::wstring GetLocation() const override { return L"adapter place"; }
        std::wstring GetDescription() const override { return L"adapter text"; }
    };
    struct Case {
        std::function<void()> raise;
        const wchar_t* message;
        const wchar_t* details;
    };
    const std::vector<Case> cases = {
        {[] { throw CBaseException(L"here", ERR_INVALID_STATE_TRANSITION, L"msg"); }, nullptr, L"msg"},
        {[] { throw _com_error(E_FAIL); }, L"COM exception", nullptr},
        {[] { throw L"thrown text"; }, L"thrown text", L""},
        {[] { throw std::logic_error("standard"); }, L"C++ Exception", L"standard"},
        {[] { throw Adapter(); }, L"IBaseExceptionAdapter Exception, ErrorCode=77", L"adapter text"},
        {[] { throw 5; }, L"Unhandled Exception", L""},
    };
    for (const Case& c : cases) {
        CDTMStateMachine machine;
        CRecordingObserver observer, after;
        machine.GetStateTracker().AddObserver(DTM_STATE_NEW_CREATED, &observer);
        machine.GetStateTracker().AddObserver(DTM_STATE_NEW_CREATED, &after);
        observer.failWith = c.raise;
        CRecordingLogger log;
        machine.SetState(DTM_STATE_NEW_CREATED, false, L"");
        EXPECT_EQ(after.changes.size(), 1u);
        ASSERT_EQ(log.Entries().size(), 1u);
        const LogEntry entry = log.Entries()[0];
        EXPECT_EQ(entry.level, LOG_LEVEL_ERROR);
        if (c.message) {
            EXPECT_EQ(entry.message, c.message);
        }
        if (c.details) {
            EXPECT_EQ(entry.details, c.details);
        }
    }
}

TEST(DTMStateMachine, OperationsAndCommunicationByState) {
    CDTMStateMachine machine;
    // Load (1) only in Up and Zombie; Save (2) not in Running, in Configured.
    EXPECT_TRUE(machine.IsOperationAllowed(1));
    std::vector<bool> load, save, communication;
    for (LONG state = 0; state < 12; ++state) {
        machine.SetState(state, true, L"");
        load.push_back(machine.IsOperationAllowed(1));
        save.push_back(machine.IsOperationAllowed(2));
        communication.push_back(machine.HasCommunication());
        EXPECT_EQ(machine.HasCommunication(), IsCommunicationState(state));
    }
    EXPECT_EQ(load, (std::vector<bool>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(save, (std::vector<bool>{0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0}));
    EXPECT_EQ(communication, (std::vector<bool>{0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0}));
    EXPECT_FALSE(machine.IsOperationAllowed(58));
    EXPECT_FALSE(machine.IsOperationAllowed(-1));
}

TEST(DTMStateMachine, TransitionTableMatchesTheAllowedPairs) {
    const std::vector<std::pair<LONG, LONG>> allowed = {
        {0, 1},  {0, 3}, {1, 2},  {2, 4}, {2, 11}, {3, 4},  {4, 5},  {5, 9},  {5, 10}, {5, 11}, {6, 7},
        {6, 10}, {7, 6}, {7, 10}, {8, 7}, {8, 10}, {9, 11}, {10, 5}, {10, 8}, {11, 1}, {11, 3}};
    CDTMStateMachine machine;
    for (LONG from = 0; from < 12; ++from) {
        machine.SetState(from, true, L"");
        for (LONG to = -1; to <= 12; ++to) {
            const bool expected =
                std::find(allowed.begin(), allowed.end(), std::pair{from, to}) != allowed.end();
            EXPECT_EQ(machine.IsTransitionAllowed(to), expected) << from << " -> " << to;
        }
    }
}

TEST(StateTracker, RemovingUnknownIdsAndRegisteringDuringANotification) {
    CDTMStateMachine machine;
    CStateTracker& tracker = machine.GetStateTracker();
    CRecordingObserver late;
    ULONG lateId = 0;
    struct CRegistering : IStateObserver {
        CStateTracker* tracker;
        IStateObserver* late;
        ULONG* lateId;
        ULONG self = 0;
        void OnStateChanged(LONG, LONG, const std::wstring&) override {
            *lateId = tracker->AddObserver(DTM_STATE_NEW_ENABLED, late);
            tracker->RemoveObserver(self);
        }
    } registering;
    registering.tracker = &tracker;
    registering.late = &late;
    registering.lateId = &lateId;
    registering.self = tracker.AddObserver(DTM_STATE_NEW_CREATED, &registering);
    tracker.RemoveObserver(registering.self + 1000);

    machine.SetState(DTM_STATE_NEW_CREATED, false, L"");
    EXPECT_NE(lateId, 0u);
    machine.SetState(DTM_STATE_NEW_ENABLED, false, L"");
    EXPECT_EQ(late.changes.size(), 1u);
    tracker.RemoveObserver(lateId);
    machine.SetState(DTM_STATE_ZOMBIE, false, L"");
    machine.SetState(DTM_STATE_NEW_CREATED, false, L"");
    machine.SetState(DTM_STATE_NEW_ENABLED, false, L"");
    EXPECT_EQ(late.changes.size(), 1u);
}

// Two threads drive the connection states at once, as the frame thread and the provider's events
// thread do: every change an observer hears must be one the table allows, with the state it left.
TEST(StateTracker, ConcurrentChangesHandEachObserverTheStateItsChangeLeft) {
    CDTMStateMachine machine;
    Reach(machine, {1, 2, 4, 5, 10});
    CRecordingObserver observer;
    for (LONG state : {5, 6, 7, 8, 10})
        machine.GetStateTracker().AddObserver(state, &observer);
    std::atomic<bool> go{false};
    auto drive = [&](std::vector<LONG> cycle) {
        while (!go)
            std::this_thread::yield();
        for (int round = 0; round < 300; ++round)
            for (LONG state : cycle) {
                try {
                    machine.SetState(state, false, L"");
                } catch (const CBaseException&) {
                }
            }
    };
    std::thread a(drive, std::vector<LONG>{8, 7, 6, 10});
    std::thread b(drive, std::vector<LONG>{8, 10, 5, 10});
    go = true;
    a.join();
    b.join();
    ASSERT_FALSE(observer.changes.empty());
    CDTMStateMachine table;
    for (const Change& change : observer.changes) {
        table.SetState(change.from, true, L"");
        EXPECT_TRUE(table.IsTransitionAllowed(change.to)) << change.from << " -> " << change.to;
    }
}
