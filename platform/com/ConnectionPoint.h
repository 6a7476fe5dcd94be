// Outgoing interfaces: an object that fires events keeps one connection point per event
// interface; a sink connects by Advise (answered with a cookie) and leaves by Unadvise.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"

#include <utility>
#include <vector>

struct IConnectionPointContainer;
struct IEnumConnections;      // not offered: EnumConnections answers E_NOTIMPL
struct IEnumConnectionPoints; // not offered: EnumConnectionPoints answers E_NOTIMPL

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

protected:
    ~IConnectionPoint() = default;
};
DTM_INTERFACE_IID(IConnectionPoint, "{B196B286-BAB4-101A-B69C-00AA00341D07}");

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
DTM_INTERFACE_IID(IConnectionPointContainer, "{B196B284-BAB4-101A-B69C-00AA00341D07}");

namespace com {

// One connection point of an event source, a member of the source object: it counts on the
// source's references, and the source answers FindConnectionPoint with it. A sink must answer
// QueryInterface for the event interface, which derives from IDispatch; events reach the sinks
// in the order they connected, each through IDispatch::Invoke.
class CConnectionPoint final : public IConnectionPoint {
public:
    CConnectionPoint(IConnectionPointContainer& source, REFIID eventInterface)
        : m_source(source), m_iid(eventInterface) {}
    CConnectionPoint(const CConnectionPoint&) = delete;
    CConnectionPoint& operator=(const CConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return m_source.AddRef(); }
    ULONG Release() override { return m_source.Release(); }

    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;
    HRESULT EnumConnections(IEnumConnections** ppEnum) override;

    const IID& EventInterface() const { return m_iid; }
    bool HasSinks() const { return !m_sinks.empty(); }
    // Calls every sink connected when the event starts (a sink may leave or join meanwhile);
    // the arguments in their natural order. Answers the last failure, else S_OK.
    HRESULT Fire(DISPID id, const std::vector<VARIANT>& args);
    // Drops every sink, as the source does when it goes.
    void DisconnectAll() { m_sinks.clear(); }

private:
    IConnectionPointContainer& m_source;
    IID m_iid;
    std::vector<std::pair<DWORD, CComPtr<IDispatch>>> m_sinks;
    DWORD m_nextCookie = 1;
};

// Connects a sink to the connection point of `source` for `eventInterface` (what the sink side of
// a dialog does when it initialises); the cookie for the disconnect.
HRESULT Advise(IUnknown* source, REFIID eventInterface, IUnknown* sink, DWORD* cookie);
HRESULT Unadvise(IUnknown* source, REFIID eventInterface, DWORD cookie);

} // namespace com
