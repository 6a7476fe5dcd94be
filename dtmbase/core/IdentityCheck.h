// CIdentityCheck: whether the connected device is the one the DTM was made for. Owns the identity
// state and the connection it was confirmed on. The checks run on the command worker thread; the
// state is read and dropped from any thread, so both are atomics.
#pragma once

#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "dtmbase/core/CoreInterfaces.h"

#include <atomic>

class CIdentityCheck : public IDeviceIdentity, public IDeviceIdentityGate {
public:
    CIdentityCheck(ICoreContext& context, IDeviceConnection& connection);

    // True when the expected device answered; a wrong device is told to the user and disconnected.
    // A failure to read the identity passes on, with the state unchanged.
    bool CheckDeviceIdentity(bool showConfirmation);

    // IDeviceIdentity
    LONG State() override { return m_state; }
    void Forget() override { m_state = kUnknown; }
    void EnsureOnlineDataSet() override;
    void ShowForeignDeviceMessage() override;
    bool TakeCheckNeeded() override;

    // IDeviceIdentityGate, which every exchange of the device model passes: a device found foreign
    // stays refused until the next SetCommunication; a confirmation holds for its connection only,
    // so after an abort or a reconnect the device is checked again.
    bool ConfirmDevice() override;
    bool IsDeviceConfirmed() override;

    // A state as if a check had found it on the connection as it is now.
    void SetState(LONG state);

private:
    void NotifyOnlineControl(LONG notificationId, const std::wstring& data);

    ICoreContext& m_context;
    IDeviceConnection& m_connection;
    std::atomic<LONG> m_state{kUnknown};
    // The connection (CHartAccessSynchron::GetConnectionCount) the check confirmed.
    std::atomic<unsigned> m_confirmedConnection{0};
};
