// The concrete core on the frame thread with its full device model, and the user controls that
// call it: what the edit-session and documentation tests share.
#pragma once

#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/Parameters.h"
#include "common/tests/TestServices.h"
#include "dtmbase/core/tests/CoreFixture.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "platform/fdt/tests/FrameContainerDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

inline const wchar_t kOfflineControl[] = L"Calderis.KorvanePyrel1Ctrl";
inline const wchar_t kOnlineControl[] = L"Sorrelin.KorvanePyrel1Ctrl";
inline const wchar_t kObserveControl[] = L"Wendrake.UICtrl";
// The pre-edit texts that make the test core's worker hold.
inline const wchar_t kHold[] = L"hold";
inline const wchar_t kSecondHold[] = L"second hold";

// The requests waiting in a queue, front first, without taking any.
class CQueueReader : public Threading::CPredicateBase<CommandRequest> {
public:
    bool operator()(CommandRequest* request) override {
        seen.push_back(*request);
        return false;
    }
    std::vector<CommandRequest> seen;
};

// The core with its queue in reach; a hold request makes its worker wait for the gate.
class CUserControlCore : public corefixture::CTestCore {
public:
    // The worker's queue itself, past its refusals.
    CCommandWorker::RequestQueue& m_commandQueue = Worker().Requests();

    void RunPreEditActions(LONG mode, const std::wstring& listOfControls) override {
        if (listOfControls == kHold) {
            held.Set();
            gate.Wait();
        } else if (listOfControls == kSecondHold) {
            secondHeld.Set();
            secondGate.Wait();
        } else {
            CDTMCoreImpl::RunPreEditActions(mode, listOfControls);
        }
    }

    CTestEvent held;
    CTestEvent gate;
    CTestEvent secondHeld;
    CTestEvent secondGate;
};

// The core configured with its device type on the frame thread, with the shipped texts, and the
// three user controls registered under their ProgIDs.
class CoreFixture : public corefixture::CoreTest {
protected:
    void SetUp() override {
        corefixture::CoreTest::SetUp();
        // The texts the build puts beside the test binary, in place of the fixture's own.
        std::filesystem::copy_file(
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "NLS" / "Language.xml",
            folder.File("NLS/Language.xml"), std::filesystem::copy_options::overwrite_existing);
        bool initialized = false;
        frame.Run([&] {
            user = new CUserControlCore;
            core.reset(user);
            initialized = core->Initialize(nullptr, nullptr);
        });
        ASSERT_TRUE(initialized);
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
        user->gate.Set();
        user->secondGate.Set();
        frame.Run([this] {
            user->m_commandQueue.Stop(true);
            controls.clear();
        });
        corefixture::CoreTest::TearDown();
        GetXMLLoader().ClearSchemaCache();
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
    // Holds the worker inside a request until Release; the state has communication meanwhile.
    void Hold() {
        Force(DTM_STATE_COMMUNICATION_SET);
        core->SetIdentityState(2);
        frame.Run([this] {
            user->Worker().Start();
            auto hold = std::make_unique<CommandRequest>(COMMAND_EDIT_ACTION, 2, 12, kHold, L"");
            ASSERT_TRUE(user->m_commandQueue.PushFront(hold));
        });
        ASSERT_TRUE(user->held.Wait());
    }
    void Release() { user->gate.Set(); }
    // Returns once the worker ran everything queued before (and runs again).
    void Drain() {
        frame.Run([this] {
            user->m_commandQueue.Stop(true);
            user->Worker().Start();
        });
    }
    std::vector<CommandRequest> Queued() {
        CQueueReader reader;
        user->m_commandQueue.RemoveIf(reader);
        return reader.seen;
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

    CUserControlCore* user = nullptr;
    std::vector<CComPtr<CControlDouble>> controls;
};

} // namespace coretest
