// CCommunicationEventsProxy: the COM sink through which the parent answers the provider.
#pragma once

#include "dtmbase/communication/CommunicationEventsInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtCommunication.h"

#include <atomic>
#include <memory>

// Lives in the events thread's apartment: every call reaches it on that thread, one at a time.
// The links are plain pointers, set and cleared on that thread; with a link cleared the methods do
// nothing. Every method answers S_OK. The destroyed flag is shared, so that it outlives whichever
// of the sink and the thread ends first.
class CCommunicationEventsProxy
    : public CComObjectBase<CCommunicationEventsProxy, IFdtCommunicationEvents, IFdtCommunicationEvents2> {
public:
    explicit CCommunicationEventsProxy(std::shared_ptr<std::atomic<bool>> destroyed)
        : m_destroyed(std::move(destroyed)) {}
    ~CCommunicationEventsProxy() override;

    void SetLinks(_IFdtCommunicationEvents* events, _IFdtCommunicationEvents2* events2) {
        m_pEvents = events;
        m_pEvents2 = events2;
    }

    HRESULT OnAbort(BSTR communicationReference) override;
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override;
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR fdtVersion, BSTR response) override;

    void* QueryInterfaceExtra(REFIID riid);

private:
    _IFdtCommunicationEvents* m_pEvents = nullptr;
    _IFdtCommunicationEvents2* m_pEvents2 = nullptr;
    std::shared_ptr<std::atomic<bool>> m_destroyed;
};
