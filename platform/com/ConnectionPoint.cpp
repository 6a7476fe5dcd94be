#include "platform/com/ConnectionPoint.h"

namespace com {

HRESULT CConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT CConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID)
        return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

HRESULT CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = &m_source;
    m_source.AddRef();
    return S_OK;
}

HRESULT CConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink)
        return E_POINTER;
    // The event interface derives from IDispatch, so its pointer is the one to invoke through.
    IDispatch* sink = nullptr;
    if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    CComPtr<IDispatch> held;
    held.Attach(sink);
    *pdwCookie = m_nextCookie++;
    m_sinks.emplace_back(*pdwCookie, std::move(held));
    return S_OK;
}

HRESULT CConnectionPoint::Unadvise(DWORD dwCookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first == dwCookie) {
            CComPtr<IDispatch> leaving = std::move(it->second); // released after the erase
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT CConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (ppEnum)
        *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT CConnectionPoint::Fire(DISPID id, const std::vector<VARIANT>& args) {
    std::vector<CComPtr<IDispatch>> sinks;
    sinks.reserve(m_sinks.size());
    for (auto& [cookie, sink] : m_sinks)
        sinks.push_back(sink);
    HRESULT answer = S_OK;
    for (auto& sink : sinks) {
        HRESULT hr = InvokeMethod(sink, id, args);
        if (FAILED(hr))
            answer = hr;
    }
    return answer;
}

namespace {

HRESULT FindPoint(IUnknown* source, REFIID eventInterface, CComPtr<IConnectionPoint>& point) {
    if (!source)
        return E_POINTER;
    CComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(&container);
    if (FAILED(hr))
        return hr;
    return container->FindConnectionPoint(eventInterface, &point);
}

} // namespace

HRESULT Advise(IUnknown* source, REFIID eventInterface, IUnknown* sink, DWORD* cookie) {
    CComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, eventInterface, point);
    return FAILED(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT Unadvise(IUnknown* source, REFIID eventInterface, DWORD cookie) {
    CComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, eventInterface, point);
    return FAILED(hr) ? hr : point->Unadvise(cookie);
}

} // namespace com
