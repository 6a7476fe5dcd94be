// The masks that decide how the HART built-ins react to the status of a reply.
#pragma once

#include "platform/base/Types.h"

class IBuiltInMasks {
public:
    virtual ~IBuiltInMasks() = default;
    virtual void Reset() = 0;
};

// One record per method, alive as long as the method: cleared masks stay cleared for its later
// runs. Each mask is ANDed with one byte of a reply; a non-zero result aborts or retries. Touched
// only by the thread that runs the method.
class CHARTBuiltInMasks : public IBuiltInMasks {
public:
    CHARTBuiltInMasks() { Reset(); }

    // Every mask back to its default; the retry limit stays.
    void Reset() override {
        responseCodeAbortMask = 0x50;
        responseCodeRetryMask = 0x00;
        xmtrResponseCodeAbortMask = 0x50;
        xmtrResponseCodeRetryMask = 0x00;
        deviceStatusAbortMask = 0x80;
        deviceStatusRetryMask = 0x00;
        xmtrStatusAbortMask = 0x80;
        xmtrStatusRetryMask = 0x00;
        commStatusRetryMask = 0xFF;
        commStatusAbortMask = 0xFF;
    }

    void IgnoreAllDeviceStatus() { deviceStatusAbortMask = deviceStatusRetryMask = 0; }
    void IgnoreAllResponseCodes() { responseCodeAbortMask = responseCodeRetryMask = 0; }
    void XmtrIgnoreAllDeviceStatus() { xmtrStatusAbortMask = xmtrStatusRetryMask = 0; }
    void XmtrIgnoreAllResponseCodes() { xmtrResponseCodeAbortMask = xmtrResponseCodeRetryMask = 0; }

    // Tested against a response code.
    BYTE responseCodeAbortMask;
    BYTE responseCodeRetryMask;
    // Kept for the device descriptions' operations; no check reads them.
    BYTE xmtrResponseCodeAbortMask;
    BYTE xmtrResponseCodeRetryMask;
    // Tested against the device status of a reply.
    BYTE deviceStatusAbortMask;
    BYTE deviceStatusRetryMask;
    // Tested against the device status of a command 48 reply.
    BYTE xmtrStatusAbortMask;
    BYTE xmtrStatusRetryMask;
    // Tested against a communication status.
    BYTE commStatusRetryMask;
    BYTE commStatusAbortMask;
    // Attempts of one built-in call beyond the first.
    BYTE retryLimit = 3;
};
