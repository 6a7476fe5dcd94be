// IIdentificationService: is the connected device of the type this DTM was made for?
#pragma once

class IIdentificationService {
public:
    virtual ~IIdentificationService() = default;
    // Never throws; false for another device, no device or any failure.
    virtual bool IsExpectedDeviceTypeConnected() = 0;
};
