#include "dtmbase/core/DeviceMethods.h"

#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/OperationsEntry.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/NotificationIds.h"
#include "platform/com/Bstr.h"

CDeviceMethods::CDeviceMethods(ICoreContext& context, ICommandQueue& queue, IDeviceIdentity& identity)
    : m_context(context), m_queue(queue), m_identity(identity) {}

COperations* CDeviceMethods::Operations() {
    IDeviceModel* model = m_context.DeviceModel();
    return model ? model->GetOperations() : nullptr;
}

bool CDeviceMethods::RefuseWhileCannotCancel() {
    COperations* operations = Operations();
    if (!operations || !operations->IsMethodRunning() || operations->CanCancelMethod())
        return false;
    m_context.Dtm().SignalError(GetText(L"METHOD_CANNOT_CANCEL"));
    return true;
}

void CDeviceMethods::CancelRunning() {
    COperations* operations = Operations();
    if (operations && operations->IsMethodRunning())
        operations->CancelMethod();
}

HRESULT CDeviceMethods::_ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result) {
    return CORE_UNCHECKED_ENTRY(m_context, L"CDTMCoreImpl::_ExecuteMethod")
        .Filled(result, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
            auto request = std::make_unique<CommandRequest>(COMMAND_DEVICE_METHOD, L"",
                                                            com::BstrText(methodName), com::BstrText(caller));
            if (m_queue.Queue(std::move(request), false))
                *result = VARIANT_TRUE;
        });
}

HRESULT CDeviceMethods::_CancelMethod(BSTR, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!m_context.DeviceModel())
        return E_FAIL;
    CORE_UNCHECKED_ENTRY(m_context, L"CDTMCoreImpl::_CancelMethod").Logged(CEntryPoint::kNoStateCheck, [&] {
        CancelRunning();
        *result = VARIANT_TRUE;
    });
    return S_OK;
}

HRESULT CDeviceMethods::_SetMethodResponse(BSTR response, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!m_context.DeviceModel())
        return E_FAIL;
    CORE_UNCHECKED_ENTRY(m_context, L"CDTMCoreImpl::_SetMethodResponse")
        .Logged(CEntryPoint::kNoStateCheck, [&] {
            if (COperations* operations = Operations())
                operations->SetMethodResponse(com::BstrText(response));
            *result = VARIANT_TRUE;
        });
    return S_OK;
}

void CDeviceMethods::ExecuteMethod(const std::wstring& methodName, const std::wstring& caller) {
    COperations* operations = Operations();
    if (!operations)
        return;
    // A foreign device gets no method: no page, no connection, no command.
    if (m_identity.State() == IDeviceIdentity::kFailed) {
        CDTMBase& dtm = m_context.Dtm();
        try {
            m_identity.ShowForeignDeviceMessage();
        } catch (...) {
            LogCaughtException(L"CDTMCoreImpl::ExecuteMethod", DTM_SOURCE_FILE, __LINE__, dtm.GetTag());
        }
        // The caller's view waits for the method's end.
        if (!caller.empty() && dtm.HasBaseServices())
            dtm.GetUIManager().NotifyControl(caller, NOTIFY_METHOD_ENDED, std::wstring());
        return;
    }
    operations->ExecuteMethodByName(methodName, caller);
}
