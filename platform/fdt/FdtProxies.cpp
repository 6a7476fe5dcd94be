// Cross-apartment proxies of the FDT communication interfaces.
#include "platform/fdt/FdtCommunication.h"

#include "platform/com/Proxy.h"

namespace {

class CFdtCommunicationProxy : public com::CProxyBase<CFdtCommunicationProxy, IFdtCommunication> {
    HRESULT Abort(BSTR communicationReference) override {
        return Forward(&IFdtCommunication::Abort, communicationReference);
    }
    HRESULT ConnectRequest(IFdtCommunicationEvents* callBack, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* accepted) override {
        return Forward(&IFdtCommunication::ConnectRequest, callBack, invokeId, protocolId, request, accepted);
    }
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtCommunication::DisconnectRequest, invokeId, request, accepted);
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtCommunication::TransactionRequest, invokeId, request, accepted);
    }
    HRESULT GetSupportedProtocols(BSTR* protocols) override {
        return Forward(&IFdtCommunication::GetSupportedProtocols, protocols);
    }
    HRESULT SequenceBegin(BSTR invokeId, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtCommunication::SequenceBegin, invokeId, accepted);
    }
    HRESULT SequenceStart(BSTR invokeId, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtCommunication::SequenceStart, invokeId, accepted);
    }
    HRESULT SequenceEnd(BSTR invokeId, VARIANT_BOOL* accepted) override {
        return Forward(&IFdtCommunication::SequenceEnd, invokeId, accepted);
    }
};

class CFdtCommunicationEventsProxy
    : public com::CProxyBase<CFdtCommunicationEventsProxy, IFdtCommunicationEvents> {
    HRESULT OnAbort(BSTR communicationReference) override {
        return Forward(&IFdtCommunicationEvents::OnAbort, communicationReference);
    }
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override {
        return Forward(&IFdtCommunicationEvents::OnConnectResponse, invokeId, response);
    }
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override {
        return Forward(&IFdtCommunicationEvents::OnDisconnectResponse, invokeId, response);
    }
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override {
        return Forward(&IFdtCommunicationEvents::OnTransactionResponse, invokeId, response);
    }
};

class CFdtCommunicationEvents2Proxy
    : public com::CProxyBase<CFdtCommunicationEvents2Proxy, IFdtCommunicationEvents2> {
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR fdtVersion, BSTR response) override {
        return Forward(&IFdtCommunicationEvents2::OnConnectResponse2, invokeId, fdtVersion, response);
    }
};

} // namespace

DTM_REGISTER_PROXY(IFdtCommunication, CFdtCommunicationProxy);
DTM_REGISTER_PROXY(IFdtCommunicationEvents, CFdtCommunicationEventsProxy);
DTM_REGISTER_PROXY(IFdtCommunicationEvents2, CFdtCommunicationEvents2Proxy);
