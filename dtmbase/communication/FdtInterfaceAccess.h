// IFdtInterfaceAccess: how the DTM's threads reach the frame's interfaces.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/fdt/FdtFrameServices.h"

// Implemented by the DTM base services, on the object that is also the DTM's IDTMStatus. Any
// thread: each call fetches the interface for the calling thread from the global interface table.
// Null when none is registered, the table cannot supply it or the container lacks the interface.
class IFdtInterfaceAccess {
public:
    virtual ~IFdtInterfaceAccess() = default;
    // The parent channel's interface.
    virtual CComPtr<IFdtCommunication> GetFdtCommunication() = 0;
    virtual CComPtr<IFdtContainer> GetFdtContainer() = 0;
    // Asked of the container at each call, never kept.
    virtual CComPtr<IDtmEvents> GetDtmEvents() = 0;
    virtual CComPtr<IDtmEvents2> GetDtmEvents2() = 0;
    virtual CComPtr<IDtmScanEvents> GetScanEvents() = 0;
    virtual CComPtr<IDtmAuditTrailEvents> GetDtmAuditTrailEvents() = 0;
};
