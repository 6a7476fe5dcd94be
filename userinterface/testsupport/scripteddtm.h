// A DTM object for the tests of user controls: one COM object with IDtm, the framework's two
// interfaces and the private interfaces a control reaches through its IDtm pointer. It answers from
// what the test configured, records every call with its arguments and pushes notifications to the
// registered controls, on the calling thread or from a worker thread through the interface table as
// the DTM's notification thread does.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/fdt/MethodInteraction.h"
#include "platform/fdt/UserControlInterfaces.h"
#include "platform/win32/Sync.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace uitest {

// The interfaces a test can leave out (QueryInterface answers E_NOINTERFACE) or fail (every
// operation answers E_FAIL after it was recorded).
enum class DtmInterface {
    Dtm,
    FrameworkServices,
    FrameworkExtension,
    BaseServices,
    ParameterAccess,
    UserInteraction,
    MethodInteraction,
    WendrakeAccess,
};

// One call as the DTM received it: texts as given (a null BSTR as ""), numbers in decimal,
// VARIANT_BOOL as "true" or "false", interface pointers as "object" or "null", a VARIANT as its text.
struct ScriptedCall {
    DtmInterface on;
    std::wstring name;
    std::vector<std::wstring> args;

    // The name and the arguments, separated by blanks.
    std::wstring Text() const;
};

using Notification = std::pair<LONG, CComVariant>;

