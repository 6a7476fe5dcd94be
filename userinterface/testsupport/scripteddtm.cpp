#include "userinterface/testsupport/scripteddtm.h"

#include "platform/com/Apartment.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/win32/Message.h"

namespace uitest {
namespace {

constexpr wchar_t kEmptyControlData[] = L"<ControlData />";
constexpr LONG kNoDescription = 4;

std::wstring Str(BSTR s) {
    return com::BstrText(s);
}
std::wstring Num(LONG v) {
    return std::to_wstring(v);
}
std::wstring Flag(VARIANT_BOOL v) {
    return v ? L"true" : L"false";
}
std::wstring Ptr(const void* p) {
    return p ? L"object" : L"null";
}
std::wstring Text(const VARIANT& v) {
    try {
        return VariantToText(v);
    } catch (...) {
        return L"<vt " + std::to_wstring(v.vt) + L">";
    }
}

HRESULT Put(const std::wstring& value, BSTR* out) {
    if (!out)
        return E_POINTER;
    return CComBSTR(value).CopyTo(out);
}

} // namespace

std::wstring ScriptedCall::Text() const {
    std::wstring text = name;
    for (const std::wstring& arg : args)
        text += L" " + arg;
    return text;
}

CScriptedDtm::CScriptedDtm()
    : m_dtmInfo(L"<DTMInfo state='Configured' dataSetState='allDataLoaded' tag='PT-1' name='Scripted DTM' "
                L"userLevel='planningEngineer' isPrivateDialogEnabled='0' modifiedInDevice='0'/>"),
      m_functions(L"<FDT/>"), m_workerEnded(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CScriptedDtm::~CScriptedDtm() {
    WaitForWorkers();
    for (std::thread& worker : m_workers)
        worker.join();
    for (const Registration& registration : m_registrations)
        if (registration.cookie)
            com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(registration.cookie);
    CloseHandle(m_workerEnded);
}

void CScriptedDtm::SetFailing(DtmInterface which, bool failing) {
    if (failing)
        m_failingInterfaces.insert(which);
    else
        m_failingInterfaces.erase(which);
}

void CScriptedDtm::SetFailing(const std::wstring& operation, bool failing) {
    if (failing)
        m_failingOperations.insert(operation);
    else
        m_failingOperations.erase(operation);
}

std::vector<ScriptedCall> CScriptedDtm::Calls() const {
    std::lock_guard lock(m_lock);
    return m_calls;
}

std::vector<ScriptedCall> CScriptedDtm::CallsTo(const std::wstring& name) const {
    std::vector<ScriptedCall> found;
    for (ScriptedCall& call : Calls())
        if (call.name == name)
            found.push_back(std::move(call));
    return found;
}

std::vector<std::wstring> CScriptedDtm::CallTexts() const {
    std::vector<std::wstring> texts;
    for (const ScriptedCall& call : Calls())
        texts.push_back(call.Text());
    return texts;
}

void CScriptedDtm::ClearCalls() {
    std::lock_guard lock(m_lock);
    m_calls.clear();
}

std::vector<std::wstring> CScriptedDtm::Registered() const {
    std::vector<std::wstring> ids;
    for (const Registration& registration : m_registrations)
        ids.push_back(registration.invokeId);
    return ids;
}

HRESULT CScriptedDtm::Notify(LONG id, const VARIANT& data) {
    // A control may unregister from inside its UpdateUI.
    std::vector<CComPtr<IUnknown>> controls;
    for (const Registration& registration : m_registrations)
        if (registration.control)
            controls.push_back(registration.control);
    if (controls.empty())
        return S_FALSE;
    HRESULT result = S_OK;
    for (const CComPtr<IUnknown>& control : controls) {
        CComPtr<IUpdateUI> update;
        HRESULT hr = control->QueryInterface(__uuidof(IUpdateUI), reinterpret_cast<void**>(&update));
        if (SUCCEEDED(hr))
            hr = update->UpdateUI(id, data);
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

void CScriptedDtm::NotifyFromWorker(std::vector<Notification> notifications) {
    std::vector<DWORD> cookies;
    for (const Registration& registration : m_registrations)
        if (registration.cookie)
            cookies.push_back(registration.cookie);
    ++m_running;
    m_workers.emplace_back(&CScriptedDtm::Deliver, this, std::move(cookies), std::move(notifications));
}

void CScriptedDtm::Deliver(std::vector<DWORD> cookies, std::vector<Notification> notifications) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        // One proxy per control for the whole batch, as a DTM keeps the ones it registered.
        struct Target {
            CComPtr<IUpdateUI> update;
            HRESULT hr = S_OK;
        };
        std::vector<Target> targets(cookies.size());
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            CComPtr<IDtmActiveXControl> control;
            targets[i].hr = com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(
                cookies[i], __uuidof(IDtmActiveXControl), reinterpret_cast<void**>(&control));
            if (SUCCEEDED(targets[i].hr))
                targets[i].hr = control->QueryInterface(__uuidof(IUpdateUI),
                                                        reinterpret_cast<void**>(&targets[i].update));
        }
        for (const auto& [id, data] : notifications)
            for (Target& target : targets) {
                const HRESULT hr = SUCCEEDED(target.hr) ? target.update->UpdateUI(id, data) : target.hr;
                std::lock_guard lock(m_lock);
                m_workerResults.push_back(hr);
            }
    }
    CoUninitialize();
    --m_running;
    SetEvent(m_workerEnded);
}

bool CScriptedDtm::WaitForWorkers(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_running > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (MsgWaitForMultipleObjects(1, &m_workerEnded, FALSE, static_cast<DWORD>(left.count()),
                                      QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
    return true;
}

std::vector<HRESULT> CScriptedDtm::WorkerResults() const {
    std::lock_guard lock(m_lock);
    return m_workerResults;
}

HRESULT CScriptedDtm::QueryInterface(REFIID riid, void** ppv) {
    static const std::pair<IID, DtmInterface> kInterfaces[] = {
        {__uuidof(IDtm), DtmInterface::Dtm},
        {__uuidof(IFrameworkDtmServices), DtmInterface::FrameworkServices},
        {__uuidof(IFrameworkDtmExtension), DtmInterface::FrameworkExtension},
        {__uuidof(IDTMBaseServices), DtmInterface::BaseServices},
        {__uuidof(IParameterAccess), DtmInterface::ParameterAccess},
        {__uuidof(IUserInteraction), DtmInterface::UserInteraction},
        {__uuidof(IMethodInteraction), DtmInterface::MethodInteraction},
        {__uuidof(IWendrakeAccess), DtmInterface::WendrakeAccess},
    };
    for (const auto& [iid, which] : kInterfaces)
        if (riid == iid && m_omitted.count(which)) {
            if (ppv)
                *ppv = nullptr;
            return E_NOINTERFACE;
        }
    return CComObjectBase::QueryInterface(riid, ppv);
}

void* CScriptedDtm::QueryInterfaceExtra(REFIID riid) {
    if (riid == __uuidof(IFrameworkDtmServices))
        return static_cast<IFrameworkDtmServices*>(&m_framework);
    return nullptr;
}

HRESULT CScriptedDtm::Record(DtmInterface on, std::wstring name, std::vector<std::wstring> args) {
    ScriptedCall call{on, std::move(name), std::move(args)};
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(call);
    }
    if (m_onCall)
        m_onCall(call);
    return m_failingInterfaces.count(on) || m_failingOperations.count(call.name) ? E_FAIL : S_OK;
}

bool CScriptedDtm::Answer(const std::wstring& operation) const {
    const auto found = m_answers.find(operation);
    return found == m_answers.end() || found->second;
}

HRESULT CScriptedDtm::AnswerBool(DtmInterface on, std::wstring name, std::vector<std::wstring> args,
                                 VARIANT_BOOL* result) {
    const bool answer = Answer(name);
    const HRESULT hr = Record(on, std::move(name), std::move(args));
    if (FAILED(hr))
        return hr;
    if (!result)
        return E_POINTER;
    *result = answer ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// IDtm

HRESULT CScriptedDtm::Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"Environment", {Str(systemTag), Ptr(container)}, result);
}
HRESULT CScriptedDtm::InitNew(BSTR deviceType, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"InitNew", {Str(deviceType)}, result);
}
HRESULT CScriptedDtm::Config(BSTR userInformation, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"Config", {Str(userInformation)}, result);
}
HRESULT CScriptedDtm::SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"SetCommunication", {Ptr(communication)}, result);
}
HRESULT CScriptedDtm::PrepareToRelease(VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"PrepareToRelease", {}, result);
}
HRESULT CScriptedDtm::PrepareToReleaseCommunication(VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"PrepareToReleaseCommunication", {}, result);
}
HRESULT CScriptedDtm::ReleaseCommunication(VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"ReleaseCommunication", {}, result);
}
HRESULT CScriptedDtm::PrepareToDelete(VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"PrepareToDelete", {}, result);
}
HRESULT CScriptedDtm::SetLanguage(LONG languageId, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"SetLanguage", {Num(languageId)}, result);
}
HRESULT CScriptedDtm::GetFunctions(BSTR operationPhase, BSTR* functions) {
    const HRESULT hr = Record(DtmInterface::Dtm, L"GetFunctions", {Str(operationPhase)});
    return FAILED(hr) ? hr : Put(m_functions, functions);
}
HRESULT CScriptedDtm::InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"InvokeFunctionRequest", {Str(invokeId), Str(functionCall)},
                      result);
}
HRESULT CScriptedDtm::PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::Dtm, L"PrivateDialogEnabled", {Flag(enabled)}, result);
}

