#include "dtmbase/StateTracker.h"

#include "common/AutoLock.h"
#include "common/ExceptionGuards.h"
#include "common/IdGenerator.h"

#include <vector>

CStateTracker::~CStateTracker() {
    CAutoLock lock(m_lock);
    m_registrations.clear();
}

ULONG CStateTracker::Add(const Registration& registration) {
    const ULONG id = CIdGenerator().GetId();
    CAutoLock lock(m_lock);
    m_registrations[id] = registration;
    return id;
}

ULONG CStateTracker::AddObserver(LONG targetState, IStateObserver* observer) {
    return Add({false, 0, targetState, observer});
}

ULONG CStateTracker::AddTransitionObserver(LONG sourceState, LONG targetState, IStateObserver* observer) {
    return Add({true, sourceState, targetState, observer});
}

void CStateTracker::RemoveObserver(ULONG id) {
    CAutoLock lock(m_lock);
    m_registrations.erase(id);
}

void CStateTracker::RemoveAllObservers() {
    CAutoLock lock(m_lock);
    m_registrations.clear();
}

LONG CStateTracker::GetLastNotifiedState() {
    CAutoLock lock(m_lock);
    return m_lastNotifiedState;
}

void CStateTracker::NotifyObservers(LONG oldState, LONG newState, const std::wstring& text) {
    // The old state comes from the caller, captured under the state lock: with two threads
    // changing the state, the last notified state may already belong to the other change.
    std::vector<IStateObserver*> observers;
    {
        CAutoLock lock(m_lock);
        for (const auto& [id, registration] : m_registrations) {
            if ((!registration.checkSource || registration.sourceState == oldState) &&
                registration.targetState == newState && registration.observer)
                observers.push_back(registration.observer);
        }
    }
    for (IStateObserver* observer : observers) {
        try {
            observer->OnStateChanged(oldState, newState, text);
        }
        DTM_CATCH_AND_LOG(L"")
    }
    CAutoLock lock(m_lock);
    m_lastNotifiedState = newState;
}
