// IFdtInterfaceAccess: how the DTM's threads reach the frame's interfaces.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtCommunication.h"

// Implemented by the DTM base services, on the object that is also the DTM's IDTMStatus. Any
// thread: each call fetches the interface for the calling thread from the global interface table.
class IFdtInterfaceAccess {
public:
    virtual ~IFdtInterfaceAccess() = default;
    // The parent channel's interface, or null when none is registered or the table cannot supply it.
    virtual CComPtr<IFdtCommunication> GetFdtCommunication() = 0;
};
