// The concrete core on the frame thread with its full device model, and the user controls that
// call it: what the edit-session and documentation tests share.
#pragma once

#include "DTMSpecific/tests/FullLayer.h"
#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/Parameters.h"
#include "common/tests/TestServices.h"
#include "dtmbase/DTMCoreImpl.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "frame/schemas/SchemaFolder.h"
#include "platform/fdt/tests/FrameContainerDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

inline const wchar_t kDeviceType[] =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' deviceTypeId='13'>"
    L"<fdt:VersionInformation name='KorvanePyrel1' vendor='Orbelle' version='1' date='2026-12-26'/>"
    L"</fdt:DtmDeviceType>";
inline const wchar_t kUser[] = L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'>"
                               L"<UserInformation userLevel='maintenance'/></FDT>";
inline const wchar_t kOfflineControl[] = L"Calderis.KorvanePyrel1Ctrl";
inline const wchar_t kOnlineControl[] = L"Sorrelin.KorvanePyrel1Ctrl";
inline const wchar_t kObserveControl[] = L"Wendrake.UICtrl";
// The pre-edit text that makes the test core's worker hold.
inline const wchar_t kHold[] = L"hold";

// The requests waiting in a queue, front first, without taking any.
class CQueueReader : public Threading::CPredicateBase<CommandRequest> {
public:
    bool operator()(CommandRequest* request) override {
        seen.push_back(*request);
        return false;
    }
    std::vector<CommandRequest> seen;
};

class CTestCore : public CDTMCoreImpl {
public:
    using CDTMCoreImpl::m_commandQueue;
    using CDTMCoreImpl::m_identityState;
    using CDTMCoreImpl::m_pDeviceModel;
    using CDTMCoreImpl::m_queueLimit;
    using CDTMCoreImpl::m_shuttingDown;

    std::wstring Callback_GetTag() override { return L"PT-101"; }
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return true; }
    void Callback_SetDeviceType(CDeviceType& deviceType) override {
        static_cast<CHARTDeviceModel*>(m_pDeviceModel)
            ->InitializeFromBaseLibrary(GetDTMBase(), &m_hartAccess, 1, &deviceType, kOfflineControl,
                                        kOnlineControl);
    }

    // On the worker: a hold request waits for the gate.
    void RunPreEditActions(LONG mode, const std::wstring& listOfControls) override {
        if (listOfControls == kHold) {
            held.Set();
            gate.Wait();
        } else {
            CDTMCoreImpl::RunPreEditActions(mode, listOfControls);
        }
    }

    CTestEvent held;
    CTestEvent gate;
};

