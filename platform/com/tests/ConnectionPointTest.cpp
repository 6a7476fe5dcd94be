#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct IThingEvents : IDispatch {};
DTM_INTERFACE_IID(IThingEvents, "{3F1D2A77-0C4B-4E58-9B21-7A6E5C0D9F13}");

namespace {

// A source with one event interface.
class CThing : public CComObjectBase<CThing, IConnectionPointContainer> {
public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (riid != IID_IThingEvents)
            return CONNECT_E_NOCONNECTION;
        *pp = &point;
        point.AddRef();
        return S_OK;
    }
    com::CConnectionPoint point{*this, IID_IThingEvents};
};

// Records each event's DISPID and its arguments in the order they were given.
class CSink : public CComObjectBase<CSink, IThingEvents> {
public:
    void* QueryInterfaceExtra(REFIID riid) {
        return riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        std::wstring line = std::to_wstring(id) + L":" + std::to_wstring(flags);
        for (UINT i = 0; VARIANTARG* a = com::DispatchArgument(params, i); ++i)
            line += L" " + std::to_wstring(a->lVal);
        calls.push_back(line);
        return S_OK;
    }
    std::vector<std::wstring> calls;
};

VARIANT Long(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

TEST(ConnectionPoint, EventsReachConnectedSinksWithArgumentsInOrderUntilTheyLeave) {
    CComPtr<IConnectionPointContainer> thing = MakeComObject<CThing>();
    CComPtr<IThingEvents> first = MakeComObject<CSink>(), second = MakeComObject<CSink>();
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(S_OK, com::Advise(thing, IID_IThingEvents, first, &c1));
    ASSERT_EQ(S_OK, com::Advise(thing, IID_IThingEvents, second, &c2));
    EXPECT_NE(c1, c2);

    auto* source = static_cast<CThing*>(thing.p);
    EXPECT_EQ(S_OK, source->point.Fire(250, {Long(1), Long(2), Long(3)}));
    EXPECT_EQ(S_OK, com::Unadvise(thing, IID_IThingEvents, c1));
    EXPECT_EQ(CONNECT_E_NOCONNECTION, com::Unadvise(thing, IID_IThingEvents, c1));
    EXPECT_EQ(S_OK, source->point.Fire(7, {}));

    EXPECT_EQ((std::vector<std::wstring>{L"250:1 1 2 3"}), static_cast<CSink*>(first.p)->calls);
    EXPECT_EQ((std::vector<std::wstring>{L"250:1 1 2 3", L"7:1"}), static_cast<CSink*>(second.p)->calls);
    source->point.DisconnectAll();
}

TEST(ConnectionPoint, RefusesWhatCannotConnect) {
    CComPtr<IConnectionPointContainer> thing = MakeComObject<CThing>();
    CComPtr<IConnectionPointContainer> notASink = MakeComObject<CThing>();
    DWORD cookie = 9;
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, com::Advise(thing, IID_IThingEvents, notASink, &cookie));
    EXPECT_EQ(0u, cookie);
    EXPECT_EQ(CONNECT_E_NOCONNECTION, com::Advise(thing, IID_IDispatch, notASink, &cookie));
    EXPECT_EQ(E_POINTER, com::Advise(nullptr, IID_IThingEvents, notASink, &cookie));
}

} // namespace
