// CStateTracker: the observers of the DTM state and who hears which change.
#pragma once

#include "common/Lock.h"
#include "platform/base/Types.h"

#include <map>
#include <memory>
#include <string>

// Told of a state change on the thread that made it, after the state lock is left.
class IStateObserver {
public:
    virtual ~IStateObserver() = default;
    // The text travels unchanged from the state change (a communication-error document, or empty).
    virtual void OnStateChanged(LONG oldState, LONG newState, const std::wstring& text) = 0;
};

// Registrations per target state, or per source and target state. Any thread may register,
// remove and notify: the matching registrations are copied under a lock of the tracker's own and
// called with no lock held, so an observer may register or remove during a notification. The
// tracker never deletes an observer.
class CStateTracker {
public:
    CStateTracker() = default;
    CStateTracker(const CStateTracker&) = delete;
    CStateTracker& operator=(const CStateTracker&) = delete;
    virtual ~CStateTracker();

    // Each id comes from the process-wide id counter.
    ULONG AddObserver(LONG targetState, IStateObserver* observer);
    ULONG AddTransitionObserver(LONG sourceState, LONG targetState, IStateObserver* observer);
    // An id that is not registered is ignored.
    void RemoveObserver(ULONG id);
    void RemoveAllObservers();

    // Tells, in ascending id order, each registration that matches the change from oldState; a
    // throwing observer is logged (level 1) and the others are still told.
    void NotifyObservers(LONG oldState, LONG newState, const std::wstring& text);

    LONG GetLastNotifiedState();

private:
    struct Registration {
        bool checkSource = false;
        LONG sourceState = 0;
        LONG targetState = 0;
        IStateObserver* observer = nullptr;
    };
    ULONG Add(const Registration& registration);

    CLock m_lock;
    LONG m_lastNotifiedState DTM_GUARDED_BY(m_lock) = 0;
    std::map<ULONG, Registration> m_registrations DTM_GUARDED_BY(m_lock);
};
