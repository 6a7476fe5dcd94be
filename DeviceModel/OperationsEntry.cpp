#include "DeviceModel/OperationsEntry.h"

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/MethodInterfaces.h"
#include "DeviceModel/MethodStore.h"
#include "common/BaseException.h"

COperations::COperations(CHARTMethodEnvironment* environment)
    : m_pEnvironment(environment), m_store(std::make_unique<CMethodStore>(environment->m_pCommonServices)) {
    m_pEnvironment->SetMethodStore(m_store.get());
}

COperations::~COperations() {
    m_pEnvironment->SetMethodStore(nullptr);
}

void COperations::Log(LONG level, const std::wstring& message, const std::wstring& details) const {
    ICommonServices* services = m_pEnvironment->m_pCommonServices;
    if (IDeviceModelLogger* logger = services ? services->GetLogger() : nullptr)
        logger->Log(level, message, details);
}

LONG COperations::IdOf(const std::wstring& name) const {
    ICommonServices* services = m_pEnvironment->m_pCommonServices;
    INameLookup* lookup = services ? services->GetLookup() : nullptr;
    if (!lookup)
        throw CBaseException(DTM_LOCATION(L"COperations::IdOf"), L"No name lookup available", std::wstring());
    return lookup->GetIDForName(name);
}

bool COperations::ExecuteMethod(LONG methodId, const std::wstring& callerId) {
    if (m_pRunning.load()) {
        if (!callerId.empty())
            Log(0, L"Possible Corruption in Method Layer.",
                L"There is a method call while another method is running. The Method is not executed!");
        else
            Log(1, L"Possible endless recursion in Method Layer. The Method is not executed!",
                L"There is a method call while another method is running. This is probably an Action which "
                L"is "
                L"calling another action");
        return true;
    }
    IMethod* method = m_store->GetMethod(methodId);
    if (!method)
        return true;
    m_pRunning.store(method);
    // The run must end as idle whatever leaves it.
    struct CClearRunning {
        std::atomic<IMethod*>& running;
        ~CClearRunning() { running.store(nullptr); }
    } clear{m_pRunning};
    std::wstring result;
    method->Execute(result, std::wstring(), callerId, nullptr);
    return true;
}

bool COperations::ExecuteMethodByName(const std::wstring& name, const std::wstring& callerId) {
    return ExecuteMethod(IdOf(name), callerId);
}

bool COperations::CancelMethod() {
    if (IMethod* running = m_pRunning.load()) {
        running->Cancel();
        return true;
    }
    Log(1, L"Corruption in Method Layer", L"There is a cancel but no method is running.");
    return false;
}

bool COperations::CanCancelMethod() {
    IMethod* running = m_pRunning.load();
    return !running || !running->HasAbortMethods();
}

bool COperations::SetMethodResponse(const std::wstring& response) {
    if (IMethod* running = m_pRunning.load()) {
        running->SetResponse(response);
        return true;
    }
    Log(0, L"There was a response for a method which is not running", response);
    return false;
}

IMethod* COperations::GetMethod(LONG methodId) {
    return m_store->GetMethod(methodId);
}

IMethod* COperations::GetMethodByName(const std::wstring& name) {
    return m_store->GetMethod(IdOf(name));
}