// Created with MakeComObject<CScriptedDtm>(); configured and inspected on the test's thread. The
// DTM's operations run on the caller's thread, as the private interfaces have no proxies.
class CScriptedDtm
    : public CComObjectBase<CScriptedDtm, IDtm, IFrameworkDtmExtension, IDTMBaseServices, IParameterAccess,
                            IUserInteraction, IMethodInteraction, IWendrakeAccess> {
public:
    CScriptedDtm();
    ~CScriptedDtm() override;

    // --- What it answers ---
    void Omit(DtmInterface which) { m_omitted.insert(which); }
    void SetFailing(DtmInterface which, bool failing = true);
    // One operation by name ("GetViewData"), on every interface that has it.
    void SetFailing(const std::wstring& operation, bool failing = true);
    // The VARIANT_BOOL answer of an operation (RegisterActiveXControl's is the data-set lock);
    // VARIANT_TRUE unless set.
    void SetAnswer(const std::wstring& operation, bool answer) { m_answers[operation] = answer; }
    // A key without text is answered "##" and the key, as the DTM does.
    void SetText(const std::wstring& key, const std::wstring& text) { m_texts[key] = text; }
    void SetDtmInfo(const std::wstring& document) { m_dtmInfo = document; }
    void SetVersionInfo(const std::wstring& document) { m_versionInfo = document; }
    void SetFunctions(const std::wstring& document) { m_functions = document; }
    // Unknown items leave the VARIANT empty.
    void SetItemAnswer(const std::wstring& name, const CComVariant& value) { m_items[name] = value; }
    void SetLayout(LONG store, const std::wstring& layout) { m_layouts[store] = layout; }
    void SetMenuLayout(LONG store, LONG menuId, const std::wstring& layout) {
        m_menuLayouts[{store, menuId}] = layout;
    }
    void SetMenuViewData(LONG store, LONG menuId, const std::wstring& data) {
        m_menuViewData[{store, menuId}] = data;
    }
    // The answer to every value request of that store.
    void SetViewData(LONG store, const std::wstring& data) { m_viewData[store] = data; }
    // A parameter nobody described is type 4 with "<ControlData />".
    void SetParameterDescription(LONG store, LONG parameterId, LONG type, const std::wstring& controlData) {
        m_descriptions[{store, parameterId}] = {type, controlData};
    }
    // The refusal text of every write of the parameter; writes are accepted ("") unless set.
    void SetWriteAnswer(LONG parameterId, const std::wstring& refusal) {
        m_writeAnswers[parameterId] = refusal;
    }
    // GetFunctionId leaves the value as it is unless set.
    void SetFunctionId(LONG id) { m_functionId = id; }
    void SetDialogAnswer(LONG button) { m_dialogAnswer = button; }
    void SetObserveParameters(const std::wstring& document) { m_observeParameters = document; }
    // Runs after each call was recorded and before it is answered, on the caller's thread: where a
    // test reacts to a call (changes an answer, pushes a notification).
    void OnCall(std::function<void(const ScriptedCall&)> reaction) { m_onCall = std::move(reaction); }

    // --- What it was asked ---
    std::vector<ScriptedCall> Calls() const;
    std::vector<ScriptedCall> CallsTo(const std::wstring& name) const;
    size_t CountOf(const std::wstring& name) const { return CallsTo(name).size(); }
    // Every call's Text(), in order.
    std::vector<std::wstring> CallTexts() const;
    void ClearCalls();

    // --- Notifications to the registered controls, in the order they registered ---
    // The invoke ids of the controls registered now.
    std::vector<std::wstring> Registered() const;
    // UpdateUI on the calling thread, which must be the controls' own; S_FALSE without a control,
    // else the first failure or S_OK.
    HRESULT Notify(LONG id, const VARIANT& data);
    HRESULT Notify(LONG id, const std::wstring& text) { return Notify(id, CComVariant(text)); }
    // Delivers the notifications in order from a new thread in an apartment of its own, through the
    // interface table: each call runs on the controls' thread while the worker waits. The caller
    // pumps with WaitForWorkers.
    void NotifyFromWorker(std::vector<Notification> notifications);
    // Pumps the calling thread's messages until every worker has ended; false on the time-out.
    bool WaitForWorkers(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The results of the workers' UpdateUI calls, in the order they were made.
    std::vector<HRESULT> WorkerResults() const;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    void* QueryInterfaceExtra(REFIID riid);

    // IDtm
    HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override;
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) override;
    HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) override;
    HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override;
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override;
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override;
    HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) override;
    HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) override;
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override;
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override;

    // IDTMBaseServices
    HRESULT CloseRequest(BSTR invokeId) override;
    HRESULT GetText(BSTR key, BSTR* text) override;
    HRESULT LockDataSet(VARIANT_BOOL* locked) override;
    HRESULT UnlockDataSet(VARIANT_BOOL* unlocked) override;
    HRESULT GetVersionInfo(BSTR* versionInfo) override;
    HRESULT GetDTMInfo(BSTR* dtmInfo) override;
    HRESULT GetItem(BSTR name, VARIANT* value) override;
    HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted) override;
    HRESULT RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                   VARIANT_BOOL* result) override;
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) override;

    // IParameterAccess
    HRESULT GetLayoutDescription(BSTR progId, LONG storeId, BSTR* layout) override;
    HRESULT GetMenuViewData(BSTR progId, LONG storeId, LONG menuId, BSTR* viewData) override;
    HRESULT GetViewData(LONG storeId, BSTR valueRequest, BSTR* viewData) override;
    HRESULT GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType,
                                    BSTR* controlData) override;
    HRESULT SetEngineeringValue(LONG storeId, LONG parameterId, BSTR value, BSTR* result) override;
    HRESULT ExecutePreEditAction(LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front,
                                 VARIANT_BOOL* result) override;
    HRESULT ExecutePostEditAction(LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front,
                                  VARIANT_BOOL* result) override;
    HRESULT CancelPreEditAction(BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result) override;
    HRESULT CancelPostEditAction(BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result) override;
    HRESULT ManageEditSession(LONG mode, LONG action, BSTR data, VARIANT_BOOL* result) override;
    HRESULT GetFunctionId(BSTR functionCall, LONG* value) override;
    HRESULT GetMenuLayoutDescription(BSTR progId, LONG storeId, LONG menuId, BSTR* layout) override;

    // IUserInteraction
    HRESULT ShowMessage(LONG messageType, BSTR title, BSTR text) override;
    HRESULT ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                       LONG* result) override;

    // IMethodInteraction
    HRESULT ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result) override;
    HRESULT CancelMethod(BSTR caller, VARIANT_BOOL* result) override;
    HRESULT SetMethodResponse(BSTR response, VARIANT_BOOL* result) override;

    // IWendrakeAccess
    HRESULT GetObserveParameters(BSTR* parameters) override;

