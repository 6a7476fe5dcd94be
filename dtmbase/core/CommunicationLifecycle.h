// CCommunicationLifecycle: the DTM's communication from SetCommunication to its release. Owns the
// communication provider, the HART access the device model's commands go through, and the
// shutdown thread that PrepareToReleaseCommunication starts. SetCommunication, the releases and the
// join run on the frame's apartment thread; attach, detach and closing the connection on the
// command worker thread; the shutdown's steps on the shutdown thread. The provider and the HART
// access guard themselves; the shutdown thread's handle is the frame thread's alone.
#pragma once

#include "dtmbase/HART/HartAccessSynchron.h"
#include "dtmbase/communication/CommunicationProvider.h"
#include "dtmbase/core/CoreInterfaces.h"
#include "platform/win32/Handle.h"

#include <functional>

class CCommunicationLifecycle : public IDeviceConnection {
public:
    // The tag and slave address the HART access connects with, asked for when the communication is set.
    using ConnectParameters = std::function<std::pair<std::wstring, BYTE>()>;

    CCommunicationLifecycle(ICoreContext& context, ICommandQueue& worker, IRunningMethod& method);
    CCommunicationLifecycle(const CCommunicationLifecycle&) = delete;
    CCommunicationLifecycle& operator=(const CCommunicationLifecycle&) = delete;
    ~CCommunicationLifecycle() override;

    // False when the worker did not start or did not take the binding request.
    bool SetCommunication(const ConnectParameters& parameters);
    // True with the signal deferred to the shutdown thread; false while a running method refuses
    // cancelling, or when no shutdown thread starts.
    bool PrepareToReleaseCommunication(bool* signalDeferred);
    // False while a running method refuses cancelling; otherwise stops the worker, pumping.
    bool PrepareToRelease();
    // Waits for the shutdown thread's end, pumping: its last calls reach the frame through this
    // apartment.
    void JoinShutdownThread();

    // The executors of kinds 6 and 7.
    void Attach() { m_provider.Attach(); }
    void Detach() { m_provider.Detach(); }

    // IDeviceConnection
    bool IsConnected() override { return m_hartAccess.IsConnected(); }
    unsigned ConnectionCount() override { return m_hartAccess.GetConnectionCount(); }
    void CloseConnection() override;

    CHartAccessSynchron& HartAccess() { return m_hartAccess; }
    CCommunicationProvider& Provider() { return m_provider; }

private:
    DWORD ShutdownThreadProc();

    ICoreContext& m_context;
    ICommandQueue& m_worker;
    IRunningMethod& m_method;
    CCommunicationProvider m_provider;
    CHartAccessSynchron m_hartAccess;
    win32::CHandle m_shutdownThread;
};
