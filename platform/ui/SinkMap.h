// The receiving side of events: a class lists the events it handles, each by the id of the child
// control (a host window) that fires it, the event interface and the DISPID, and a member function
// taking the event's arguments in their natural order:
//
//     BEGIN_SINK_MAP(CMyView)
//     SINK_ENTRY_EX(201, DIID_DThingEvents, 250, OnThingChanged)
//     END_SINK_MAP()
//     void OnThingChanged(IDispatch* source, VARIANT* value, VARIANT_BOOL* cancel);
//
// A dialog (CAxDialogImpl) connects its sinks when it initialises and disconnects them when its
// window goes; other classes hold a ui::CSinkConnections. One sink object is connected per control
// and interface; its Invoke finds the entry by DISPID and converts each argument (DISPPARAMS holds
// them last first): VARIANT* as it is (a VT_BYREF|VT_VARIANT one followed), a pointer to a scalar
// from the VT_BYREF of its type, IDispatch*/IUnknown* and BSTR as they are, other scalars through
// VariantChangeType. A wrong count answers DISP_E_BADPARAMCOUNT, an argument that does not convert
// DISP_E_TYPEMISMATCH, an event without entry DISP_E_MEMBERNOTFOUND. A disconnected sink ignores
// what still reaches it.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ui {

template <class T> struct SinkEntry {
    int controlId;
    const IID* iid; // null ends the map
    DISPID dispid;
    HRESULT (*invoke)(T* owner, DISPPARAMS* params);
};

