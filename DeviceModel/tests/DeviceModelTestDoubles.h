// Test doubles for the neighbours of the parameter model: UI manager, updaters, method executor.
#pragma once

#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "DeviceModel/UpdaterBase.h"
#include "common/BaseException.h"

#include <string>
#include <utility>
#include <vector>

struct Notification {
    std::wstring key;
    LONG id;
    std::wstring data;
    bool operator==(const Notification&) const = default;
};

class CRecordingUIManager : public IUIManager {
public:
    void NotifyAll(LONG notificationId, const std::wstring& data) override {
        notifications.push_back({L"*", notificationId, data});
    }
    void NotifyControl(const std::wstring& key, LONG notificationId, const std::wstring& data) override {
        notifications.push_back({key, notificationId, data});
    }
    void HoldNotifications() override {
        if (depth++ == 0)
            holds.emplace_back(notifications.size(), notifications.size());
    }
    void ReleaseNotifications() noexcept override {
        if (--depth == 0)
            holds.back().second = notifications.size();
    }
    // The (event, data) pairs in order, whatever the key.
    std::vector<std::pair<LONG, std::wstring>> Events() const {
        std::vector<std::pair<LONG, std::wstring>> events;
        for (const auto& n : notifications)
            events.emplace_back(n.id, n.data);
        return events;
    }

    std::vector<Notification> notifications;
    // Each outermost hold as [first, end) of the notifications it held.
    std::vector<std::pair<size_t, size_t>> holds;
    int depth = 0;
};

// Counts its calls and remembers the extra context it last ran with.
class CCountingUpdater : public CUpdaterBase {
public:
    explicit CCountingUpdater(CVirtualMemory* store, int* reads = nullptr, int* writes = nullptr)
        : CUpdaterBase(store, nullptr, nullptr), m_reads(reads), m_writes(writes) {}
    void OnValueRead() override {
        if (m_reads)
            ++*m_reads;
        lastExtraContext = GetExtraContext();
    }
    void OnValueWritten() override {
        if (m_writes)
            ++*m_writes;
    }
    void* lastExtraContext = nullptr;

private:
    int* m_reads;
    int* m_writes;
};

class CFakeOperations : public IOperations {
public:
    bool ExecuteMethod(LONG methodId, const std::wstring& argument) override {
        calls.emplace_back(methodId, argument);
        if (throwBaseException)
            throw CBaseException(L"CMethod::Run (Method.cpp:1)", L"method failed", L"details");
        return answer;
    }
    bool ExecuteMethodByName(const std::wstring&, const std::wstring&) override { return true; }
    bool CancelMethod() override { return false; }
    bool CanCancelMethod() override { return true; }
    bool SetMethodResponse(const std::wstring&) override { return false; }
    IMethod* GetMethod(LONG) override { return nullptr; }
    IMethod* GetMethodByName(const std::wstring&) override { return nullptr; }
    bool IsMethodRunning() override { return false; }

    std::vector<std::pair<LONG, std::wstring>> calls;
    bool answer = true;
    bool throwBaseException = false;
};
