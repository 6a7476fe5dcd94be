// Cross-apartment proxies of the frame's service interfaces.
#include "platform/fdt/FdtFrameServices.h"

#include "platform/com/Apartment.h"
#include "platform/com/Proxy.h"

namespace {

class CDtmAuditTrailEventsProxy : public com::CProxyBase<CDtmAuditTrailEventsProxy, IDtmAuditTrailEvents> {
    HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) override {
        return Forward(&IDtmAuditTrailEvents::OnStartTransaction, systemTag, result);
    }
    HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent) override {
        return Forward(&IDtmAuditTrailEvents::OnAuditTrailEvent, systemTag, auditTrailEvent);
    }
    HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) override {
        return Forward(&IDtmAuditTrailEvents::OnEndTransaction, systemTag, result);
    }
};

class CDtmScanEventsProxy : public com::CProxyBase<CDtmScanEventsProxy, IDtmScanEvents> {
    HRESULT OnScanResult(BSTR invokeId, BSTR response) override {
        return Forward(&IDtmScanEvents::OnScanResult, invokeId, response);
    }
};

class CFdtExplorerProxy : public com::CProxyBase<CFdtExplorerProxy, IFdtExplorer> {
    HRESULT ExplorerMethod1(BSTR first, BSTR second) override {
        return Forward(&IFdtExplorer::ExplorerMethod1, first, second);
    }
    HRESULT ExplorerMethod2(BSTR first, BSTR second) override {
        return Forward(&IFdtExplorer::ExplorerMethod2, first, second);
    }
    HRESULT ExplorerMethod3(BSTR first, BSTR second) override {
        return Forward(&IFdtExplorer::ExplorerMethod3, first, second);
    }
    HRESULT ExplorerMethod4(BSTR first, BSTR second) override {
        return Forward(&IFdtExplorer::ExplorerMethod4, first, second);
    }
};

class CFdtTopologyProxy : public com::CProxyBase<CFdtTopologyProxy, IFdtTopology> {
    HRESULT GetChildNodes(BSTR systemTag, BSTR channelPath, BSTR* childNodes) override {
        return Forward(&IFdtTopology::GetChildNodes, systemTag, channelPath, childNodes);
    }
    HRESULT GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm) override {
        return ProxyInvoke([&]() -> HRESULT {
            if (!dtm)
                return E_POINTER;
            HRESULT hr = static_cast<IFdtTopology*>(m_target)->GetDtmForSystemTag(systemTag, dtm);
            return SUCCEEDED(hr) ? WrapForCaller(dtm) : hr;
        });
    }
    HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released) override {
        return Forward(&IFdtTopology::ReleaseDtmForSystemTag, systemTag, released);
    }
    HRESULT CreateChild(BSTR child, BSTR channelPath, BSTR* systemTag) override {
        return Forward(&IFdtTopology::CreateChild, child, channelPath, systemTag);
    }
    HRESULT DeleteChild(BSTR systemTag, BSTR channelPath, VARIANT_BOOL* deleted) override {
        return Forward(&IFdtTopology::DeleteChild, systemTag, channelPath, deleted);
    }

    // Runs on the frame's thread: the object the frame handed out lives there, so the caller
    // receives a proxy of it instead of the raw pointer. The success value of the frame's call is
    // kept unless wrapping fails.
    static HRESULT WrapForCaller(IUnknown** object) {
        std::shared_ptr<com::CApartment> apartment = com::CApartment::Current();
        if (!*object || !apartment || com::IsProxy(*object))
            return S_OK;
        IUnknown* wrapped = nullptr;
        HRESULT hr = com::CreateProxyOnApartmentThread(apartment, *object, IID_IUnknown,
                                                       reinterpret_cast<void**>(&wrapped));
        (*object)->Release();
        *object = SUCCEEDED(hr) ? wrapped : nullptr;
        return SUCCEEDED(hr) ? S_OK : hr;
    }
};

class CFdtActiveXProxy : public com::CProxyBase<CFdtActiveXProxy, IFdtActiveX> {
    HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override {
        return Forward(&IFdtActiveX::OpenActiveXControlRequest, systemTag, functionCall, result);
    }
    HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) override {
        return Forward(&IFdtActiveX::CloseActiveXControlRequest, invokeId, result);
    }
};

class CFdtDialogProxy : public com::CProxyBase<CFdtDialogProxy, IFdtDialog> {
    HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) override {
        return Forward(&IFdtDialog::UserDialog, systemTag, userMessage, answer);
    }
};

} // namespace

DTM_REGISTER_PROXY(IDtmAuditTrailEvents, CDtmAuditTrailEventsProxy);
DTM_REGISTER_PROXY(IDtmScanEvents, CDtmScanEventsProxy);
DTM_REGISTER_PROXY(IFdtExplorer, CFdtExplorerProxy);
DTM_REGISTER_PROXY(IFdtTopology, CFdtTopologyProxy);
DTM_REGISTER_PROXY(IFdtActiveX, CFdtActiveXProxy);
DTM_REGISTER_PROXY(IFdtDialog, CFdtDialogProxy);
