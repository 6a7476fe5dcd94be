#include "dtmbase/core/DTMCoreImpl.h"

#include "DeviceModel/OperationsEntry.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/NotificationIds.h"
#include "dtmbase/DTMBaseEntry.h"

COperations* CDTMCoreImpl::GetOperations() {
    return m_pDeviceModel ? m_pDeviceModel->GetOperations() : nullptr;
}

bool CDTMCoreImpl::RefuseWhileMethodCannotCancel() {
    COperations* operations = GetOperations();
    if (!operations || !operations->IsMethodRunning() || operations->CanCancelMethod())
        return false;
    SignalError(GetText(L"METHOD_CANNOT_CANCEL"));
    return true;
}

void CDTMCoreImpl::CancelRunningMethod() {
    COperations* operations = GetOperations();
    if (operations && operations->IsMethodRunning())
        operations->CancelMethod();
}

HRESULT CDTMCoreImpl::_ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result) {
    return DTM_UNCHECKED_ENTRY(L"CDTMCoreImpl::_ExecuteMethod")
        .Filled(result, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
            auto request = std::make_unique<CommandRequest>(
                COMMAND_DEVICE_METHOD, L"", methodName ? methodName : L"", caller ? caller : L"");
            if (QueueCommand(std::move(request), false))
                *result = VARIANT_TRUE;
        });
}

HRESULT CDTMCoreImpl::_CancelMethod(BSTR, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!m_pDeviceModel)
        return E_FAIL;
    DTM_UNCHECKED_ENTRY(L"CDTMCoreImpl::_CancelMethod").Logged(CEntryPoint::kNoStateCheck, [&] {
        CancelRunningMethod();
        *result = VARIANT_TRUE;
    });
    return S_OK;
}

HRESULT CDTMCoreImpl::_SetMethodResponse(BSTR response, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!m_pDeviceModel)
        return E_FAIL;
    DTM_UNCHECKED_ENTRY(L"CDTMCoreImpl::_SetMethodResponse").Logged(CEntryPoint::kNoStateCheck, [&] {
        if (COperations* operations = GetOperations())
            operations->SetMethodResponse(response ? response : L"");
        *result = VARIANT_TRUE;
    });
    return S_OK;
}

void CDTMCoreImpl::ExecuteMethod(const std::wstring& methodName, const std::wstring& caller) {
    COperations* operations = GetOperations();
    if (!operations)
        return;
    // A foreign device gets no method: no page, no connection, no command.
    if (m_identityState == kIdentityFailed) {
        try {
            ShowForeignDeviceMessage();
        } catch (...) {
            LogCaughtException(L"CDTMCoreImpl::ExecuteMethod", DTM_SOURCE_FILE, __LINE__, GetTag());
        }
        // The caller's view waits for the method's end.
        if (!caller.empty() && HasBaseServices())
            GetUIManager().NotifyControl(caller, NOTIFY_METHOD_ENDED, std::wstring());
        return;
    }
    operations->ExecuteMethodByName(methodName, caller);
}
