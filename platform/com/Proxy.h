// Cross-apartment proxies.
//
// When the global interface table hands an object of a single-threaded apartment to another
// apartment, the caller gets a proxy: every method call through it runs on the object's own
// thread (through CApartment::Invoke) while the caller waits, and its HRESULT, out arguments and
// error info come back to the caller. All proxies of one object share a proxy manager, which is
// the object's IUnknown on the caller's side: QueryInterface through any of them answers the same
// IUnknown, hands out the proxy already built for an interface, or asks the object (on its
// thread) and builds the proxy for a further interface. An interface without a registered proxy
// cannot cross: QueryInterface answers E_NOINTERFACE. Once the object's apartment has ended every
// call answers RPC_E_DISCONNECTED.
//
// Writing the proxy of an interface (once per interface that crosses apartments):
//
//     class CThingProxy : public com::CProxyBase<CThingProxy, IThing> {
//         HRESULT Get(LONG index, BSTR* value) override { return Forward(&IThing::Get, index, value); }
//         HRESULT Put(LONG index, BSTR value) override { return Forward(&IThing::Put, index, value); }
//     };
//     DTM_REGISTER_PROXY(IThing, CThingProxy);   // at namespace scope, in one source file
//
// Every method of the interface, its base interfaces' included (but not IUnknown's), gets one
// such line; methods must return HRESULT. Arguments travel as they are: the call runs while the
// caller waits, so values, out pointers and BSTRs are used in place. Interface pointers passed as
// arguments are NOT wrapped: the callee receives the caller's raw pointer and, if it calls it,
// does so on its own thread. Code that hands a callback to another apartment must register the
// callback in the global interface table itself and pass the cookie.
//
// Proxy objects live on the caller's side and may be used from any thread of the process.
#pragma once

#include "platform/com/Unknown.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace com {

class CApartment;
class CProxyManager;

// Common base of interface proxies, bound by the proxy manager to the real interface.
class CInterfaceProxy {
public:
    CInterfaceProxy(const CInterfaceProxy&) = delete;
    CInterfaceProxy& operator=(const CInterfaceProxy&) = delete;
    virtual ~CInterfaceProxy() = default;

    // The interface pointer that is handed out for this proxy.
    virtual IUnknown* ProxyInterface() = 0;
    void Bind(CProxyManager* manager, IUnknown* target) {
        m_manager = manager;
        m_target = target;
    }

protected:
    CInterfaceProxy() = default;
    HRESULT ProxyQueryInterface(REFIID riid, void** ppv);
    ULONG ProxyAddRef();
    ULONG ProxyRelease();
    // Runs call on the object's apartment thread (see CApartment::Invoke).
    HRESULT ProxyInvoke(const std::function<HRESULT()>& call);

    // The real interface; dereference it only inside a call run by ProxyInvoke.
    IUnknown* m_target = nullptr;

private:
    CProxyManager* m_manager = nullptr;
};

template <class Derived, class Interface> class CProxyBase : public Interface, public CInterfaceProxy {
public:
    using Interface::QueryInterface;
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return ProxyQueryInterface(riid, ppv); }
    ULONG AddRef() override { return ProxyAddRef(); }
    ULONG Release() override { return ProxyRelease(); }
    IUnknown* ProxyInterface() override { return static_cast<Interface*>(this); }

protected:
    template <class I, class... Params, class... Args>
    HRESULT Forward(HRESULT (I::*method)(Params...), Args&&... args) {
        static_assert(std::is_base_of_v<I, Interface>, "the method must belong to the proxied interface");
        // The target is touched only inside the call: once its apartment has ended it may be gone.
        return ProxyInvoke([&]() -> HRESULT {
            Interface* target = static_cast<Interface*>(m_target);
            return (static_cast<I*>(target)->*method)(std::forward<Args>(args)...);
        });
    }
};

using ProxyFactory = std::unique_ptr<CInterfaceProxy> (*)();

// The newest registration of an IID wins; unregistering it brings back the one before, so that
// a library that is unloaded can take its proxies with it.
void RegisterProxyFactory(REFIID iid, ProxyFactory factory);
void UnregisterProxyFactory(REFIID iid, ProxyFactory factory);
// IUnknown always has its proxy (the proxy manager).
bool HasProxy(REFIID iid);

template <class Proxy> std::unique_ptr<CInterfaceProxy> MakeProxy() {
    return std::make_unique<Proxy>();
}

// Registers Proxy for Interface for the life of the process.
template <class Interface, class Proxy> bool RegisterProxy() {
    static_assert(std::is_base_of_v<Interface, Proxy> && std::is_base_of_v<CInterfaceProxy, Proxy>);
    RegisterProxyFactory(__uuidof(Interface), &MakeProxy<Proxy>);
    return true;
}

// Registers Proxy for Interface while this object lives (a static of the library that defines
// the proxy).
template <class Interface, class Proxy> class CProxyRegistration {
public:
    CProxyRegistration() { RegisterProxy<Interface, Proxy>(); }
    ~CProxyRegistration() { UnregisterProxyFactory(__uuidof(Interface), &MakeProxy<Proxy>); }
    CProxyRegistration(const CProxyRegistration&) = delete;
    CProxyRegistration& operator=(const CProxyRegistration&) = delete;
};

#define DTM_REGISTER_PROXY(Interface, Proxy)                                                                 \
    static const ::com::CProxyRegistration<Interface, Proxy> dtmProxyRegistration_##Interface {}

// True when unknown is a proxy (or the proxy manager) of an object of another apartment. Proxies
// may be used from any apartment, so they travel as they are instead of being wrapped again.
bool IsProxy(IUnknown* unknown);

// On the thread of apartment: the caller-side proxy for riid of object (which lives there), built
// on the proxy manager that already stands for the object, if any. E_NOINTERFACE when riid has no
// proxy or the object does not support it.
HRESULT CreateProxyOnApartmentThread(const std::shared_ptr<CApartment>& apartment, IUnknown* object,
                                     REFIID riid, void** ppv);

} // namespace com
