// Cross-apartment proxies of the frame and user-control interfaces.
#include "platform/fdt/FdtFrame.h"

#include "platform/com/Proxy.h"

namespace {

class CDtmActiveXControlProxy : public com::CProxyBase<CDtmActiveXControlProxy, IDtmActiveXControl> {
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override {
        return Forward(&IDtmActiveXControl::Init, invokeId, functionCall, dtm, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
        return Forward(&IDtmActiveXControl::PrepareToRelease, result);
    }
};

class CUpdateUIProxy : public com::CProxyBase<CUpdateUIProxy, IUpdateUI> {
    HRESULT UpdateUI(LONG notificationId, VARIANT data) override {
        return Forward(&IUpdateUI::UpdateUI, notificationId, data);
    }
};

class CFdtContainerProxy : public com::CProxyBase<CFdtContainerProxy, IFdtContainer> {
    HRESULT GetXMLSchemaPath(BSTR systemTag, BSTR* path) override {
        return Forward(&IFdtContainer::GetXMLSchemaPath, systemTag, path);
    }
    HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtContainer::SaveRequest, systemTag, accepted);
    }
    HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* locked) override {
        return Forward(&IFdtContainer::LockDataSet, systemTag, locked);
    }
    HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked) override {
        return Forward(&IFdtContainer::UnlockDataSet, systemTag, unlocked);
    }
};

class CDtmEventsProxy : public com::CProxyBase<CDtmEventsProxy, IDtmEvents> {
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameters) override {
        return Forward(&IDtmEvents::OnParameterChanged, systemTag, parameters);
    }
    HRESULT OnErrorMessage(BSTR systemTag, BSTR message) override {
        return Forward(&IDtmEvents::OnErrorMessage, systemTag, message);
    }
    HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percent, VARIANT_BOOL show) override {
        return Forward(&IDtmEvents::OnProgress, systemTag, title, percent, show);
    }
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override {
        return Forward(&IDtmEvents::OnUploadFinished, invokeId, success);
    }
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override {
        return Forward(&IDtmEvents::OnDownloadFinished, invokeId, success);
    }
    HRESULT OnApplicationClosed(BSTR invokeId) override {
        return Forward(&IDtmEvents::OnApplicationClosed, invokeId);
    }
    HRESULT OnFunctionChanged(BSTR systemTag) override {
        return Forward(&IDtmEvents::OnFunctionChanged, systemTag);
    }
    HRESULT OnPrint(BSTR systemTag, BSTR functionCall) override {
        return Forward(&IDtmEvents::OnPrint, systemTag, functionCall);
    }
    HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override {
        return Forward(&IDtmEvents::OnOnlineStateChanged, systemTag, online);
    }
    HRESULT OnPreparedToRelease(BSTR systemTag) override {
        return Forward(&IDtmEvents::OnPreparedToRelease, systemTag);
    }
    HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) override {
        return Forward(&IDtmEvents::OnPreparedToReleaseCommunication, systemTag);
    }
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override {
        return Forward(&IDtmEvents::OnInvokedFunctionFinished, invokeId, success);
    }
    HRESULT OnScanResponse(BSTR invokeId, BSTR response) override {
        return Forward(&IDtmEvents::OnScanResponse, invokeId, response);
    }
};

class CDtmEvents2Proxy : public com::CProxyBase<CDtmEvents2Proxy, IDtmEvents2> {
    HRESULT OnStateChanged(BSTR systemTag, BSTR stateTransition) override {
        return Forward(&IDtmEvents2::OnStateChanged, systemTag, stateTransition);
    }
};

} // namespace

DTM_REGISTER_PROXY(IDtmActiveXControl, CDtmActiveXControlProxy);
DTM_REGISTER_PROXY(IUpdateUI, CUpdateUIProxy);
DTM_REGISTER_PROXY(IFdtContainer, CFdtContainerProxy);
DTM_REGISTER_PROXY(IDtmEvents, CDtmEventsProxy);
DTM_REGISTER_PROXY(IDtmEvents2, CDtmEvents2Proxy);