// IDTMBaseServices and the framework's services

HRESULT CScriptedDtm::CloseRequest(BSTR invokeId) {
    return Record(DtmInterface::BaseServices, L"CloseRequest", {Str(invokeId)});
}
HRESULT CScriptedDtm::GetText(BSTR key, BSTR* text) {
    return AnswerText(DtmInterface::BaseServices, key, text);
}
HRESULT CScriptedDtm::AnswerText(DtmInterface on, BSTR key, BSTR* text) {
    const HRESULT hr = Record(on, L"GetText", {Str(key)});
    if (FAILED(hr))
        return hr;
    const auto found = m_texts.find(Str(key));
    return Put(found != m_texts.end() ? found->second : L"##" + Str(key), text);
}
HRESULT CScriptedDtm::LockDataSet(VARIANT_BOOL* locked) {
    return AnswerBool(DtmInterface::BaseServices, L"LockDataSet", {}, locked);
}
HRESULT CScriptedDtm::UnlockDataSet(VARIANT_BOOL* unlocked) {
    return AnswerBool(DtmInterface::BaseServices, L"UnlockDataSet", {}, unlocked);
}
HRESULT CScriptedDtm::GetVersionInfo(BSTR* versionInfo) {
    const HRESULT hr = Record(DtmInterface::BaseServices, L"GetVersionInfo", {});
    return FAILED(hr) ? hr : Put(m_versionInfo, versionInfo);
}
HRESULT CScriptedDtm::GetDTMInfo(BSTR* dtmInfo) {
    return AnswerDtmInfo(DtmInterface::BaseServices, dtmInfo);
}
HRESULT CScriptedDtm::AnswerDtmInfo(DtmInterface on, BSTR* dtmInfo) {
    const HRESULT hr = Record(on, L"GetDTMInfo", {});
    return FAILED(hr) ? hr : Put(m_dtmInfo, dtmInfo);
}
HRESULT CScriptedDtm::GetItem(BSTR name, VARIANT* value) {
    const HRESULT hr = Record(DtmInterface::BaseServices, L"GetItem", {Str(name)});
    if (FAILED(hr))
        return hr;
    if (!value)
        return E_POINTER;
    VariantInit(value);
    const auto found = m_items.find(Str(name));
    return found == m_items.end() ? S_OK : found->second.CopyTo(value);
}
HRESULT CScriptedDtm::SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted) {
    return AnswerBool(DtmInterface::BaseServices, L"SetItem", {Str(name), Text(value)}, accepted);
}
HRESULT CScriptedDtm::RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                             VARIANT_BOOL* result) {
    return Register(DtmInterface::BaseServices, key, invokeId, control, lock, result);
}
HRESULT CScriptedDtm::UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) {
    return Unregister(DtmInterface::BaseServices, invokeId, unlock, result);
}

