#include "platform/com/Proxy.h"

#include "platform/base/Guid.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComPtr.h"

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace com {
namespace {

struct CProxyFactories {
    std::mutex lock;
    std::unordered_map<IID, std::vector<ProxyFactory>, GuidHash> byIid;
};

CProxyFactories& Factories() {
    // Never destroyed: libraries unregister from their static destructors, in any order.
    static auto* factories = new CProxyFactories;
    return *factories;
}

ProxyFactory FindFactory(REFIID iid) {
    auto& f = Factories();
    std::lock_guard guard(f.lock);
    auto it = f.byIid.find(iid);
    return it == f.byIid.end() || it->second.empty() ? nullptr : it->second.back();
}

} // namespace

void RegisterProxyFactory(REFIID iid, ProxyFactory factory) {
    auto& f = Factories();
    std::lock_guard guard(f.lock);
    f.byIid[iid].push_back(factory);
}

void UnregisterProxyFactory(REFIID iid, ProxyFactory factory) {
    auto& f = Factories();
    std::lock_guard guard(f.lock);
    auto it = f.byIid.find(iid);
    if (it == f.byIid.end())
        return;
    auto& list = it->second;
    for (auto pos = list.rbegin(); pos != list.rend(); ++pos) {
        if (*pos == factory) {
            list.erase(std::next(pos).base());
            break;
        }
    }
}

bool HasProxy(REFIID iid) {
    return iid == IID_IUnknown || FindFactory(iid) != nullptr;
}

// The caller-side identity of one object of a single-threaded apartment: its IUnknown proxy and
// the owner of the interface proxies built for it, which share its reference count. Any thread.
class CProxyManager final : public IUnknown {
public:
    CProxyManager(std::shared_ptr<CApartment> apartment, IUnknown* identity, ULONGLONG identityExport)
        : m_apartment(std::move(apartment)), m_identity(identity), m_identityExport(identityExport) {}
    CProxyManager(const CProxyManager&) = delete;
    CProxyManager& operator=(const CProxyManager&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            AddRef();
            *ppv = static_cast<IUnknown*>(this);
            return S_OK;
        }
        if (TakeCached(riid, ppv))
            return S_OK;
        if (!FindFactory(riid))
            return E_NOINTERFACE;
        return m_apartment->Invoke([&] { return QueryOnApartmentThread(riid, ppv); });
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
    ULONG Release() override {
        long n = --m_refs;
        if (n == 0)
            Destroy();
        return static_cast<ULONG>(n);
    }

    HRESULT Invoke(const std::function<HRESULT()>& call) { return m_apartment->Invoke(call); }

    // Finds the live manager of identity, adding a reference, or makes one; on the apartment's
    // thread. identity carries one reference, which the manager keeps or drops.
    static CComPtr<CProxyManager> ForIdentity(const std::shared_ptr<CApartment>& apartment,
                                              CComPtr<IUnknown> identity);

    // On the apartment's thread: the proxy for riid, built when missing.
    HRESULT QueryOnApartmentThread(REFIID riid, void** ppv);

private:
    using Key = std::pair<const CApartment*, const IUnknown*>;
    struct CTable {
        std::mutex lock;
        std::map<Key, CProxyManager*> managers;
    };
    static CTable& Table() {
        static auto* table = new CTable;
        return *table;
    }
    struct CSlot {
        IID iid;
        std::unique_ptr<CInterfaceProxy> proxy;
        ULONGLONG exportId;
    };

    ~CProxyManager() = default;

    bool TryAddRef() {
        long n = m_refs.load();
        while (n > 0)
            if (m_refs.compare_exchange_weak(n, n + 1))
                return true;
        return false;
    }

    bool TakeCached(REFIID riid, void** ppv) {
        std::lock_guard guard(m_lock);
        for (auto& slot : m_slots) {
            if (slot.iid == riid) {
                AddRef();
                *ppv = slot.proxy->ProxyInterface();
                return true;
            }
        }
        return false;
    }

    void Destroy() {
        {
            auto& table = Table();
            std::lock_guard guard(table.lock);
            auto it = table.managers.find(Key(m_apartment.get(), m_identity));
            if (it != table.managers.end() && it->second == this)
                table.managers.erase(it);
        }
        std::vector<ULONGLONG> exports{m_identityExport};
        {
            std::lock_guard guard(m_lock);
            for (auto& slot : m_slots)
                exports.push_back(slot.exportId);
            m_slots.clear();
        }
        m_apartment->ReleaseExports(std::move(exports));
        delete this;
    }

    std::atomic<long> m_refs{0};
    const std::shared_ptr<CApartment> m_apartment;
    IUnknown* const m_identity;
    const ULONGLONG m_identityExport;
    std::mutex m_lock; // guards m_slots
    std::vector<CSlot> m_slots;
};

CComPtr<CProxyManager> CProxyManager::ForIdentity(const std::shared_ptr<CApartment>& apartment,
                                                  CComPtr<IUnknown> identity) {
    auto& table = Table();
    CComPtr<CProxyManager> manager;
    {
        std::lock_guard guard(table.lock);
        Key key(apartment.get(), identity.p);
        auto it = table.managers.find(key);
        if (it != table.managers.end() && it->second->TryAddRef()) {
            manager.Attach(it->second);
        } else {
            IUnknown* raw = identity.p;
            auto* created = new CProxyManager(apartment, raw, apartment->AddExport(identity.Detach()));
            manager = created;
            table.managers[key] = created;
        }
    }
    // Dropped outside the table lock: this thread is the apartment's, so the release runs now.
    identity.Release();
    return manager;
}

HRESULT CProxyManager::QueryOnApartmentThread(REFIID riid, void** ppv) {
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
        AddRef();
        *ppv = static_cast<IUnknown*>(this);
        return S_OK;
    }
    if (TakeCached(riid, ppv))
        return S_OK;
    ProxyFactory factory = FindFactory(riid);
    if (!factory)
        return E_NOINTERFACE;
    CComPtr<IUnknown> target;
    HRESULT hr = m_identity->QueryInterface(riid, reinterpret_cast<void**>(&target));
    if (FAILED(hr))
        return hr;
    if (!target)
        return E_NOINTERFACE;
    // The object's QueryInterface may have let a nested request build the same proxy meanwhile.
    if (TakeCached(riid, ppv))
        return S_OK;
    std::unique_ptr<CInterfaceProxy> proxy = factory();
    proxy->Bind(this, target.p);
    {
        std::lock_guard guard(m_lock);
        m_slots.push_back(CSlot{riid, std::move(proxy), m_apartment->AddExport(target.Detach())});
        *ppv = m_slots.back().proxy->ProxyInterface();
    }
    AddRef();
    return S_OK;
}

bool IsProxy(IUnknown* unknown) {
    if (!unknown)
        return false;
    CComPtr<IUnknown> identity;
    if (FAILED(unknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || !identity)
        return false;
    return dynamic_cast<CProxyManager*>(identity.p) != nullptr;
}

HRESULT CreateProxyOnApartmentThread(const std::shared_ptr<CApartment>& apartment, IUnknown* object,
                                     REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!object)
        return E_POINTER;
    CComPtr<IUnknown> identity;
    HRESULT hr = object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    if (FAILED(hr))
        return hr;
    CComPtr<CProxyManager> manager = CProxyManager::ForIdentity(apartment, std::move(identity));
    return manager->QueryOnApartmentThread(riid, ppv);
}

HRESULT CInterfaceProxy::ProxyQueryInterface(REFIID riid, void** ppv) {
    return m_manager->QueryInterface(riid, ppv);
}
ULONG CInterfaceProxy::ProxyAddRef() {
    return m_manager->AddRef();
}
ULONG CInterfaceProxy::ProxyRelease() {
    return m_manager->Release();
}
HRESULT CInterfaceProxy::ProxyInvoke(const std::function<HRESULT()>& call) {
    return m_manager->Invoke(call);
}

} // namespace com
