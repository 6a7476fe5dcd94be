// The built-in channel dictionary class.
#include "platform/com/Activation.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtDtm.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class CChannelCollection : public CComObjectBase<CChannelCollection, IChannelCollection> {
public:
    HRESULT get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_items.size());
        return S_OK;
    }

    HRESULT get_Item(VARIANT key, IUnknown** item) override {
        if (!item)
            return E_POINTER;
        *item = nullptr;
        const CComPtr<IUnknown>* found = nullptr;
        if (key.vt == VT_I4 || key.vt == VT_I2) {
            const LONG position = key.vt == VT_I4 ? key.lVal : key.iVal;
            if (position >= 1 && static_cast<size_t>(position) <= m_items.size())
                found = std::addressof(m_items[static_cast<size_t>(position - 1)].second);
        } else if (key.vt == VT_BSTR) {
            const std::wstring_view id = com::BstrView(key.bstrVal);
            for (const auto& [itemId, object] : m_items)
                if (itemId == id)
                    found = std::addressof(object);
        } else {
            return E_INVALIDARG;
        }
        if (!found)
            return E_INVALIDARG;
        *item = *found;
        (*item)->AddRef();
        return S_OK;
    }

    HRESULT Add(BSTR id, IUnknown* item) override {
        if (!item)
            return E_POINTER;
        const std::wstring_view key = com::BstrView(id);
        for (const auto& entry : m_items)
            if (entry.first == key)
                return E_INVALIDARG;
        m_items.emplace_back(std::wstring(key), CComPtr<IUnknown>(item));
        return S_OK;
    }

    HRESULT RemoveAll() override {
        // Released outside the list: a channel's destructor may reach back into the dictionary.
        std::vector<std::pair<std::wstring, CComPtr<IUnknown>>> released;
        released.swap(m_items);
        return S_OK;
    }

private:
    std::vector<std::pair<std::wstring, CComPtr<IUnknown>>> m_items;
};

struct Registration {
    Registration() {
        com::RegisterBuiltinClass(CLSID_ChannelCollection, nullptr,
                                  com::CreateComInstance<CChannelCollection>);
    }
};
const Registration g_registration;

} // namespace
