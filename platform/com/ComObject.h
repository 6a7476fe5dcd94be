// Reference-counted object base for in-process COM objects.
//
//     class CThing : public CComObjectBase<CThing, IThing, IOther> { ... };
//     CComPtr<IThing> t = CComObjectBase<...>::Create<CThing>(args...);  // or MakeComObject<CThing>(...)
//
// QueryInterface answers IUnknown and every listed interface (and their bases when the derived
// class lists them); override QueryInterfaceExtra for more. The count is atomic; the object
// deletes itself when it reaches zero. Objects count towards the module's lock count so that
// DllCanUnloadNow can answer.
#pragma once

#include "platform/com/ComPtr.h"

#include <atomic>
#include <tuple>

namespace com {
// Live objects and server locks of the current module. Hidden visibility gives every shared
// library its own counter, which is what its DllCanUnloadNow must answer from.
__attribute__((visibility("hidden"))) inline std::atomic<long>& ModuleLockCount() {
    static std::atomic<long> count{0};
    return count;
}

template <class... Interfaces> struct InterfaceList;
} // namespace com

template <class Derived, class... Interfaces> class CComObjectBase : public Interfaces... {
public:
    CComObjectBase() { ++com::ModuleLockCount(); }
    virtual ~CComObjectBase() { --com::ModuleLockCount(); }
    CComObjectBase(const CComObjectBase&) = delete;
    CComObjectBase& operator=(const CComObjectBase&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown)
            *ppv = static_cast<IUnknown*>(static_cast<First*>(this));
        else
            (void)((riid == __uuidof(Interfaces) ? (*ppv = static_cast<Interfaces*>(this), true) : false) ||
                   ...);
        if (!*ppv)
            *ppv = static_cast<Derived*>(this)->QueryInterfaceExtra(riid);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_refCount); }
    ULONG Release() override {
        long n = --m_refCount;
        if (n == 0)
            delete static_cast<Derived*>(this);
        return static_cast<ULONG>(n);
    }

    // Answers further IIDs (base interfaces of the listed ones, tear-offs); returns an
    // un-AddRef'ed pointer or nullptr.
    void* QueryInterfaceExtra(REFIID) { return nullptr; }

    template <class T = Derived, class... Args> static CComPtr<T> Create(Args&&... args) {
        return CComPtr<T>(new T(std::forward<Args>(args)...));
    }

    long RefCountForTest() const { return m_refCount.load(); }

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    std::atomic<long> m_refCount{0};
};

template <class T, class... Args> CComPtr<T> MakeComObject(Args&&... args) {
    return T::template Create<T>(std::forward<Args>(args)...);
}
