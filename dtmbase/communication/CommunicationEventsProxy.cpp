#include "dtmbase/communication/CommunicationEventsProxy.h"

#include <string>

namespace {
std::wstring Text(BSTR value) {
    return value ? std::wstring(value) : std::wstring();
}
} // namespace

CCommunicationEventsProxy::~CCommunicationEventsProxy() {
    if (m_destroyed)
        *m_destroyed = true;
}

HRESULT CCommunicationEventsProxy::OnAbort(BSTR communicationReference) {
    if (m_pEvents)
        m_pEvents->NotifyAbort(Text(communicationReference));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse(BSTR invokeId, BSTR response) {
    if (m_pEvents)
        m_pEvents->NotifyConnectResponse(Text(invokeId), Text(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnDisconnectResponse(BSTR invokeId, BSTR response) {
    if (m_pEvents)
        m_pEvents->NotifyDisconnectResponse(Text(invokeId), Text(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnTransactionResponse(BSTR invokeId, BSTR response) {
    if (m_pEvents)
        m_pEvents->NotifyTransactionResponse(Text(invokeId), Text(response));
    return S_OK;
}

HRESULT CCommunicationEventsProxy::OnConnectResponse2(BSTR invokeId, BSTR fdtVersion, BSTR response) {
    if (m_pEvents2)
        m_pEvents2->NotifyConnectResponseWithVersion(Text(invokeId), Text(fdtVersion), Text(response));
    return S_OK;
}

void* CCommunicationEventsProxy::QueryInterfaceExtra(REFIID riid) {
    if (riid == IID_IDispatch)
        return static_cast<IDispatch*>(static_cast<IFdtCommunicationEvents*>(this));
    return nullptr;
}
