// CDTMStateMachine: the one state of the DTM object, its allowed changes and the FDT operations
// each state permits.
#pragma once

#include "common/Lock.h"
#include "dtmbase/StateTracker.h"
#include "platform/base/Types.h"

#include <atomic>
#include <string>

// The DTM states.
enum DTMState : LONG {
    DTM_STATE_UP = 0,
    DTM_STATE_NEW_CREATED = 1,
    DTM_STATE_NEW_ENABLED = 2,
    DTM_STATE_EXISTING_CREATED = 3,
    DTM_STATE_RUNNING = 4,
    DTM_STATE_CONFIGURED = 5,
    DTM_STATE_GOING_OFFLINE = 6,
    DTM_STATE_ONLINE = 7,
    DTM_STATE_GOING_ONLINE = 8,
    DTM_STATE_DESTROYED = 9,
    DTM_STATE_COMMUNICATION_SET = 10,
    DTM_STATE_ZOMBIE = 11,
};

// True for the states in which the DTM holds a communication binding: GoingOffline, Online,
// GoingOnline and CommunicationSet.
inline bool IsCommunicationState(LONG state) {
    return state == DTM_STATE_GOING_OFFLINE || state == DTM_STATE_ONLINE || state == DTM_STATE_GOING_ONLINE ||
           state == DTM_STATE_COMMUNICATION_SET;
}

// Any thread. The state is changed under the state lock; observers are told after it is left, on
// the changing thread, with the state that change left (never one another thread left meanwhile).
class CDTMStateMachine {
public:
    CDTMStateMachine() = default;
    CDTMStateMachine(const CDTMStateMachine&) = delete;
    CDTMStateMachine& operator=(const CDTMStateMachine&) = delete;
    virtual ~CDTMStateMachine() = default;

    LONG GetState();
    // Throws CBaseException 518 ("Old -> New") for a change the table does not allow, unless
    // forced; the current state again, when forced, does nothing.
    void SetState(LONG newState, bool force, const std::wstring& text);
    bool IsTransitionAllowed(LONG newState);
    // States and operations outside the tables are never allowed.
    bool IsOperationAllowed(LONG operation);
    bool HasCommunication();

    static std::wstring GetStateName(LONG state);
    static std::wstring GetOperationName(LONG operation);

    CStateTracker& GetStateTracker() { return m_tracker; }

private:
    static bool IsAllowed(LONG from, LONG to);

    CLock m_stateLock;
    // Written under the state lock; the lock-free readers see a whole value.
    std::atomic<LONG> m_state{DTM_STATE_UP};
    CStateTracker m_tracker;
};
