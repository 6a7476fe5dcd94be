// IHartAccess: the HART access as the device model uses it. The real one (CHartAccessSynchron)
// implements it over the frame communication; the device model only holds it.
#pragma once

#include "DeviceModel/HARTStatus.h"
#include "platform/base/Types.h"

#include <string>

// One per DTM object, shared by every user of the device. The ownership is an exclusive lock held
// by the calling thread between ObtainOwnership and ReleaseOwnership; every other operation is
// made while holding it. Every operation throws CBaseException 528 while the object has no
// communication provider.
class IHartAccess {
public:
    virtual ~IHartAccess() = default;

    // True when obtained within the time-out (an abandoned ownership counts as obtained).
    virtual bool ObtainOwnership(DWORD timeoutMs) = 0;
    virtual void ReleaseOwnership() = 0;
    // True while the DTM is online.
    virtual bool IsConnected() = 0;
    // Throws 578 when still not connected afterwards, 568 when no connect response arrives.
    virtual void Reconnect() = 0;
    // One request/reply transaction; the reply's data bytes as hexadecimal text and its status in
    // the record. Always bounded by a time-out: a lost response throws 568 ("No response
    // available"), so that the caller never holds the ownership for ever.
    virtual std::wstring DataExchange(BYTE commandNumber, const std::wstring& request,
                                      CHARTStatus& status) = 0;
};
