#include "platform/com/GlobalInterfaceTable.h"

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Proxy.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace com {
namespace {

// The table: cookies to registered references. Any thread.
class CGlobalInterfaceTable final : public IGlobalInterfaceTable {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IGlobalInterfaceTable) {
            *ppv = static_cast<IGlobalInterfaceTable*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie) override {
        if (!pdwCookie)
            return E_INVALIDARG;
        *pdwCookie = 0;
        if (!pUnk)
            return E_INVALIDARG;
        CComPtr<IUnknown> itf;
        HRESULT hr = pUnk->QueryInterface(riid, reinterpret_cast<void**>(&itf));
        if (FAILED(hr))
            return hr;
        if (!itf)
            return E_NOINTERFACE;
        CEntry entry;
        // A proxy already reaches its object from anywhere; wrapping it again would tie it to
        // this apartment as well.
        if (!IsProxy(itf))
            entry.apartment = CApartment::Current();
        if (entry.apartment) {
            entry.exportId = entry.apartment->AddExport(itf.Detach());
        } else {
            entry.direct = std::move(itf);
        }
        std::lock_guard guard(m_lock);
        do
            ++m_lastCookie;
        while (m_lastCookie == 0 || m_entries.count(m_lastCookie));
        m_entries.emplace(m_lastCookie, std::move(entry));
        *pdwCookie = m_lastCookie;
        return S_OK;
    }

    HRESULT RevokeInterfaceFromGlobal(DWORD dwCookie) override {
        CEntry entry;
        {
            std::lock_guard guard(m_lock);
            auto it = m_entries.find(dwCookie);
            if (it == m_entries.end())
                return E_INVALIDARG;
            entry = std::move(it->second);
            m_entries.erase(it);
        }
        if (entry.apartment)
            entry.apartment->ReleaseExports({entry.exportId});
        // A direct reference goes with entry, here.
        return S_OK;
    }

    HRESULT GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_INVALIDARG;
        *ppv = nullptr;
        CEntry entry;
        {
            std::lock_guard guard(m_lock);
            auto it = m_entries.find(dwCookie);
            if (it == m_entries.end())
                return E_INVALIDARG;
            entry = it->second;
        }
        if (!entry.apartment)
            return entry.direct->QueryInterface(riid, ppv);
        const std::shared_ptr<CApartment>& apartment = entry.apartment;
        if (apartment->IsCurrentThread()) {
            if (!apartment->IsAlive())
                return RPC_E_DISCONNECTED;
            IUnknown* object = apartment->FindExport(entry.exportId);
            return object ? object->QueryInterface(riid, ppv) : CO_E_OBJNOTCONNECTED;
        }
        if (!HasProxy(riid))
            return REGDB_E_IIDNOTREG;
        return apartment->Invoke([&]() -> HRESULT {
            IUnknown* object = apartment->FindExport(entry.exportId);
            if (!object)
                return CO_E_OBJNOTCONNECTED;
            return CreateProxyOnApartmentThread(apartment, object, riid, ppv);
        });
    }

private:
    struct CEntry {
        std::shared_ptr<CApartment> apartment; // null: handed out directly
        ULONGLONG exportId = 0;
        CComPtr<IUnknown> direct;
    };

    std::mutex m_lock; // guards the members below
    DWORD m_lastCookie = 0;
    std::unordered_map<DWORD, CEntry> m_entries;
};

} // namespace

IGlobalInterfaceTable* GetGlobalInterfaceTable() {
    // Never destroyed: references registered by code still running at exit stay valid.
    static auto* table = new CGlobalInterfaceTable;
    return table;
}

namespace {
[[maybe_unused]] const bool g_classRegistered = [] {
    RegisterBuiltinClass(CLSID_StdGlobalInterfaceTable, nullptr,
                         [](IUnknown* outer, REFIID riid, void** ppv) {
                             if (!ppv)
                                 return E_POINTER;
                             *ppv = nullptr;
                             if (outer)
                                 return CLASS_E_NOAGGREGATION;
                             return GetGlobalInterfaceTable()->QueryInterface(riid, ppv);
                         });
    return true;
}();
} // namespace

} // namespace com