private:
    // The framework's services interface: its operations share their names with IDTMBaseServices',
    // so it is a part of its own that records them apart.
    class CFrameworkServices final : public IFrameworkDtmServices {
    public:
        explicit CFrameworkServices(CScriptedDtm& dtm) : m_dtm(dtm) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_dtm.QueryInterface(riid, ppv); }
        ULONG AddRef() override { return m_dtm.AddRef(); }
        ULONG Release() override { return m_dtm.Release(); }
        HRESULT RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                       VARIANT_BOOL* result) override {
            return m_dtm.Register(DtmInterface::FrameworkServices, key, invokeId, control, lock, result);
        }
        HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) override {
            return m_dtm.Unregister(DtmInterface::FrameworkServices, invokeId, unlock, result);
        }
        HRESULT GetText(BSTR key, BSTR* text) override {
            return m_dtm.AnswerText(DtmInterface::FrameworkServices, key, text);
        }
        HRESULT GetDTMInfo(BSTR* dtmInfo) override {
            return m_dtm.AnswerDtmInfo(DtmInterface::FrameworkServices, dtmInfo);
        }

    private:
        CScriptedDtm& m_dtm;
    };

    struct Registration {
        std::wstring invokeId;
        CComPtr<IUnknown> control;
        DWORD cookie = 0;
    };
    struct Description {
        LONG type;
        std::wstring controlData;
    };

    // Records the call and runs the reaction; E_FAIL when the call is to fail, else S_OK.
    HRESULT Record(DtmInterface on, std::wstring name, std::vector<std::wstring> args);
    HRESULT AnswerBool(DtmInterface on, std::wstring name, std::vector<std::wstring> args,
                       VARIANT_BOOL* result);
    HRESULT Register(DtmInterface on, BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                     VARIANT_BOOL* result);
    HRESULT Unregister(DtmInterface on, BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result);
    HRESULT AnswerText(DtmInterface on, BSTR key, BSTR* text);
    HRESULT AnswerDtmInfo(DtmInterface on, BSTR* dtmInfo);
    bool Answer(const std::wstring& operation) const;
    void Deliver(std::vector<DWORD> cookies, std::vector<Notification> notifications);

    CFrameworkServices m_framework{*this};
    std::set<DtmInterface> m_omitted, m_failingInterfaces;
    std::set<std::wstring> m_failingOperations;
    std::map<std::wstring, bool> m_answers;
    std::map<std::wstring, std::wstring> m_texts;
    std::wstring m_dtmInfo, m_versionInfo, m_functions, m_observeParameters;
    std::map<std::wstring, CComVariant> m_items;
    std::map<LONG, std::wstring> m_layouts, m_viewData, m_writeAnswers;
    std::map<std::pair<LONG, LONG>, std::wstring> m_menuLayouts, m_menuViewData;
    std::map<std::pair<LONG, LONG>, Description> m_descriptions;
    std::optional<LONG> m_functionId;
    LONG m_dialogAnswer = 6;
    std::function<void(const ScriptedCall&)> m_onCall;

    mutable std::mutex m_lock; // the records and the workers' results
    std::vector<ScriptedCall> m_calls;
    std::vector<HRESULT> m_workerResults;
    std::vector<Registration> m_registrations;
    std::vector<std::thread> m_workers;
    std::atomic<int> m_running{0};
    HANDLE m_workerEnded;
};

} // namespace uitest