HRESULT CScriptedDtm::Register(DtmInterface on, BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                               VARIANT_BOOL* result) {
    const HRESULT hr = AnswerBool(on, L"RegisterActiveXControl",
                                  {Str(key), Str(invokeId), Ptr(control), Flag(lock)}, result);
    if (FAILED(hr))
        return hr;
    Registration registration{Str(invokeId), control, 0};
    // As the DTM keeps it: the control's IDtmActiveXControl in the interface table.
    if (control && FAILED(com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(
                       control, __uuidof(IDtmActiveXControl), &registration.cookie)))
        registration.cookie = 0;
    m_registrations.push_back(std::move(registration));
    return S_OK;
}

HRESULT CScriptedDtm::Unregister(DtmInterface on, BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) {
    const HRESULT hr = AnswerBool(on, L"UnregisterActiveXControl", {Str(invokeId), Flag(unlock)}, result);
    if (FAILED(hr))
        return hr;
    for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it)
        if (it->invokeId == Str(invokeId)) {
            if (it->cookie)
                com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(it->cookie);
            m_registrations.erase(it);
            break;
        }
    return S_OK;
}

// IParameterAccess

HRESULT CScriptedDtm::GetLayoutDescription(BSTR progId, LONG storeId, BSTR* layout) {
    const HRESULT hr =
        Record(DtmInterface::ParameterAccess, L"GetLayoutDescription", {Str(progId), Num(storeId)});
    return FAILED(hr) ? hr : Put(m_layouts[storeId], layout);
}
HRESULT CScriptedDtm::GetMenuViewData(BSTR progId, LONG storeId, LONG menuId, BSTR* viewData) {
    const HRESULT hr =
        Record(DtmInterface::ParameterAccess, L"GetMenuViewData", {Str(progId), Num(storeId), Num(menuId)});
    return FAILED(hr) ? hr : Put(m_menuViewData[{storeId, menuId}], viewData);
}
HRESULT CScriptedDtm::GetViewData(LONG storeId, BSTR valueRequest, BSTR* viewData) {
    const HRESULT hr =
        Record(DtmInterface::ParameterAccess, L"GetViewData", {Num(storeId), Str(valueRequest)});
    return FAILED(hr) ? hr : Put(m_viewData[storeId], viewData);
}
HRESULT CScriptedDtm::GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType,
                                              BSTR* controlData) {
    const HRESULT hr =
        Record(DtmInterface::ParameterAccess, L"GetParameterDescription", {Num(storeId), Num(parameterId)});
    if (FAILED(hr))
        return hr;
    const auto found = m_descriptions.find({storeId, parameterId});
    const Description description =
        found != m_descriptions.end() ? found->second : Description{kNoDescription, kEmptyControlData};
    if (!parameterType)
        return Put(kEmptyControlData, controlData);
    *parameterType = description.type;
    return Put(description.controlData, controlData);
}
HRESULT CScriptedDtm::SetEngineeringValue(LONG storeId, LONG parameterId, BSTR value, BSTR* result) {
    const HRESULT hr = Record(DtmInterface::ParameterAccess, L"SetEngineeringValue",
                              {Num(storeId), Num(parameterId), Str(value)});
    if (FAILED(hr) || !result)
        return hr;
    const auto found = m_writeAnswers.find(parameterId);
    return Put(found != m_writeAnswers.end() ? found->second : L"", result);
}
HRESULT CScriptedDtm::ExecutePreEditAction(LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front,
                                           VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::ParameterAccess, L"ExecutePreEditAction",
                      {Num(mode), Str(progId), Num(parameterId), Flag(front)}, result);
}
HRESULT CScriptedDtm::ExecutePostEditAction(LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front,
                                            VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::ParameterAccess, L"ExecutePostEditAction",
                      {Num(mode), Str(progId), Num(parameterId), Flag(front)}, result);
}
HRESULT CScriptedDtm::CancelPreEditAction(BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::ParameterAccess, L"CancelPreEditAction", {Str(progId), Flag(allControls)},
                      result);
}
HRESULT CScriptedDtm::CancelPostEditAction(BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::ParameterAccess, L"CancelPostEditAction",
                      {Str(progId), Flag(allControls)}, result);
}
HRESULT CScriptedDtm::ManageEditSession(LONG mode, LONG action, BSTR data, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::ParameterAccess, L"ManageEditSession",
                      {Num(mode), Num(action), Str(data)}, result);
}
HRESULT CScriptedDtm::GetFunctionId(BSTR functionCall, LONG* value) {
    const HRESULT hr = Record(DtmInterface::ParameterAccess, L"GetFunctionId", {Str(functionCall)});
    if (FAILED(hr))
        return hr;
    if (!value)
        return E_POINTER;
    if (m_functionId)
        *value = *m_functionId;
    return S_OK;
}
HRESULT CScriptedDtm::GetMenuLayoutDescription(BSTR progId, LONG storeId, LONG menuId, BSTR* layout) {
    const HRESULT hr = Record(DtmInterface::ParameterAccess, L"GetMenuLayoutDescription",
                              {Str(progId), Num(storeId), Num(menuId)});
    return FAILED(hr) ? hr : Put(m_menuLayouts[{storeId, menuId}], layout);
}

