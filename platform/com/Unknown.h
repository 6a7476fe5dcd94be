// IUnknown and the compile-time interface identifiers.
//
// Every interface is an abstract class deriving (directly or not) from IUnknown and is given its
// IID once, right after its declaration:
//     struct IFoo : IUnknown { virtual HRESULT Bar() = 0; };
//     DTM_INTERFACE_IID(IFoo, "{...}");
// which defines InterfaceId<IFoo> and the constant IID_IFoo. __uuidof(IFoo) looks the IID up at
// compile time; an interface without an IID does not compile.
#pragma once

#include "platform/base/Guid.h"
#include "platform/base/HResult.h"
#include "platform/base/Types.h"

template <class T> struct InterfaceId; // specialised by DTM_INTERFACE_IID only

#define DTM_INTERFACE_IID(Interface, text)                                                                   \
    template <> struct InterfaceId<Interface> { static constexpr IID value = DTM_GUID(text); };              \
    inline constexpr IID IID_##Interface = InterfaceId<Interface>::value

#define __uuidof(Interface) (::InterfaceId<std::remove_cv_t<std::remove_pointer_t<Interface>>>::value)

#define STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    template <class Q> HRESULT QueryInterface(Q** pp) {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }

protected:
    ~IUnknown() = default;
};
DTM_INTERFACE_IID(IUnknown, "{00000000-0000-0000-C000-000000000046}");
using LPUNKNOWN = IUnknown*;

// Late binding is not used by the system; IDispatch exists so that interfaces derived from it and
// VT_DISPATCH values keep their documented shape. Its methods answer E_NOTIMPL unless overridden.
using DISPID = LONG;
struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
union VARIANT_FORWARD;
struct tagVARIANT;
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    virtual HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** pp) {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    virtual HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
    virtual HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, tagVARIANT*, EXCEPINFO*, UINT*) {
        return E_NOTIMPL;
    }

protected:
    ~IDispatch() = default;
};
DTM_INTERFACE_IID(IDispatch, "{00020400-0000-0000-C000-000000000046}");

#include <type_traits>
