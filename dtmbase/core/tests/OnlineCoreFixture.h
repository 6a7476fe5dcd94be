// The concrete core on a frame thread of its own, brought to Configured with its real device type and
// model over the shipped files beside the tests, against the frame's parent channel and the
// simulated transmitter behind it, with a recording logger.
#pragma once

#include "DeviceModel/HARTDeviceModel.h"
#include "common/LanguageSupportImpl.h"
#include "common/Paths.h"
#include "common/XMLLoader.h"
#include "common/tests/TempFolder.h"
#include "common/tests/TestServices.h"
#include "dtmbase/core/DTMCoreImpl.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "frame/channel/ParentChannel.h"
#include "frame/transmitter/SimulatedTransmitter.h"
#include "platform/base/Text.h"
#include "platform/com/Bstr.h"
#include "platform/fdt/tests/FrameContainerDouble.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace onlinecore {

inline constexpr wchar_t kOnlineProgId[] = L"Sorrelin.KorvanePyrel1Ctrl";
inline constexpr wchar_t kOfflineProgId[] = L"Calderis.KorvanePyrel1Ctrl";

// A kind of the tests' own: runs the core's test step on the worker.
inline constexpr LONG kTestStep = 100;

// Records the progress reports with the time they reached the frame.
class CTimedContainer : public CFrameContainerDouble {
public:
    struct Tick {
        SHORT percent;
        std::wstring title;
        bool show;
        std::chrono::steady_clock::time_point at;
    };
    HRESULT OnProgress(BSTR tag, BSTR title, SHORT percent, VARIANT_BOOL show) override {
        {
            std::lock_guard guard(m_ticksLock);
            m_ticks.push_back(
                {percent, com::BstrText(title), show == VARIANT_TRUE, std::chrono::steady_clock::now()});
        }
        return CFrameContainerDouble::OnProgress(tag, title, percent, show);
    }
    std::vector<Tick> Ticks() {
        std::lock_guard guard(m_ticksLock);
        return m_ticks;
    }
    void ClearTicks() {
        std::lock_guard guard(m_ticksLock);
        m_ticks.clear();
    }

private:
    std::mutex m_ticksLock;
    std::vector<Tick> m_ticks;
};

class CTimedFrameThread : public CApartmentThread {
public:
    CTimedFrameThread() {
        Run([this] { m_container = MakeComObject<CTimedContainer>(); });
    }
    ~CTimedFrameThread() override {
        Run([this] { m_container.Release(); });
    }
    CTimedContainer& Double() { return *m_container; }
    IFdtContainer* Container() { return m_container; }

private:
    CComPtr<CTimedContainer> m_container;
};

// The core with what the tests need to reach: the kinds it ran in order, a step of their own on
// the worker, the device model's start-up and the core's fields.
class CTestCore : public CDTMCoreImpl {
public:
    void ExecuteCommand(CommandRequest* request) override {
        {
            std::lock_guard guard(m_lock);
            m_ran.push_back(request->kind);
            m_threads.push_back(GetCurrentThreadId());
        }
        if (request->kind == kTestStep) {
            std::function<void()> step;
            {
                std::lock_guard guard(m_lock);
                step = std::move(m_steps[request->invokeId]);
                m_steps.erase(request->invokeId);
            }
            if (step)
                step();
            return;
        }
        CDTMCoreImpl::ExecuteCommand(request);
    }

    // Queues a test step; a refused one is forgotten.
    bool QueueStep(std::function<void()> step, bool front = false) {
        std::wstring id;
        {
            std::lock_guard guard(m_lock);
            id = L"step-" + std::to_wstring(++m_stepCount);
            m_steps[id] = std::move(step);
        }
        if (Worker().Queue(std::make_unique<CommandRequest>(kTestStep, id), front))
            return true;
        std::lock_guard guard(m_lock);
        m_steps.erase(id);
        return false;
    }
    bool Queue(std::unique_ptr<CommandRequest> request, bool front = false) {
        return Worker().Queue(std::move(request), front);
    }
    void StartWorker() { Worker().Start(); }
    unsigned Queued() { return Worker().Count(); }
    bool WorkerRuns() { return Worker().IsRunning(); }

