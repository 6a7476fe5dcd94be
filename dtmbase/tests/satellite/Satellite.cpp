// A stand-in for the framework's satellite server: its registration makes a channel dictionary
// class creatable under the dictionary's CLSID. With DTM_SATELLITE_FAILS its registration fails.
#include "platform/com/ComModule.h"
#include "platform/fdt/FdtDtm.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class CSatelliteDictionary : public CComObjectBase<CSatelliteDictionary, IChannelCollection> {
public:
    HRESULT get_Count(LONG* count) override {
        *count = static_cast<LONG>(m_items.size());
        return S_OK;
    }
    HRESULT get_Item(VARIANT key, IUnknown** item) override {
        *item = nullptr;
        for (auto& [id, object] : m_items)
            if (key.vt == VT_BSTR && id == com::BstrView(key.bstrVal))
                object.CopyTo(item);
        return *item ? S_OK : E_INVALIDARG;
    }
    HRESULT Add(BSTR id, IUnknown* item) override {
        m_items.emplace_back(std::wstring(com::BstrView(id)), CComPtr<IUnknown>(item));
        return S_OK;
    }
    HRESULT RemoveAll() override {
        m_items.clear();
        return S_OK;
    }

private:
    std::vector<std::pair<std::wstring, CComPtr<IUnknown>>> m_items;
};

} // namespace

DTM_OBJECT_ENTRY({CLSID_ChannelCollection,
                  nullptr,
                  nullptr,
                  L"Satellite dictionary",
                  L"Apartment",
                  {},
                  &com::CreateComInstance<CSatelliteDictionary>});

#ifdef DTM_SATELLITE_FAILS
DTM_COM_EXPORT HRESULT DllGetClassObject(REFCLSID c, REFIID i, LPVOID* p) {
    return ::com::ThisComModule().GetClassObject(c, i, p);
}
DTM_COM_EXPORT HRESULT DllCanUnloadNow() {
    return ::com::ThisComModule().CanUnloadNow();
}
DTM_COM_EXPORT HRESULT DllRegisterServer() {
    return E_ACCESSDENIED;
}
DTM_COM_EXPORT HRESULT DllUnregisterServer() {
    return S_OK;
}
#else
DTM_COM_SERVER_EXPORTS();
#endif
