// IIdentificationService: is the connected device of the type this DTM was made for?
#pragma once

class IIdentificationService {
public:
    virtual ~IIdentificationService() = default;
    // Never throws; false for another device, no device or any failure.
    virtual bool IsExpectedDeviceTypeConnected() = 0;
    // The same check, with a failure to read the identity thrown instead of answered false: for
    // callers that treat a silent device otherwise than a wrong one.
    virtual bool CheckExpectedDeviceType() { return IsExpectedDeviceTypeConnected(); }
};

// The DTM's decision whether device work may reach the connected device: only once its identity
// check has confirmed the device on the connection in use. A model without one (outside a DTM)
// talks to whatever answers.
class IDeviceIdentityGate {
public:
    virtual ~IDeviceIdentityGate() = default;
    // Before the HART access ownership is taken: the check may tell the user. Checks the device
    // (connecting first) unless the current connection confirmed it; true when it is the expected
    // one. False for a device found foreign now or earlier, with nothing more sent to it. A failure
    // to read the identity passes on.
    virtual bool ConfirmDevice() = 0;
    // Sends nothing: whether the device on the connection as it is now was confirmed.
    virtual bool IsDeviceConfirmed() = 0;
};