    // A model that never started: it has no services.
    void UseUnstartedModel() {
        m_pDeviceModel = std::make_unique<CHARTDeviceModel>(&m_descriptionServices, &m_generatedLayer);
    }
    // Takes the model away (true) and gives it back (false).
    void HideModel(bool hide) {
        if (hide && m_pDeviceModel) {
            m_hidden = m_pDeviceModel.release();
        } else if (!hide && m_hidden) {
            m_pDeviceModel.reset(m_hidden);
            m_hidden = nullptr;
        }
    }
    IDeviceModel* Model() { return m_pDeviceModel ? m_pDeviceModel.get() : m_hidden; }
    CHartAccessSynchron& Hart() { return Communication().HartAccess(); }
    CCommunicationProvider& Provider() { return Communication().Provider(); }
    CSlaveAddressInfo& SlaveAddress() { return m_slaveAddress; }
    LONG IdentityState() { return Identity().State(); }
    // A state of 1 counts for the connection as it is now.
    void SetIdentityState(LONG state) { Identity().SetState(state); }

    std::vector<LONG> Ran() {
        std::lock_guard guard(m_lock);
        return m_ran;
    }
    std::vector<DWORD> Threads() {
        std::lock_guard guard(m_lock);
        return m_threads;
    }

private:
    std::mutex m_lock;
    std::vector<LONG> m_ran;
    std::vector<DWORD> m_threads;
    std::map<std::wstring, std::function<void()>> m_steps;
    int m_stepCount = 0;
    IDeviceModel* m_hidden = nullptr;
};

class OnlineCoreFixture : public ::testing::Test {
protected:
    static constexpr DWORD kShortMs = 1500;

