// CDTMStateMachine: the one state of the DTM object, its allowed changes and the FDT operations
// each state permits.
#pragma once

#include "common/Lock.h"
#include "dtmbase/StateTracker.h"
#include "dtmbase/documents/DTMState.h"
#include "platform/base/Types.h"

#include <atomic>
#include <string>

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
