// The method runtime's test world: a UI manager that threads can wait on, a scripted user that
// answers pages from its own thread, methods whose bodies are lambdas, a manual DELAY timer and a
// fixture with the stores, the environment and the operations object.
#pragma once

#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/MethodStore.h"
#include "DeviceModel/Methods/HARTMethodBase.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/OperationsEntry.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DeviceModelTestDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"
#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr auto kMethodTestTimeout = std::chrono::seconds(20);

// Records notifications from any thread; a test thread can wait for the n-th of an id.
class CWaitableUIManager : public IUIManager {
public:
    void NotifyAll(LONG notificationId, const std::wstring& data) override {
        Add({L"*", notificationId, data});
    }
    void NotifyControl(const std::wstring& key, LONG notificationId, const std::wstring& data) override {
        Add({key, notificationId, data});
    }

    std::vector<Notification> All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notifications;
    }
    std::vector<Notification> Of(LONG id) {
        std::vector<Notification> found;
        for (const Notification& n : All())
            if (n.id == id)
                found.push_back(n);
        return found;
    }
    // The data of the count-th notification of the id (1-based), once it is there; empty after the
    // time-out, which fails the test.
    std::wstring WaitFor(LONG id, size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::wstring data;
        const bool arrived = m_changed.wait_for(lock, kMethodTestTimeout, [&] {
            size_t seen = 0;
            for (const Notification& n : m_notifications)
                if (n.id == id && ++seen == count) {
                    data = n.data;
                    return true;
                }
            return false;
        });
        EXPECT_TRUE(arrived) << "notification " << id << " #" << count << " never came";
        return data;
    }

    // Runs on the notifying thread after each notification; set before the method starts.
    std::function<void(const Notification&)> onNotify;

private:
    void Add(Notification notification) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_notifications.push_back(notification);
        }
        m_changed.notify_all();
        if (onNotify)
            onNotify(notification);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Notification> m_notifications;
};

class CFakeIdentification : public IIdentificationService {
public:
    bool IsExpectedDeviceTypeConnected() override { return connected; }
    bool connected = true;
};

// A HART method whose body is a lambda over the method itself.
class CLambdaMethod : public CHARTMethodBase {
public:
    using Body = std::function<void(CLambdaMethod&)>;

    CLambdaMethod(CHARTMethodEnvironment* environment, LONG id, Body body, bool useWorkingCopy = false)
        : CHARTMethodBase(environment, id, L"method" + std::to_wstring(id), L"LABEL_" + std::to_wstring(id),
                          std::wstring(), useWorkingCopy),
          m_body(std::move(body)) {}

    std::wstring ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) override {
        ++runs;
        if (m_body)
            m_body(*this);
        result = L"done";
        return result;
    }

    CHARTBuiltInLibrary& Library() { return *GetLibrary(); }

    int runs = 0;

private:
    Body m_body;
};

// Ticks only when the test says so, on the test's thread.
class CManualDelayTimer : public IDelayTimer {
public:
    struct Control {
        std::mutex mutex;
        std::condition_variable changed;
        std::function<void()> tick;
        int starts = 0;
        int stops = 0;
    };
    explicit CManualDelayTimer(std::shared_ptr<Control> control) : m_control(std::move(control)) {}
    bool Start(std::function<void()> tick) override {
        {
            std::lock_guard<std::mutex> lock(m_control->mutex);
            m_control->tick = std::move(tick);
            ++m_control->starts;
        }
        m_control->changed.notify_all();
        return true;
    }
    void Stop() override {
        std::lock_guard<std::mutex> lock(m_control->mutex);
        m_control->tick = nullptr;
        ++m_control->stops;
    }

private:
    std::shared_ptr<Control> m_control;
};

// An attribute of the first node the query selects in a page text; empty when there is none.
inline std::wstring PageAttribute(const std::wstring& page, const std::wstring& query,
                                  const std::wstring& name) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(page, false, GetNullNamespaceManager());
    return CXMLUtilities::GetAttributeValue(document, query, name, false);
}
// How many nodes the query selects in a page text.
inline long PageCount(const std::wstring& page, const std::wstring& query) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(page, false, GetNullNamespaceManager());
    CComPtr<IXMLDOMNodeList> nodes;
    CComBSTR text(query);
    long length = 0;
    if (SUCCEEDED(document->selectNodes(text, &nodes)) && nodes)
        nodes->get_length(&length);
    return length;
}

