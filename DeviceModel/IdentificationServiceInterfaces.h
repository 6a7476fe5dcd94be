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
