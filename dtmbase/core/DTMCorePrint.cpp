#include "dtmbase/core/DTMCoreImpl.h"

#include "DeviceModel/Descriptions/DocumentationService.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/OperationsEntry.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/Services.h"
#include "common/Threading.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/EntryPoint.h"
#include "platform/com/Bstr.h"

namespace {

constexpr LONG kOperationDocumentation = 18;
// The one function whose documentation tells whether the expected device answers.
constexpr LONG kOnlineDocumentationFunction = 3;
// How often the wait looks whether the worker still lives to answer.
constexpr DWORD kWorkerCheckMs = 100;

// The function's location is the entry's category; the trail, text and message are the failure's.
void LogFailure(const std::wstring& location, const CBaseException& failure) {
    GetLogger().Log(LOG_LEVEL_ERROR, location, failure.GetLocation(), failure.GetDescription(),
                    failure.GetMessage());
}

} // namespace

HRESULT CDTMCoreImpl::_GetDocumentation(BSTR functionCall, BSTR* documentation) {
    CEntryPoint entry(GetTag(), BaseStatus(), L"CDTMCoreImpl::_GetDocumentation", DTM_SOURCE_FILE, __LINE__,
                      false);
    if (!documentation)
        return E_POINTER;
    *documentation = nullptr;
    std::wstring answer;
    const CBaseException failure = entry.Converted(kOperationDocumentation, [&] {
        const std::wstring call = functionCall ? std::wstring(functionCall) : std::wstring();
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(call, true, GetNullNamespaceManager());
        const std::wstring functionId =
            CXMLUtilities::GetAttributeValue(document, L"//FDTFunctionCall", L"func:functionId", true);
        GetFunctionManager().CheckFunctionAvailable(CConversions::to_long(functionId, 10), true);
        RefuseDocumentationWhileBusy();
        m_documentationRequest = call;
        m_documentationResult.clear();
        m_documentationWaiting = true;
        try {
            answer = WaitForDocumentation();
        } catch (...) {
            EndDocumentationWait();
            throw;
        }
        EndDocumentationWait();
    });
    if (failure.IsSet())
        LogFailure(entry.Location(), failure);
    *documentation = SysAllocString(answer.c_str());
    return S_OK;
}

// Only the request that waited resets the event: one turned away inside its wait must not take
// the signal meant for it.
void CDTMCoreImpl::EndDocumentationWait() {
    ResetEvent(m_documentationEvent.get());
    m_documentationWaiting = false;
}

// The pumping wait drops the input a running method waits for, and a second request would share
// the first one's fields.
void CDTMCoreImpl::RefuseDocumentationWhileBusy() {
    if (m_documentationWaiting)
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetDocumentation"), ERR_DTM_BUSY,
                             L"Another documentation request is waiting");
    COperations* operations = m_pDeviceModel ? m_pDeviceModel->GetOperations() : nullptr;
    if (operations && operations->IsMethodRunning())
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetDocumentation"), ERR_DTM_BUSY,
                             L"A device method is running");
}

// A request flushed by a shutdown is never answered: the wait ends with the worker.
std::wstring CDTMCoreImpl::WaitForDocumentation() {
    auto request = std::make_unique<CommandRequest>(COMMAND_DOCUMENTATION, std::wstring());
    if (!RefusesDeviceWork())
        StartCommandWorker();
    ResetEvent(m_documentationEvent.get());
    if (!QueueCommand(std::move(request), true))
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetDocumentation"), ERR_DTM_BUSY,
                             L"The documentation request was not queued");
    HANDLE event = m_documentationEvent.get();
    for (;;) {
        const DWORD waited = Threading::WaitWithMessageLoop(1, &event, FALSE, kWorkerCheckMs);
        if (waited == WAIT_OBJECT_0)
            return m_documentationResult;
        if (waited != WAIT_TIMEOUT || !m_commandQueue.IsRunning()) {
            if (WaitForSingleObject(m_documentationEvent.get(), 0) == WAIT_OBJECT_0)
                return m_documentationResult;
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetDocumentation"), ERR_DTM_BUSY,
                                 L"The command worker stopped before the documentation was built");
        }
    }
}

void CDTMCoreImpl::HandlePrintRequest(CommandRequest*) {
    try {
        IDocumentationService* service = m_pDeviceModel ? m_pDeviceModel->GetDocumentationService() : nullptr;
        if (service) {
            bool online = false;
            if (CDocumentationService::GetFunctionCallId(m_documentationRequest) ==
                kOnlineDocumentationFunction) {
                if (m_identityState == kIdentityUnknown) {
                    IIdentificationService* identification = m_pDeviceModel->GetIdentificationService();
                    online = identification && identification->IsExpectedDeviceTypeConnected();
                } else {
                    online = m_identityState == kIdentityConfirmed;
                }
            }
            m_documentationResult = service->GetDocumentationForFunctionCall(m_documentationRequest, online);
        }
    } catch (...) {
        LogFailure(FormatLocation(L"CDTMCoreImpl::HandlePrintRequest", DTM_SOURCE_FILE, __LINE__),
                   ConvertCaughtException(L"CDTMCoreImpl::HandlePrintRequest", DTM_SOURCE_FILE, __LINE__));
    }
    SetEvent(m_documentationEvent.get());
}