namespace sink_detail {

template <class A> constexpr VARTYPE VarTypeOf() {
    if constexpr (std::is_same_v<A, bool>)
        return VT_BOOL;
    else if constexpr (std::is_same_v<A, double>)
        return VT_R8;
    else if constexpr (std::is_same_v<A, float>)
        return VT_R4;
    else if constexpr (std::is_integral_v<A> && sizeof(A) == 2)
        return std::is_signed_v<A> ? VT_I2 : VT_UI2;
    else if constexpr (std::is_integral_v<A> && sizeof(A) == 1)
        return std::is_signed_v<A> ? VT_I1 : VT_UI1;
    else if constexpr (std::is_same_v<A, long> || std::is_same_v<A, unsigned long>) // COM's 32 bits
        return std::is_signed_v<A> ? VT_I4 : VT_UI4;
    else if constexpr (std::is_integral_v<A> && sizeof(A) == 8)
        return std::is_signed_v<A> ? VT_I8 : VT_UI8;
    else
        return std::is_signed_v<A> ? VT_I4 : VT_UI4;
}

// One argument of a handler, taken from its VARIANT; lives for the call.
template <class A> struct Arg {
    static_assert(std::is_arithmetic_v<A>, "no conversion from a VARIANT to this argument type");
    HRESULT From(VARIANTARG* v) {
        if (FAILED(VariantChangeType(&m_value, v, 0, VarTypeOf<A>())))
            return DISP_E_TYPEMISMATCH;
        m_arg = Read(m_value);
        return S_OK;
    }
    A Get() const { return m_arg; }
    static A Read(const VARIANT& v) {
        switch (v.vt) {
        case VT_BOOL:
            return static_cast<A>(v.boolVal != VARIANT_FALSE);
        case VT_R8:
            return static_cast<A>(v.dblVal);
        case VT_R4:
            return static_cast<A>(v.fltVal);
        case VT_I1:
            return static_cast<A>(v.cVal);
        case VT_UI1:
            return static_cast<A>(v.bVal);
        case VT_I2:
            return static_cast<A>(v.iVal);
        case VT_UI2:
            return static_cast<A>(v.uiVal);
        case VT_I8:
            return static_cast<A>(v.llVal);
        case VT_UI8:
            return static_cast<A>(v.ullVal);
        case VT_UI4:
            return static_cast<A>(v.ulVal);
        default:
            return static_cast<A>(v.lVal);
        }
    }
    CComVariant m_value;
    A m_arg{};
};
template <> struct Arg<VARIANT*> {
    HRESULT From(VARIANTARG* v) {
        m_arg = v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : v;
        return S_OK;
    }
    VARIANT* Get() const { return m_arg; }
    VARIANT* m_arg = nullptr;
};
template <> struct Arg<BSTR> {
    HRESULT From(VARIANTARG* v) {
        if (v->vt == VT_BSTR)
            return m_arg = v->bstrVal, S_OK;
        if (FAILED(VariantChangeType(&m_value, v, 0, VT_BSTR)))
            return DISP_E_TYPEMISMATCH;
        m_arg = m_value.bstrVal;
        return S_OK;
    }
    BSTR Get() const { return m_arg; }
    CComVariant m_value;
    BSTR m_arg = nullptr;
};
template <> struct Arg<IDispatch*> {
    HRESULT From(VARIANTARG* v) {
        if (v->vt == VT_EMPTY || v->vt == VT_NULL)
            return S_OK;
        if (v->vt == VT_DISPATCH)
            m_arg = v->pdispVal;
        else if (v->vt == (VT_BYREF | VT_DISPATCH))
            m_arg = *static_cast<IDispatch**>(v->byref);
        else
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    }
    IDispatch* Get() const { return m_arg; }
    IDispatch* m_arg = nullptr;
};
template <> struct Arg<IUnknown*> {
    HRESULT From(VARIANTARG* v) {
        if (v->vt == VT_EMPTY || v->vt == VT_NULL)
            return S_OK;
        if (v->vt != VT_DISPATCH && v->vt != VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        m_arg = v->punkVal;
        return S_OK;
    }
    IUnknown* Get() const { return m_arg; }
    IUnknown* m_arg = nullptr;
};
template <class A>
requires std::is_arithmetic_v<A>
struct Arg<A*> {
    HRESULT From(VARIANTARG* v) {
        // VARIANT_BOOL is a short: its pointer takes either.
        bool boolean = std::is_same_v<A, VARIANT_BOOL> && v->vt == (VT_BYREF | VT_BOOL);
        if (v->vt != (VT_BYREF | VarTypeOf<A>()) && !boolean)
            return DISP_E_TYPEMISMATCH;
        m_arg = static_cast<A*>(v->byref);
        return S_OK;
    }
    A* Get() const { return m_arg; }
    A* m_arg = nullptr;
};

template <class F> struct MemberTraits;
template <class C, class R, class... A> struct MemberTraits<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};

template <class T, auto Fn, size_t... I>
HRESULT InvokeWith(T* owner, DISPPARAMS* params, std::index_sequence<I...>) {
    using Traits = MemberTraits<decltype(Fn)>;
    if (!params || params->cArgs != sizeof...(I))
        return DISP_E_BADPARAMCOUNT;
    std::tuple<Arg<std::decay_t<std::tuple_element_t<I, typename Traits::Args>>>...> args;
    HRESULT hr = S_OK;
    ((hr = SUCCEEDED(hr) ? std::get<I>(args).From(com::DispatchArgument(params, I)) : hr), ...);
    if (FAILED(hr))
        return hr;
    if constexpr (std::is_void_v<typename Traits::Result>) {
        (owner->*Fn)(std::get<I>(args).Get()...);
        return S_OK;
    } else {
        return static_cast<HRESULT>((owner->*Fn)(std::get<I>(args).Get()...));
    }
}

template <class T, auto Fn> HRESULT Invoke(T* owner, DISPPARAMS* params) {
    using Args = typename MemberTraits<decltype(Fn)>::Args;
    return InvokeWith<T, Fn>(owner, params, std::make_index_sequence<std::tuple_size_v<Args>>{});
}

// The object a source calls: the event interface and IDispatch, with nothing behind them but the
// handler, which Disconnect drops.
class CEventSink final : public CComObjectBase<CEventSink, IDispatch> {
public:
    using Handler = std::function<HRESULT(DISPID, DISPPARAMS*)>;
    CEventSink(const IID& iid, Handler handler) : m_iid(iid), m_handler(std::move(handler)) {}

