#include "userinterface/notificationdelivery.h"

#include "userinterface/uicontroller.h"

#include "platform/com/Bstr.h"

HRESULT CNotificationDelivery::Deliver(LONG id, const VARIANT& data, HWND window) noexcept {
    if (!m_deferUpdates || !m_controller.IsBusy())
        return Apply(id, data);
    try {
        m_deferred.push_back({id, CComVariant(data)});
    } catch (...) {
        return E_FAIL;
    }
    ::PostMessageW(window, WM_APP_DEFERRED_UPDATE, 0, 0);
    return S_OK;
}

void CNotificationDelivery::OnDeferredUpdate() noexcept {
    if (m_deferred.empty())
        return;
    DeferredNotification oldest = std::move(m_deferred.front());
    m_deferred.pop_front();
    if (!m_controller.IsBusy())
        Apply(oldest.id, oldest.data);
}

HRESULT CNotificationDelivery::Apply(LONG id, const VARIANT& data) noexcept {
    try {
        m_controller.OnUpdateUI(id, data.vt == VT_BSTR ? com::BstrText(data.bstrVal) : VariantToText(data));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}