// Stores 1 (offline) and 2 (online) in a registry, the environment over them and the operations
// object with its method store. Methods run on a worker thread; the test thread plays the user.
class MethodFixture : public ::testing::Test {
protected:
    static constexpr const wchar_t* Caller = L"Sorrelin.KorvanePyrel1Ctrl";

    MethodFixture() {
        for (const auto& [key, text] : std::vector<std::pair<std::wstring, std::wstring>>{
                 {L"METHOD_LABEL_OK", L"OK"},
                 {L"METHOD_LABEL_CANCEL", L"Cancel"},
                 {L"METHOD_START_NO_HELP_AVAILABLE", L"No help"},
                 {L"METHOD_START_SCREEN_NOTE", L"Press OK"},
                 {L"LABEL_1", L"  Zero trim \t"},
                 {L"PARAMETER_ID_NOT_FOUND", L"Parameter %d not found"},
                 {L"UNKNOWN_VIRTUAL_MEMORY", L"Unknown data set"}})
            texts.AddText(key, text);
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        registry.AddStore(&online, CParameters::ONLINE_STORE);
        registry.SelectStore(CParameters::ONLINE_STORE);
        base.m_pUIManager = &ui;
        environment.m_pOperations = &operations;
    }
    ~MethodFixture() override { JoinWorker(); }

    // Registers a lambda method under the id.
    CLambdaMethod* AddMethod(LONG id, CLambdaMethod::Body body, bool useWorkingCopy = false) {
        auto method = std::make_unique<CLambdaMethod>(&environment, id, std::move(body), useWorkingCopy);
        CLambdaMethod* raw = method.get();
        raw->SetShowStartScreen(false);
        raw->Library().SetDelayTimerFactory(
            [control = timer] { return std::make_unique<CManualDelayTimer>(control); });
        operations.GetMethodStore()->AddMethod(id, std::move(method));
        return raw;
    }

    // Starts the method through the operations object on the worker thread.
    void Start(LONG id, const std::wstring& caller = Caller) {
        JoinWorker();
        m_worker = std::thread([this, id, caller] {
            operations.ExecuteMethod(id, caller);
            std::lock_guard<std::mutex> lock(m_doneMutex);
            m_done = true;
            m_doneChanged.notify_all();
        });
    }
    // True when the run ended within the time-out.
    bool WaitForEnd() {
        std::unique_lock<std::mutex> lock(m_doneMutex);
        const bool ended = m_doneChanged.wait_for(lock, kMethodTestTimeout, [this] { return m_done; });
        lock.unlock();
        if (ended)
            JoinWorker();
        return ended;
    }
    void JoinWorker() {
        if (m_worker.joinable())
            m_worker.join();
        m_done = false;
    }

    // The user: waits for the n-th page and answers it.
    std::wstring AnswerPage(size_t page, const std::wstring& response) {
        std::wstring shown = ui.WaitFor(CBuiltInLibraryBase::NOTIFY_METHOD_PAGE, page);
        operations.SetMethodResponse(response);
        return shown;
    }
    static std::wstring Clicked(const std::wstring& button, const std::wstring& value = std::wstring()) {
        std::wstring xml = L"<Response clicked='" + button + L"'>";
        if (!value.empty())
            xml += L"<Value tag='x' value='" + value + L"'/>";
        return xml + L"</Response>";
    }

    // Runs the manual timer's tick on the test thread once DELAY has started it. The tick runs under
    // the timer's mutex, so it never runs after Stop, as with the real timer.
    void Tick() {
        std::unique_lock<std::mutex> lock(timer->mutex);
        ASSERT_TRUE(timer->changed.wait_for(lock, kMethodTestTimeout, [this] { return bool(timer->tick); }));
        timer->tick();
    }
    // Waits until DELAY has started its timer the given number of times.
    void WaitForDelayStarts(int starts) {
        std::unique_lock<std::mutex> lock(timer->mutex);
        ASSERT_TRUE(timer->changed.wait_for(lock, kMethodTestTimeout,
                                            [this, starts] { return timer->starts >= starts; }));
    }

    std::vector<LogEntry> Logged(const std::wstring& message) { return log.Entries(message); }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CWaitableUIManager ui;
    CBaseLibraryInterfaces base;
    CParameters registry;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CFakeIdentification identification;
    CHARTMethodEnvironment environment{&base, &registry, nullptr, &services, &identification};
    COperations operations{&environment};
    std::shared_ptr<CManualDelayTimer::Control> timer = std::make_shared<CManualDelayTimer::Control>();

private:
    std::thread m_worker;
    std::mutex m_doneMutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
};
