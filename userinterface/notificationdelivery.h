// How a user control applies the DTM's notifications. One that arrives while the controller handles
// an event (a handler that pumps messages: a modal dialog, a synchronous DTM call) is never applied
// in the middle of it: it is queued and a WM_APP_DEFERRED_UPDATE posted for it; when that message is
// handled after the handler returned the notification is applied, inside another handler it is
// dropped. Queued notifications are owned copies, applied oldest first, one per message.
#pragma once

#include "platform/com/Variant.h"

#include <deque>

class CUIController;

constexpr UINT WM_APP_DEFERRED_UPDATE = 0x901F;

// User-interface thread only.
class CNotificationDelivery {
public:
    explicit CNotificationDelivery(CUIController& controller) : m_controller(controller) {}
    CNotificationDelivery(const CNotificationDelivery&) = delete;
    CNotificationDelivery& operator=(const CNotificationDelivery&) = delete;

    // Without deferral every notification is applied at once.
    void SetDeferUpdates(bool defer) { m_deferUpdates = defer; }

    // The data as text (a BSTR as it is, anything else converted) to the controller, or queued
    // with a message posted to window. E_FAIL, and nothing changed, for data that cannot be turned
    // into text or a DTM information document that is not well-formed. Never throws.
    HRESULT Deliver(LONG id, const VARIANT& data, HWND window) noexcept;
    // For each WM_APP_DEFERRED_UPDATE: the oldest queued notification, unless an event is being
    // handled again, which drops it.
    void OnDeferredUpdate() noexcept;

private:
    struct DeferredNotification {
        LONG id;
        CComVariant data;
    };

    HRESULT Apply(LONG id, const VARIANT& data) noexcept;

    CUIController& m_controller;
    std::deque<DeferredNotification> m_deferred;
    bool m_deferUpdates = false;
};
