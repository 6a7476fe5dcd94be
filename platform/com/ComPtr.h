// CComPtr: owning smart pointer for COM interfaces (AddRef on copy, Release on destruction).
#pragma once

#include "platform/com/Unknown.h"

#include <memory>
#include <utility>

template <class T> class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* p) noexcept : p(p) {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& o) noexcept : CComPtr(o.p) {}
    CComPtr(CComPtr&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CComPtr(const CComPtr<U>& o) noexcept : CComPtr(static_cast<T*>(o.p)) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(const CComPtr& o) noexcept { return *this = o.p; }
    CComPtr& operator=(CComPtr&& o) noexcept {
        if (this != std::addressof(o)) {
            Release();
            p = std::exchange(o.p, nullptr);
        }
        return *this;
    }
    CComPtr& operator=(T* np) noexcept {
        if (np)
            np->AddRef();
        Release();
        p = np;
        return *this;
    }
    CComPtr& operator=(std::nullptr_t) noexcept {
        Release();
        return *this;
    }

    void Release() noexcept {
        if (T* old = std::exchange(p, nullptr))
            old->Release();
    }
    // Takes over a reference without AddRef.
    void Attach(T* np) noexcept {
        Release();
        p = np;
    }
    // Gives up the reference without Release.
    T* Detach() noexcept { return std::exchange(p, nullptr); }
    HRESULT CopyTo(T** pp) const noexcept {
        if (!pp)
            return E_POINTER;
        *pp = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    template <class Q> HRESULT QueryInterface(Q** pp) const noexcept {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (!p)
            return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
    // Creates a class instance by CLSID or ProgID (defined in Activation.h).
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = 0x17);
    HRESULT CoCreateInstance(const wchar_t* progId, IUnknown* outer = nullptr, DWORD context = 0x17);

    T* operator->() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    operator T*() const noexcept { return p; }
    // For out arguments: the pointer must be empty, as ATL asserts.
    T** operator&() noexcept {
        Release();
        return &p;
    }
    explicit operator bool() const noexcept { return p != nullptr; }
    T* get() const noexcept { return p; }
    bool IsEqualObject(IUnknown* other) const;

    T* p = nullptr;
};

// CComQIPtr: a CComPtr that queries on assignment from another interface.
template <class T> class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(T* p) noexcept : CComPtr<T>(p) {}
    CComQIPtr(IUnknown* unk) noexcept {
        if (unk)
            unk->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p));
    }
    template <class U, class = std::enable_if_t<!std::is_convertible_v<U*, T*>>>
    CComQIPtr(const CComPtr<U>& o) noexcept : CComQIPtr(static_cast<IUnknown*>(o.p)) {}
    CComQIPtr& operator=(IUnknown* unk) noexcept {
        CComQIPtr tmp(unk);
        std::swap(this->p, tmp.p);
        return *this;
    }
};

template <class T> bool CComPtr<T>::IsEqualObject(IUnknown* other) const {
    if (!p && !other)
        return true;
    if (!p || !other)
        return false;
    CComPtr<IUnknown> a, b;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a.p));
    other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b.p));
    return a.p == b.p;
}
