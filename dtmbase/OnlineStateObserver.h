// COnlineStateObserver: reports the changes of the connection states to the frame and to the
// open user controls.
#pragma once

#include "dtmbase/StateTracker.h"
#include "platform/base/HResult.h"
#include "platform/base/Types.h"

#include <string>

class CStateTracker;
class IContainerServices;
class IDTMStatus;
class IUIManager;

// Runs on the thread that changed the state; the frame's container is fetched for that thread,
// so the frame event travels through its proxy. Keeps no state between changes: it relies on the
// old state the tracker passes. Registered from Initialize until Terminate (the frame's thread).
class COnlineStateObserver : public IStateObserver {
public:
    COnlineStateObserver() = default;
    COnlineStateObserver(const COnlineStateObserver&) = delete;
    COnlineStateObserver& operator=(const COnlineStateObserver&) = delete;
    ~COnlineStateObserver() override = default;

    // Registers for the targets Online, CommunicationSet, GoingOffline, GoingOnline, Configured.
    void Initialize(CStateTracker* tracker, IContainerServices* containerServices, IDTMStatus* status,
                    IUIManager* uiManager);
    void Terminate();

    void OnStateChanged(LONG oldState, LONG newState, const std::wstring& text) override;

    // The DTMStateSchema document of the change; a communication-error element of the text is
    // copied into it.
    std::wstring MakeTransitionDocument(LONG oldState, LONG newState, const std::wstring& text);

private:
    void UseIDtmEvents(LONG oldState, LONG newState);
    void UseIDtmEvents2(LONG oldState, LONG newState, const std::wstring& text);
    void LogFailure(HRESULT hr, const std::wstring& location);

    IContainerServices* m_pContainerServices = nullptr;
    CStateTracker* m_pStateTracker = nullptr;
    IDTMStatus* m_pStatus = nullptr;
    IUIManager* m_pUIManager = nullptr;
    ULONG m_registrations[5] = {};
};

// The fdt:dtmStateMachine text of a connection state; empty for the others.
std::wstring OnlineStateToString(LONG state);
