// Reference-counted object base for in-process COM objects.
//
//     class CThing : public CComObjectBase<CThing, IThing, IOther> { ... };
//     CComPtr<IThing> t = CComObjectBase<...>::Create<CThing>(args...);  // or MakeComObject<CThing>(...)
//
// QueryInterface answers IUnknown and every listed interface (and their bases when the derived
// class lists them); override QueryInterfaceExtra for more. The count is atomic; when it reaches
// zero the object runs its FinalRelease (when the derived class has one) and deletes itself.
// Objects count towards the module's lock count so that DllCanUnloadNow can answer.
//
// Aggregation: a class that declares `static constexpr bool kAggregatable = true;` can be created
// as part of an outer object (com::CreateComInstance with an outer IUnknown). Its interfaces then
// pass every IUnknown call to the outer object; only its inner IUnknown (what the creation hands
// out) counts and queries the object itself.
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
    static constexpr bool kAggregatable = false;

    CComObjectBase() { ++com::ModuleLockCount(); }
    virtual ~CComObjectBase() {
        delete m_inner;
        --com::ModuleLockCount();
    }
    CComObjectBase(const CComObjectBase&) = delete;
    CComObjectBase& operator=(const CComObjectBase&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (m_inner)
            return m_inner->outer->QueryInterface(riid, ppv);
        return InternalQueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return m_inner ? m_inner->outer->AddRef() : InternalAddRef(); }
    ULONG Release() override { return m_inner ? m_inner->outer->Release() : InternalRelease(); }

    // The object's own answer, whether aggregated or not; the reference is taken through the
    // interface handed out, so an aggregated object's interfaces count on the outer object.
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown)
            *ppv = InnerUnknown();
        else
            (void)((riid == __uuidof(Interfaces) ? (*ppv = static_cast<Interfaces*>(this), true) : false) ||
                   ...);
        if (!*ppv)
            *ppv = static_cast<Derived*>(this)->QueryInterfaceExtra(riid);
        if (!*ppv)
            return E_NOINTERFACE;
        static_cast<IUnknown*>(*ppv)->AddRef();
        return S_OK;
    }
    ULONG InternalAddRef() { return static_cast<ULONG>(++m_refCount); }
    ULONG InternalRelease() {
        long n = --m_refCount;
        if (n == 0)
            Destroy(static_cast<Derived*>(this));
        return static_cast<ULONG>(n);
    }

    // Answers further IIDs (base interfaces of the listed ones, tear-offs); returns an
    // un-AddRef'ed pointer or nullptr.
    void* QueryInterfaceExtra(REFIID) { return nullptr; }

    template <class T = Derived, class... Args> static CComPtr<T> Create(Args&&... args) {
        return CComPtr<T>(new T(std::forward<Args>(args)...));
    }

    // Runs FinalRelease and deletes; references released meanwhile (by members letting go of
    // the object's own interfaces) no longer count. Also how a failed creation ends the object.
    static void Destroy(Derived* object) {
        object->m_refCount = kDestroying;
        if constexpr (requires(Derived * d) { d->FinalRelease(); })
            object->FinalRelease();
        delete object;
    }

    // Makes this object a part of outer; once, before the object is handed out.
    void SetOuterUnknown(IUnknown* outer) { m_inner = new CInner(*this, outer); }
    // The object's own IUnknown: what its creation hands out (to the outer object when aggregated).
    IUnknown* InnerUnknown() {
        return m_inner ? static_cast<IUnknown*>(m_inner) : static_cast<IUnknown*>(static_cast<First*>(this));
    }

    long RefCountForTest() const { return m_refCount.load(); }

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    static constexpr long kDestroying = 1L << 30;

    // The non-delegating IUnknown of an aggregated object, with its outer object. Made only when
    // aggregated: every other object (DOM nodes among them) pays one pointer.
    struct CInner final : IUnknown {
        CInner(CComObjectBase& owner, IUnknown* outer) : owner(owner), outer(outer) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            return owner.InternalQueryInterface(riid, ppv);
        }
        ULONG AddRef() override { return owner.InternalAddRef(); }
        ULONG Release() override { return owner.InternalRelease(); }
        CComObjectBase& owner;
        IUnknown* const outer;
    };

    std::atomic<long> m_refCount{0};
    CInner* m_inner = nullptr;
};

template <class T, class... Args> CComPtr<T> MakeComObject(Args&&... args) {
    return T::template Create<T>(std::forward<Args>(args)...);
}
