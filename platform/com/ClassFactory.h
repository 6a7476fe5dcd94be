// IClassFactory and the class factory every in-process class is handed out through.
#pragma once

#include "platform/com/ComObject.h"

#include <exception>
#include <functional>
#include <new>
#include <utility>

struct IClassFactory : IUnknown {
    // CLASS_E_NOAGGREGATION when outer is given and the class cannot be aggregated.
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    // Keeps the server loaded while locked, whatever its object count.
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};
DTM_INTERFACE_IID(IClassFactory, "{00000001-0000-0000-C000-000000000046}");
using LPCLASSFACTORY = IClassFactory*;

namespace com {

// Makes one instance of a class and answers the requested interface of it; the signature of
// IClassFactory::CreateInstance.
using ClassCreator = std::function<HRESULT(IUnknown* outer, REFIID riid, void** ppv)>;

// Creator for a class T derived from CComObjectBase: runs T::FinalConstruct when T has one
// (holding a reference meanwhile, so that the object may hand itself out), then queries riid. A
// failed FinalConstruct ends the object whatever references it took of itself. An outer object
// is refused unless T is aggregatable, and then only IID_IUnknown may be asked (the inner
// IUnknown is the answer). Exceptions never leave it: bad_alloc becomes E_OUTOFMEMORY, anything
// else E_FAIL.
template <class T> HRESULT CreateComInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer && (!T::kAggregatable || riid != IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    T* object = nullptr;
    try {
        object = new T();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    HRESULT hr = S_OK;
    try {
        if (outer)
            object->SetOuterUnknown(outer);
    } catch (const std::bad_alloc&) {
        delete object;
        return E_OUTOFMEMORY;
    }
    IUnknown* inner = object->InnerUnknown();
    inner->AddRef();
    try {
        if constexpr (requires(T * t) { t->FinalConstruct(); })
            hr = object->FinalConstruct();
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_FAIL;
    }
    if (FAILED(hr)) {
        T::Destroy(object);
        return hr;
    }
    hr = inner->QueryInterface(riid, ppv);
    inner->Release();
    return hr;
}

// The class factory over a creator. It counts towards the lock count of the module that compiles
// it (see ComObject.h), so a server keeps it in its own statics. Any thread.
class CComClassFactory : public CComObjectBase<CComClassFactory, IClassFactory> {
public:
    explicit CComClassFactory(ClassCreator creator) : m_creator(std::move(creator)) {}

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        try {
            return m_creator(pUnkOuter, riid, ppvObject);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }
    HRESULT LockServer(BOOL fLock) override {
        if (fLock)
            ++ModuleLockCount();
        else
            --ModuleLockCount();
        return S_OK;
    }

    // A new factory over creator, queried for riid.
    static HRESULT Make(ClassCreator creator, REFIID riid, void** ppv) {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        try {
            CComPtr<CComClassFactory> factory(new CComClassFactory(std::move(creator)));
            return factory->QueryInterface(riid, ppv);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

private:
    ClassCreator m_creator;
};

} // namespace com
