#include "DeviceModel/Methods/Method.h"

#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/BuiltInAbortException.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/MethodExceptions.h"
#include "DeviceModel/Methods/BuiltInLibraryBase.h"
#include "DeviceModel/Methods/CaughtError.h"
#include "DeviceModel/Methods/MethodVariableVM.h"
#include "DeviceModel/OperationsEntry.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "common/AutoLock.h"
#include "common/LanguageSupport.h"

CMethodBase::CMethodBase(CHARTMethodEnvironment* environment, LONG id, const std::wstring& name,
                         const std::wstring& label, const std::wstring& help, bool useWorkingCopy)
    : m_pEnvironment(environment), m_name(name), m_label(label), m_help(help), m_id(id),
      m_ownsWorkingCopy(useWorkingCopy) {}

CMethodBase::~CMethodBase() = default;

void CMethodBase::SetBuiltInLibrary(CBuiltInLibraryBase* library) {
    m_pLibrary = library;
}

void CMethodBase::SetLabel(const std::wstring& key) {
    m_label = key;
    if (m_pLibrary)
        m_pLibrary->SetTitle(key);
}

void CMethodBase::SetIcon(const std::wstring& icon) {
    m_icon = icon;
    m_hasIcon = true;
}

void CMethodBase::Log(const std::wstring& message, const std::wstring& details) const {
    ICommonServices* services = m_pEnvironment ? m_pEnvironment->m_pCommonServices : nullptr;
    if (IDeviceModelLogger* logger = services ? services->GetLogger() : nullptr)
        logger->Log(0, message, details);
}

void CMethodBase::Cancel() {
    if (IMethod* abortMethod = m_pRunningAbortMethod.load())
        abortMethod->Cancel();
    else if (m_pLibrary)
        m_pLibrary->SignalCancel();
}

void CMethodBase::SetResponse(const std::wstring& response) {
    if (IMethod* abortMethod = m_pRunningAbortMethod.load())
        abortMethod->SetResponse(response);
    else if (m_pLibrary)
        m_pLibrary->SetResponse(response);
}

LONG CMethodBase::AddAbortMethod(IMethod* method) {
    // A body names its abort methods by id; one missing from the method store comes as null.
    if (!method) {
        Log(L"An abort method that does not exist is left out of the abort list.", m_name);
        return 3;
    }
    if (m_abortMethods.size() >= MAX_ABORT_METHODS)
        return 3;
    m_abortMethods.push_back(method);
    m_abortMethodCount.store(m_abortMethods.size());
    return 0;
}

void CMethodBase::RemoveAbortMethod(LONG methodId) {
    try {
        for (auto it = m_abortMethods.begin(); it != m_abortMethods.end(); ++it) {
            if ((*it)->GetId() == methodId) {
                m_abortMethods.erase(it);
                m_abortMethodCount.store(m_abortMethods.size());
                return;
            }
        }
    } catch (...) {
        Log(L"RemoveAbortMethod failed.", CaughtErrorText());
    }
}

void CMethodBase::method_abort() {
    throw method_abort_exception();
}

