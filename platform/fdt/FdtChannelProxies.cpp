// Cross-apartment proxies of the FDT channel interfaces.
#include "platform/fdt/FdtChannel.h"

#include "platform/com/Proxy.h"

namespace {

class CFdtChannelSubTopologyProxy
    : public com::CProxyBase<CFdtChannelSubTopologyProxy, IFdtChannelSubTopology> {
    HRESULT ScanRequest(BSTR invokeId, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtChannelSubTopology::ScanRequest, invokeId, accepted);
    }
    HRESULT ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* allowed) override {
        return Forward(&IFdtChannelSubTopology::ValidateAddChild, childSystemTag, allowed);
    }
    HRESULT ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* allowed) override {
        return Forward(&IFdtChannelSubTopology::ValidateRemoveChild, childSystemTag, allowed);
    }
    HRESULT OnAddChild(BSTR childSystemTag) override {
        return Forward(&IFdtChannelSubTopology::OnAddChild, childSystemTag);
    }
    HRESULT OnRemoveChild(BSTR childSystemTag) override {
        return Forward(&IFdtChannelSubTopology::OnRemoveChild, childSystemTag);
    }
};

class CFdtChannelSubTopology2Proxy
    : public com::CProxyBase<CFdtChannelSubTopology2Proxy, IFdtChannelSubTopology2> {
    HRESULT SetChildrenAddresses(BSTR deviceList, BSTR* changedDeviceList) override {
        return Forward(&IFdtChannelSubTopology2::SetChildrenAddresses, deviceList, changedDeviceList);
    }
};

class CFdtChannelScanProxy : public com::CProxyBase<CFdtChannelScanProxy, IFdtChannelScan> {
    HRESULT ScanRequest(BSTR invokeId, BSTR protocolId, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtChannelScan::ScanRequest, invokeId, protocolId, accepted);
    }
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtChannelScan::CancelAction, invokeId, accepted);
    }
};

class CFdtFunctionBlockDataProxy : public com::CProxyBase<CFdtFunctionBlockDataProxy, IFdtFunctionBlockData> {
    HRESULT HasFunctionBlockData(BSTR request, VARIANT_BOOL* available) override {
        return Forward(&IFdtFunctionBlockData::HasFunctionBlockData, request, available);
    }
    HRESULT GetFailSafeData(BSTR request, BSTR* failSafeData) override {
        return Forward(&IFdtFunctionBlockData::GetFailSafeData, request, failSafeData);
    }
};

} // namespace

DTM_REGISTER_PROXY(IFdtChannelSubTopology, CFdtChannelSubTopologyProxy);
DTM_REGISTER_PROXY(IFdtChannelSubTopology2, CFdtChannelSubTopology2Proxy);
DTM_REGISTER_PROXY(IFdtChannelScan, CFdtChannelScanProxy);
DTM_REGISTER_PROXY(IFdtFunctionBlockData, CFdtFunctionBlockDataProxy);
