// CHARTIdentificationService: the device identity by HART command 0.
#pragma once

#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "platform/base/Types.h"

class IHartAccess;

// Talks to the HART access object directly: no retry, no analysis, no notification, nothing
// written into the stores. Called on the command worker thread; holds the HART access ownership
// for the whole check.
class CHARTIdentificationService : public IIdentificationService {
public:
    static constexpr DWORD ACCESS_TIMEOUT_MS = 10000;

    // Neither is owned.
    explicit CHARTIdentificationService(IHartAccess* access, IDeviceIdentityGate* gate = nullptr)
        : m_pHartAccess(access), m_pGate(gate) {}

    // With a gate its answer (the device confirmed on this connection, or checked now); without
    // one the check itself.
    bool IsExpectedDeviceTypeConnected() override;
    // Compares bytes 1 (manufacturer), 2 (device type) and 5 (revision) of the command 0 reply.
    // Failures of the access or of the reply pass on as they are.
    bool CheckExpectedDeviceType() override;
    void SetExpectedDeviceType(BYTE manufacturer, BYTE deviceType, BYTE revision);

private:
    IHartAccess* m_pHartAccess;
    IDeviceIdentityGate* m_pGate;
    BYTE m_manufacturer = 0;
    BYTE m_deviceType = 0;
    BYTE m_revision = 0;
};