    void SetUp() override {
        setenv("DTM_APPDATA_DIR", m_appData.Path().c_str(), 1);
        m_language.SetLanguageFromFile(JoinPath(GetModuleDirectory(nullptr), L".\\NLS\\Language.xml"),
                                       L"1033", false);
        m_previousLanguage = services_for_test::OverrideLanguageSupport(&m_language);
        GetXMLLoader().ClearSchemaCache();
        GetXMLLoader().AddSchemasFromFolder(
            text::FromUtf8(frameschemas::SchemaFolder(frameschemas::Flavour::Fdt12)), false);
        ASSERT_TRUE(m_server.Start());
        channel::ParentSettings settings;
        settings.flavour = frameschemas::Flavour::Fdt12;
        settings.hartIp.server = "127.0.0.1:" + std::to_string(m_server.Port());
        settings.hartIp.answerTimeout = std::chrono::milliseconds(kShortMs / 3);
        m_host = std::make_unique<channel::CParentChannelHost>(settings);

        bool initialized = false;
        frame.Run([&] {
            core = std::make_unique<CTestCore>();
            initialized = core->Initialize(nullptr, nullptr);
            core->Hart().SetTimeouts(kShortMs, kShortMs, kShortMs);
            control = MakeComObject<CControlDouble>();
            other = MakeComObject<CControlDouble>();
        });
        ASSERT_TRUE(initialized);
        frame.Run([&] { EXPECT_EQ(S_OK, core->_InitNew()); });
        ASSERT_TRUE(Call([this](VARIANT_BOOL* r) {
            frame.Container()->AddRef();
            return core->_Environment(CComBSTR(L"SYS"), frame.Container(), r);
        }));
        ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_InitNew(CComBSTR(kDeviceType), r); }));
        ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_Config(CComBSTR(kUser), r); }));
        ASSERT_EQ(DTM_STATE_CONFIGURED, State());
    }

    void TearDown() override {
        if (HasFailure())
            for (const LogEntry& e : log.Entries())
                if (e.level <= 2)
                    ADD_FAILURE() << "log " << e.level << " " << text::ToUtf8(e.category) << " | "
                                  << text::ToUtf8(e.location) << " | " << text::ToUtf8(e.message) << " | "
                                  << text::ToUtf8(e.details);
        frame.Run([&] {
            if (core->HasBaseServices()) {
                core->Callback_PrepareToRelease();
                core->Provider().Terminate();
                core->Terminate();
            }
            core.reset();
            control.Release();
            other.Release();
        });
        m_host.reset();
        m_server.Stop();
        GetXMLLoader().ClearSchemaCache();
        services_for_test::OverrideLanguageSupport(m_previousLanguage);
        unsetenv("DTM_APPDATA_DIR");
    }

    // One VARIANT_BOOL entry point on the frame thread; the HRESULT must be S_OK.
    bool Call(const std::function<HRESULT(VARIANT_BOOL*)>& entry) {
        VARIANT_BOOL result = VARIANT_TRUE;
        HRESULT hr = E_UNEXPECTED;
        EXPECT_TRUE(frame.Run([&] { hr = entry(&result); }));
        EXPECT_EQ(S_OK, hr);
        return result == VARIANT_TRUE;
    }
    bool SetCommunication() {
        return Call([this](VARIANT_BOOL* r) {
            return core->_SetCommunication(m_host->GetCommunication().Detach(), r);
        });
    }
    bool PrepareToReleaseCommunication() {
        return Call([this](VARIANT_BOOL* r) { return core->_PrepareToReleaseCommunication(r); });
    }
    LONG State() {
        LONG state = -1;
        frame.Run([&] { state = core->GetState(); });
        return state;
    }
    // Both controls registered, the online one under its ProgID.
    void RegisterControls() {
        frame.Run([&] {
            core->GetUIManager().RegisterControl(kOnlineProgId, L"inv-online",
                                                 static_cast<IDtmActiveXControl*>(control.p));
            core->GetUIManager().RegisterControl(kOfflineProgId, L"inv-offline",
                                                 static_cast<IDtmActiveXControl*>(other.p));
        });
    }
    // Runs the step on the worker and waits for it.
    bool OnWorker(std::function<void()> step) {
        auto done = std::make_shared<CTestEvent>();
        if (!core->QueueStep([step = std::move(step), done] {
                step();
                done->Set();
            }))
            return false;
        return done->Wait();
    }
    // What the control has been told since the last look: a marker sent after everything else
    // arrives last.
    std::vector<std::wstring> Heard(CControlDouble& to, const wchar_t* key) {
        frame.Run([&] { core->GetUIManager().NotifyControl(key, kMarker, L""); });
        size_t& seen = m_seen[&to];
        const DWORD start = GetTickCount();
        for (;;) {
            const std::vector<std::wstring> texts = to.Texts();
            const auto marker = std::find(texts.begin() + std::min(seen, texts.size()), texts.end(), L"999:");
            if (marker != texts.end()) {
                std::vector<std::wstring> heard(texts.begin() + seen, marker);
                seen = static_cast<size_t>(marker - texts.begin()) + 1;
                return heard;
            }
            if (GetTickCount() - start > kTestTimeoutMs)
                return {L"<no marker>"};
            Sleep(5);
        }
    }
    static constexpr LONG kMarker = 999;

    // Waits until the frame has heard of the method at least count times more than before.
    bool WaitForFrame(const std::wstring& method, size_t count = 1) {
        const DWORD start = GetTickCount();
        while (FrameCalls(method) < count) {
            if (GetTickCount() - start > kTestTimeoutMs)
                return false;
            frame.Run([] {});
            Sleep(5);
        }
        return true;
    }
    std::vector<CFrameContainerDouble::Call> Frame(const std::wstring& method) {
        std::vector<CFrameContainerDouble::Call> found;
        for (auto& call : frame.Double().Calls())
            if (call.method == method)
                found.push_back(call);
        return found;
    }
    size_t FrameCalls(const std::wstring& method) { return Frame(method).size(); }
    // The parent's records of one request or answer method.
    size_t ChannelRecords(const std::wstring& method) {
        const auto records = m_host->Records();
        return std::count_if(records.begin(), records.end(),
                             [&](const channel::Record& r) { return !r.answer && r.method == method; });
    }
    size_t Errors() {
        const auto entries = log.Entries();
        return std::count_if(entries.begin(), entries.end(), [](const LogEntry& e) { return e.level == 1; });
    }
    size_t Logged(int level, const std::wstring& message) {
        size_t n = 0;
        for (const LogEntry& e : log.Entries(message))
            n += e.level == level;
        return n;
    }

    CRecordingLogger log;
    transmitter::CSimulatedTransmitter device;
    CTimedFrameThread frame;
    std::unique_ptr<CTestCore> core;
    CComPtr<CControlDouble> control; // the online control
    CComPtr<CControlDouble> other;   // the offline control
    std::unique_ptr<channel::CParentChannelHost> m_host;

    static constexpr const wchar_t* kDeviceType =
        L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' "
        L"deviceTypeId='13'>"
        L"<fdt:VersionInformation name='KorvanePyrel1' vendor='Orbelle' version='1' date='2026-12-26'/>"
        L"</fdt:DtmDeviceType>";
    static constexpr const wchar_t* kUser =
        L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation "
        L"userLevel='maintenance'/></FDT>";

private:
    CTempFolder m_appData;
    std::map<CControlDouble*, size_t> m_seen;
    CLanguageSupportImpl m_language;
    CLanguageSupport* m_previousLanguage = nullptr;
    hartip::CHartIpServer m_server{device, {"127.0.0.1", 0}};
};

} // namespace onlinecore
