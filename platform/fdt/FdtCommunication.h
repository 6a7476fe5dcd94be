// The FDT communication interfaces between a DTM and its parent component (a frame or a
// communication DTM). Both sides include this header; the cross-apartment proxies of all three
// interfaces are registered by this library as soon as it is loaded.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

struct IFdtCommunicationEvents;

// The parent's side: requests of a child DTM. A request is accepted when the call succeeds and
// answers VARIANT_TRUE; its answer arrives later through the sink handed to ConnectRequest. The
// texts are FDT XML documents (the sequence operations take an invoke id).
struct IFdtCommunication : IDispatch {
    virtual HRESULT Abort(BSTR communicationReference) = 0;
    virtual HRESULT ConnectRequest(IFdtCommunicationEvents* callBack, BSTR invokeId, BSTR protocolId,
                                   BSTR request, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT GetSupportedProtocols(BSTR* protocols) = 0;
    virtual HRESULT SequenceBegin(BSTR invokeId, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT SequenceStart(BSTR invokeId, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT SequenceEnd(BSTR invokeId, VARIANT_BOOL* accepted) = 0;

protected:
    ~IFdtCommunication() = default;
};
DTM_INTERFACE_IID(IFdtCommunication, "{039ECFC4-9CA8-44E6-944D-B37F288A34D8}");

// The child's sink: answers and abort notices of the parent, matched by invoke id.
struct IFdtCommunicationEvents : IDispatch {
    virtual HRESULT OnAbort(BSTR communicationReference) = 0;
    virtual HRESULT OnConnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) = 0;

protected:
    ~IFdtCommunicationEvents() = default;
};
DTM_INTERFACE_IID(IFdtCommunicationEvents, "{036D1485-387B-11D4-86E1-00E0987270B9}");

// The connect answer of an FDT 1.2.1 parent, with a document that carries the parent's FDT
// version.
struct IFdtCommunicationEvents2 : IDispatch {
    virtual HRESULT OnConnectResponse2(BSTR invokeId, BSTR fdtVersion, BSTR response) = 0;

protected:
    ~IFdtCommunicationEvents2() = default;
};
DTM_INTERFACE_IID(IFdtCommunicationEvents2, "{7A0AEF6A-A9E7-4673-8F45-01B8AC28F55D}");