// The core configured with its device type on the frame thread, the three user controls
// registered under their ProgIDs.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        frame.Run([this] {
            core = std::make_unique<CTestCore>();
            initialized = core->Initialize(nullptr, nullptr);
        });
        ASSERT_TRUE(initialized);
        CFrameContainerDouble::Answer schemas;
        schemas.text = text::FromUtf8(frameschemas::SchemaFolder(frameschemas::Flavour::Fdt121));
        frame.Double().Script(L"GetXMLSchemaPath", schemas);
        Configure();
        frame.Run([this] {
            for (const wchar_t* key : {kOfflineControl, kOnlineControl, kObserveControl}) {
                controls.push_back(MakeComObject<CControlDouble>());
                core->GetUIManager().RegisterControl(key, key,
                                                     static_cast<IDtmActiveXControl*>(controls.back().p));
            }
        });
    }
    void TearDown() override {
        core->gate.Set();
        frame.Run([this] {
            core->m_commandQueue.Stop(true);
            core->Terminate();
            core.reset();
            controls.clear();
        });
        GetXMLLoader().ClearSchemaCache();
    }

    void Configure() {
        HRESULT hr = E_FAIL;
        frame.Run([&] { hr = core->_InitNew(); });
        ASSERT_EQ(S_OK, hr);
        ASSERT_TRUE(Call([this](VARIANT_BOOL* r) {
            frame.Container()->AddRef();
            return core->_Environment(CComBSTR(L"SYS"), frame.Container(), r);
        }));
        ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_InitNew(CComBSTR(kDeviceType), r); }));
        ASSERT_TRUE(Call([this](VARIANT_BOOL* r) { return core->_Config(CComBSTR(kUser), r); }));
        ASSERT_EQ(DTM_STATE_CONFIGURED, State());
    }

    // A VARIANT_BOOL method on the frame thread; the HRESULT must be S_OK.
    bool Call(const std::function<HRESULT(VARIANT_BOOL*)>& entry) {
        VARIANT_BOOL result = VARIANT_FALSE;
        HRESULT hr = E_UNEXPECTED;
        frame.Run([&] { hr = entry(&result); });
        EXPECT_EQ(S_OK, hr);
        return result == VARIANT_TRUE;
    }
    HRESULT Manage(LONG mode, LONG action, const std::wstring& data, VARIANT_BOOL* answer) {
        HRESULT hr = E_UNEXPECTED;
        frame.Run([&] { hr = core->_ManageEditSession(mode, action, CComBSTR(data.c_str()), answer); });
        return hr;
    }
    bool Manage(LONG mode, LONG action, const std::wstring& data = L"") {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(S_OK, Manage(mode, action, data, &answer)) << mode << "," << action << " " << data.size();
        return answer == VARIANT_TRUE;
    }
    void PreEdit(LONG mode, const std::wstring& control, LONG id, bool front = false) {
        VARIANT_BOOL unused = VARIANT_FALSE;
        frame.Run([&] {
            EXPECT_EQ(S_OK, core->_ExecutePreEditAction(mode, CComBSTR(control.c_str()), id,
                                                        front ? VARIANT_TRUE : VARIANT_FALSE, &unused));
        });
    }
    void PostEdit(LONG mode, const std::wstring& control, LONG id) {
        VARIANT_BOOL unused = VARIANT_FALSE;
        frame.Run([&] {
            EXPECT_EQ(S_OK, core->_ExecutePostEditAction(mode, CComBSTR(control.c_str()), id, VARIANT_FALSE,
                                                         &unused));
        });
    }
    LONG State() {
        LONG state = -1;
        frame.Run([&] { state = core->GetState(); });
        return state;
    }
    void Force(LONG state) {
        frame.Run([&] { core->SetState(state, true, L""); });
    }

    // Holds the worker inside a request until Release; the state has communication meanwhile.
    void Hold() {
        Force(DTM_STATE_COMMUNICATION_SET);
        core->m_identityState = 2;
        frame.Run([this] {
            core->m_commandQueue.Start(core.get(), &CDTMCoreImpl::ExecuteCommand);
            ASSERT_TRUE(
                core->m_commandQueue.PushFront(new CommandRequest(COMMAND_EDIT_ACTION, 2, 12, kHold, L"")));
        });
        ASSERT_TRUE(core->held.Wait());
    }
    void Release() { core->gate.Set(); }
    // Returns once the worker ran everything queued before (and runs again).
    void Drain() {
        frame.Run([this] {
            core->m_commandQueue.Stop(true);
            core->m_commandQueue.Start(core.get(), &CDTMCoreImpl::ExecuteCommand);
        });
    }
    std::vector<CommandRequest> Queued() {
        CQueueReader reader;
        core->m_commandQueue.RemoveIf(reader);
        return reader.seen;
    }
    size_t FrameCalls(const std::wstring& method) {
        const auto calls = frame.Double().Calls();
        return std::count_if(calls.begin(), calls.end(),
                             [&](const auto& call) { return call.method == method; });
    }
    std::vector<LogEntry> Errors() {
        std::vector<LogEntry> errors;
        for (const LogEntry& entry : logger.Entries())
            if (entry.level == LOG_LEVEL_ERROR)
                errors.push_back(entry);
        return errors;
    }
    // Waits until the control heard the notification count times.
    bool WaitHeard(CControlDouble& control, LONG id, size_t count = 1) {
        for (;;) {
            const auto all = control.All();
            const auto heard =
                std::count_if(all.begin(), all.end(), [&](const ::Heard& h) { return h.id == id; });
            if (static_cast<size_t>(heard) >= count)
                return true;
            control.arrived.Reset();
            control.waitFor = all.size() + 1;
            if (control.All().size() > all.size())
                continue;
            if (!control.arrived.Wait())
                return false;
        }
    }
    CParameters& Parameters() { return *core->m_pDeviceModel->GetParameters(); }
    CCommunicationOptimizer& Optimizer() {
        return *static_cast<CCommunicationOptimizer*>(
            core->m_pDeviceModel->GetCommunicationService()->GetCommunicationOptimizer());
    }

    CShippedLanguage texts;
    CRecordingLogger logger;
    CFrameContainerThread frame;
    std::unique_ptr<CTestCore> core;
    std::vector<CComPtr<CControlDouble>> controls;
    bool initialized = false;
};

} // namespace coretest
