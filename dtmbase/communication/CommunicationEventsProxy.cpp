#include "dtmbase/communication/CommunicationEventsProxy.h"

#include "platform/com/Bstr.h"

#include <string>

using com::BstrText;

CCommunicationEventsProxy::~CCommunicationEventsProxy() {
    if (m_destroyed)
        *m_destroyed = true;
}

HRESULT CCommunicationEventsProxy::OnAbort(BSTR communicationReference) {
    if (m_pEvents)
        m_pEvents->NotifyAbort(BstrText(communicationReference));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse(BSTR invokeId, BSTR response) {
    if (m_pEvents)
        m_pEvents->NotifyConnectResponse(BstrText(invokeId), BstrText(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnDisconnectResponse(BSTR invokeId, BSTR response) {
    if (m_pEvents)
        m_pEvents->NotifyDisconnectResponse(BstrText(invokeId), BstrText(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnTransactionResponse(BSTR invokeId, BSTR response) {
    if (m_pEvents)
        m_pEvents->NotifyTransactionResponse(BstrText(invokeId), BstrText(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse2(BSTR invokeId, BSTR fdtVersion, BSTR response) {
    if (m_pEvents2)
        m_pEvents2->NotifyConnectResponseWithVersion(BstrText(invokeId), BstrText(fdtVersion),
                                                     BstrText(response));
    return S_OK;
}

void* CCommunicationEventsProxy::QueryInterfaceExtra(REFIID riid) {
    if (riid == IID_IDispatch)
        return static_cast<IDispatch*>(static_cast<IFdtCommunicationEvents*>(this));
    return nullptr;
}