    void* QueryInterfaceExtra(REFIID riid) { return riid == m_iid ? static_cast<IDispatch*>(this) : nullptr; }
    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        return m_handler ? m_handler(dispid, params) : S_OK;
    }
    void Disconnect() { m_handler = nullptr; }
    const IID& EventInterface() const { return m_iid; }

private:
    IID m_iid;
    Handler m_handler;
};

} // namespace sink_detail

// The connections of one object's sink map.
class CSinkConnections {
public:
    CSinkConnections() = default;
    CSinkConnections(const CSinkConnections&) = delete;
    CSinkConnections& operator=(const CSinkConnections&) = delete;
    ~CSinkConnections() { Unadvise(); }

    // Connects the map's sinks to the sources findSource names by control id (null: none); a
    // second call while connected does nothing. The first failure, S_OK when all connected.
    template <class T> HRESULT Advise(T* owner, const std::function<IUnknown*(int controlId)>& findSource) {
        if (m_advised)
            return S_OK;
        m_advised = true;
        HRESULT result = S_OK;
        const SinkEntry<T>* map = T::GetSinkMap();
        for (const SinkEntry<T>* e = map; e->iid; ++e) {
            if (Find(e->controlId, *e->iid))
                continue;
            int id = e->controlId;
            const IID* iid = e->iid;
            auto handler = [owner, map, id, iid](DISPID dispid, DISPPARAMS* params) -> HRESULT {
                for (const SinkEntry<T>* x = map; x->iid; ++x)
                    if (x->controlId == id && *x->iid == *iid && x->dispid == dispid)
                        return x->invoke(owner, params);
                return DISP_E_MEMBERNOTFOUND;
            };
            Connection c{id, nullptr, MakeComObject<sink_detail::CEventSink>(*iid, handler), 0};
            c.source = findSource(id);
            HRESULT hr = c.source ? com::Advise(c.source, *iid, c.sink, &c.cookie) : E_FAIL;
            if (FAILED(hr)) {
                c.source.Release();
                if (SUCCEEDED(result))
                    result = hr;
            }
            m_connections.push_back(std::move(c));
        }
        return result;
    }
    void Unadvise() {
        for (Connection& c : m_connections) {
            c.sink->Disconnect();
            if (c.source)
                com::Unadvise(c.source, c.sink->EventInterface(), c.cookie);
        }
        m_connections.clear();
        m_advised = false;
    }
    bool IsAdvised() const { return m_advised; }

private:
    struct Connection {
        int controlId;
        CComPtr<IUnknown> source;
        CComPtr<sink_detail::CEventSink> sink;
        DWORD cookie;
    };
    bool Find(int id, const IID& iid) const {
        for (const Connection& c : m_connections)
            if (c.controlId == id && c.sink->EventInterface() == iid)
                return true;
        return false;
    }

    std::vector<Connection> m_connections;
    bool m_advised = false;
};

} // namespace ui

#define BEGIN_SINK_MAP(theClass)                                                                             \
    static const ::ui::SinkEntry<theClass>* GetSinkMap() {                                                   \
        using SinkMapClass = theClass;                                                                       \
        static const ::ui::SinkEntry<theClass> map[] = {
#define SINK_ENTRY_EX(id, iid, dispid, fn)                                                                   \
    {(id), &(iid), (dispid), &::ui::sink_detail::Invoke<SinkMapClass, &SinkMapClass::fn>},
#define END_SINK_MAP()                                                                                       \
    { 0, nullptr, 0, nullptr }                                                                               \
    }                                                                                                        \
    ;                                                                                                        \
    return map;                                                                                              \
    }
