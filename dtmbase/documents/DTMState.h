// The DTM states of the state machine and the test for the states in which the DTM communicates.
// Declared with the documents, the lowest library that reads them (the function entries).
#pragma once

#include "platform/base/Types.h"

// The state machine keeps one of these; every part reads it through IDTMStatus::GetState.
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

constexpr LONG DTM_STATE_COUNT = 12;

// True for the states in which the DTM holds a communication binding: GoingOffline, Online,
// GoingOnline and CommunicationSet.
constexpr bool IsCommunicationState(LONG state) {
    return state == DTM_STATE_GOING_OFFLINE || state == DTM_STATE_ONLINE || state == DTM_STATE_GOING_ONLINE ||
           state == DTM_STATE_COMMUNICATION_SET;
}
