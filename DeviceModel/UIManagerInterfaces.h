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
    // Between the two, what the calling thread queues waits and then goes on at once, in order, so
    // that a control hears one command's answer in one delivery. They nest; a manager that does not
    // batch ignores them.
    virtual void HoldNotifications() {}
    virtual void ReleaseNotifications() noexcept {}
};

// A hold of the calling thread's notifications to one manager (none for null), from Hold until
// Release or the end of the scope. Release before anything that waits: a held notification is not
// seen meanwhile.
class CHeldNotifications {
public:
    explicit CHeldNotifications(IUIManager* manager) : m_manager(manager) {}
    CHeldNotifications(const CHeldNotifications&) = delete;
    CHeldNotifications& operator=(const CHeldNotifications&) = delete;
    ~CHeldNotifications() { Release(); }

    void Hold() {
        if (m_manager && !m_holding) {
            m_manager->HoldNotifications();
            m_holding = true;
        }
    }
    void Release() noexcept {
        if (m_holding) {
            m_holding = false;
            m_manager->ReleaseNotifications();
        }
    }

private:
    IUIManager* m_manager;
    bool m_holding = false;
};