// IUserInteraction

HRESULT CScriptedDtm::ShowMessage(LONG messageType, BSTR title, BSTR text) {
    return Record(DtmInterface::UserInteraction, L"ShowMessage", {Num(messageType), Str(title), Str(text)});
}
HRESULT CScriptedDtm::ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                                 LONG* result) {
    const HRESULT hr = Record(DtmInterface::UserInteraction, L"ShowDialog",
                              {Num(messageType), Str(title), Str(text), Num(buttons), Num(defaultButton)});
    if (FAILED(hr))
        return hr;
    if (!result)
        return E_POINTER;
    *result = m_dialogAnswer;
    return S_OK;
}

// IMethodInteraction

HRESULT CScriptedDtm::ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::MethodInteraction, L"ExecuteMethod", {Str(caller), Str(methodName)},
                      result);
}
HRESULT CScriptedDtm::CancelMethod(BSTR caller, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::MethodInteraction, L"CancelMethod", {Str(caller)}, result);
}
HRESULT CScriptedDtm::SetMethodResponse(BSTR response, VARIANT_BOOL* result) {
    return AnswerBool(DtmInterface::MethodInteraction, L"SetMethodResponse", {Str(response)}, result);
}

// IWendrakeAccess

HRESULT CScriptedDtm::GetObserveParameters(BSTR* parameters) {
    const HRESULT hr = Record(DtmInterface::WendrakeAccess, L"GetObserveParameters", {});
    return FAILED(hr) ? hr : Put(m_observeParameters, parameters);
}

} // namespace uitest
