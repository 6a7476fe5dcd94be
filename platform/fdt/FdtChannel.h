// The FDT interfaces of a DTM's channel through which the frame manages the child DTMs below it,
// scans the bus behind it and reads a child's function-block data. The cross-apartment proxies
// of all four are registered by this library as soon as it is loaded.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

// The frame's questions and notices about the child DTMs of a channel, each named by its system
// tag. The flags answer VARIANT_TRUE for "allowed" or "accepted".
struct IFdtChannelSubTopology : IDispatch {
    virtual HRESULT ScanRequest(BSTR invokeId, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* allowed) = 0;
    virtual HRESULT ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* allowed) = 0;
    virtual HRESULT OnAddChild(BSTR childSystemTag) = 0;
    virtual HRESULT OnRemoveChild(BSTR childSystemTag) = 0;

protected:
    ~IFdtChannelSubTopology() = default;
};
DTM_INTERFACE_IID(IFdtChannelSubTopology, "{036D1484-387B-11D4-86E1-00E0987270B9}");

// The children's bus addresses: the channel changes the device list and answers the changed one.
struct IFdtChannelSubTopology2 : IDispatch {
    virtual HRESULT SetChildrenAddresses(BSTR deviceList, BSTR* changedDeviceList) = 0;

protected:
    ~IFdtChannelSubTopology2() = default;
};
DTM_INTERFACE_IID(IFdtChannelSubTopology2, "{6359FBF1-D373-4202-90E8-E696C37739D4}");

// A scan of the bus behind the channel; its results arrive later through the frame's events.
struct IFdtChannelScan : IDispatch {
    virtual HRESULT ScanRequest(BSTR invokeId, BSTR protocolId, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* accepted) = 0;

protected:
    ~IFdtChannelScan() = default;
};
DTM_INTERFACE_IID(IFdtChannelScan, "{64A4310D-F9EE-411D-B4F9-51D3360DF359}");

// The function-block data of a channel: whether there is any, and the fail-safe data document.
struct IFdtFunctionBlockData : IDispatch {
    virtual HRESULT HasFunctionBlockData(BSTR request, VARIANT_BOOL* available) = 0;
    virtual HRESULT GetFailSafeData(BSTR request, BSTR* failSafeData) = 0;

protected:
    ~IFdtFunctionBlockData() = default;
};
DTM_INTERFACE_IID(IFdtFunctionBlockData, "{036D1475-387B-11D4-86E1-00E0987270B9}");