std::wstring CMethodBase::Execute(std::wstring& result, const std::wstring& argument,
                                  const std::wstring& callerId, IMethod* parent) {
    m_pParent = parent;
    const std::wstring runCaller = parent ? parent->GetCallerId() : callerId;
    m_callerId = runCaller;
    const bool abortRun = IsAbortMethod();
    SetAbortMethod(false);
    bool cancelled = false;
    bool aborted = false;
    bool failed = false;
    result.clear();
    // A cancel left over from an earlier run must not end this one.
    if (m_pLibrary)
        m_pLibrary->ResetCancel();

    m_pSourceStore = m_pEnvironment && m_pEnvironment->m_pParameters
                         ? m_pEnvironment->m_pParameters->GetCurrentStore()
                         : nullptr;
    if (m_ownsWorkingCopy) {
        m_pStore = nullptr;
        m_workingCopy.reset();
        m_workingCopyServices.reset();
        if (m_pSourceStore)
            CopyDataSet(m_pSourceStore);
        m_pStore = m_workingCopy.get();
    } else {
        m_pStore = m_pSourceStore;
    }

    m_localBuffer = std::make_unique<CBinaryBuffer>();
    m_locals = std::make_unique<CMethodVariableVM>(
        m_localBuffer.get(), m_pEnvironment ? m_pEnvironment->m_pCommonServices : nullptr,
        L"MethodLocalVariables");
    if (m_pLibrary) {
        m_pLibrary->SetLocalVariableAccess(m_locals.get());
        m_pLibrary->SetParameterStore(m_pStore);
        m_pLibrary->SetCallerId(runCaller);
    }

    try {
        if (GetShowStartScreen() && !runCaller.empty() && !abortRun)
            ShowStartScreen();
        result = ExecuteBody(result, argument, parent);
    } catch (const cancel_exception&) {
        cancelled = true;
    } catch (const method_abort_exception&) {
        aborted = true;
    } catch (const CBuiltInAbortException&) {
        aborted = true;
    } catch (...) {
        failed = true;
        Log(L"The method " + m_name + L" failed.", CaughtErrorText());
    }

    if (m_pLibrary)
        m_pLibrary->TakeLocalVariableAccess();
    m_locals.reset();
    m_localBuffer.reset();

    if (!cancelled && !aborted && !failed) {
        if (m_pLibrary)
            m_pLibrary->OnMethodFinished();
    } else {
        RunAbortMethods();
    }
    m_abortMethods.clear();
    m_abortMethodCount.store(0);

    if (!parent && !runCaller.empty()) {
        CBaseLibraryInterfaces* base = m_pEnvironment ? m_pEnvironment->m_pBaseLibrary : nullptr;
        if (IUIManager* ui = base ? base->m_pUIManager : nullptr)
            ui->NotifyControl(runCaller, NOTIFY_METHOD_ENDED, std::wstring());
    }
    m_pRunningAbortMethod.store(nullptr);
    return result;
}

void CMethodBase::RunAbortMethods() {
    try {
        // An abort method may change this list through its body's built-ins; run the list as it was.
        const std::vector<IMethod*> methods = m_abortMethods;
        for (IMethod* method : methods) {
            m_pRunningAbortMethod.store(method);
            method->SetAbortMethod(true);
            std::wstring abortResult;
            method->Execute(abortResult, std::wstring(), std::wstring(), this);
        }
    } catch (...) {
        Log(L"There is an exception while processing abort method list.", CaughtErrorText());
    }
    m_pRunningAbortMethod.store(nullptr);
}

void CMethodBase::ShowStartScreen() {
    std::wstring message = !m_help.empty() ? GetText(m_help) : GetText(L"METHOD_START_NO_HELP_AVAILABLE");
    message += L"\n\n";
    message += GetText(L"METHOD_START_SCREEN_NOTE");
    if (m_pLibrary)
        m_pLibrary->Acknowledge(message, nullptr);
}

void CMethodBase::CopyDataSet(CVirtualMemory* source) {
    ICommonServices* services = m_pEnvironment->m_pCommonServices;
    auto declarationServices = std::make_unique<CCommonServices>();
    auto copy = std::make_unique<CVirtualMemory>(nullptr, services, L"WorkingVM", source->IsOnline());
    // The same declarations as the model's stores, standard parameters first, so that the source's
    // value buffer fits the copy slot for slot.
    CHARTParameterInitializer initializer(copy.get(), declarationServices.get(),
                                          m_pEnvironment->m_pOperations, m_pEnvironment->m_pInitializers);
    initializer.Initialize();
    {
        CAutoLock lock(source->GetLock());
        source->GetBufferAdministration()->CopyTo(*copy->GetBuffer(false));
    }
    copy->RunAllUpdaters();
    copy->AddNotificationKey(m_callerId);
    CBaseLibraryInterfaces* base = m_pEnvironment->m_pBaseLibrary;
    copy->SetUIManager(base ? base->m_pUIManager : nullptr);
    m_workingCopyServices = std::move(declarationServices);
    m_workingCopy = std::move(copy);
}
