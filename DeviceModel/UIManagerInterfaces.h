// What the device model needs of the registry of open user controls.
#pragma once

#include "platform/base/Types.h"

#include <string>

// Implemented by the DTM base's UI manager. Both operations only queue: the manager's worker thread
// delivers each notification later as IUpdateUI::UpdateUI (id, data). Callable from any thread.
class IUIManager {
public:
    virtual ~IUIManager() = default;
    // Queues the notification for every registered control; nothing while shutting down.
    virtual void NotifyAll(LONG notificationId, const std::wstring& data) = 0;
    // Queues it for the control registered under the key (its ProgID); nothing for an unknown key.
    virtual void NotifyControl(const std::wstring& key, LONG notificationId, const std::wstring& data) = 0;
};
