#include "dtmbase/core/DocumentationRequests.h"

#include "DeviceModel/Descriptions/DocumentationService.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/OperationsEntry.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/Services.h"
#include "common/Threading.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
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

CDocumentationRequests::CDocumentationRequests(ICoreContext& context, ICommandQueue& queue,
                                               IDeviceIdentity& identity)
    : m_context(context), m_queue(queue), m_identity(identity) {
    m_event.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

HRESULT CDocumentationRequests::_GetDocumentation(BSTR functionCall, BSTR* documentation) {
    CEntryPoint entry(m_context.Dtm().GetTag(), m_context.Status(), L"CDTMCoreImpl::_GetDocumentation",
                      DTM_SOURCE_FILE, __LINE__, false);
    if (!documentation)
        return E_POINTER;
    *documentation = nullptr;
    std::wstring answer;
    const CBaseException failure = entry.Converted(kOperationDocumentation, [&] {
        const std::wstring call = com::BstrText(functionCall);
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(call, true, GetNullNamespaceManager());
        const std::wstring functionId =
            CXMLUtilities::GetAttributeValue(document, L"//FDTFunctionCall", L"func:functionId", true);
        m_context.Dtm().GetFunctionManager().CheckFunctionAvailable(CConversions::to_long(functionId, 10),
                                                                    true);
        RefuseWhileBusy();
        m_request = call;
        m_result.clear();
        m_waiting = true;
        try {
            answer = Wait();
        } catch (...) {
            EndWait();
            throw;
        }
        EndWait();
    });
    if (failure.IsSet())
        LogFailure(entry.Location(), failure);
    *documentation = SysAllocString(answer.c_str());
    return S_OK;
}

// Only the request that waited resets the event: one turned away inside its wait must not take
// the signal meant for it.
void CDocumentationRequests::EndWait() {
    ResetEvent(m_event.get());
    m_waiting = false;
}

// The pumping wait drops the input a running method waits for, and a second request would share
// the first one's fields.
void CDocumentationRequests::RefuseWhileBusy() {
    if (m_waiting)
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetDocumentation"), ERR_DTM_BUSY,
                             L"Another documentation request is waiting");
    IDeviceModel* model = m_context.DeviceModel();
    COperations* operations = model ? model->GetOperations() : nullptr;
    if (operations && operations->IsMethodRunning())
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetDocumentation"), ERR_DTM_BUSY,
                             L"A device method is running");
}

// A request flushed by a shutdown is never answered: the wait ends with the worker.
std::wstring CDocumentationRequests::Wait() {
    auto request = std::make_unique<CommandRequest>(COMMAND_DOCUMENTATION, std::wstring());
    if (!m_queue.RefusesDeviceWork())
        m_queue.Start();
    ResetEvent(m_event.get());
    if (!m_queue.Queue(std::move(request), true))
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetDocumentation"), ERR_DTM_BUSY,
                             L"The documentation request was not queued");
    HANDLE event = m_event.get();
    for (;;) {
        const DWORD waited = Threading::WaitWithMessageLoop(1, &event, FALSE, kWorkerCheckMs);
        if (waited == WAIT_OBJECT_0)
            return m_result;
        if (waited != WAIT_TIMEOUT || !m_queue.IsRunning()) {
            if (WaitForSingleObject(m_event.get(), 0) == WAIT_OBJECT_0)
                return m_result;
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetDocumentation"), ERR_DTM_BUSY,
                                 L"The command worker stopped before the documentation was built");
        }
    }
}

void CDocumentationRequests::HandlePrintRequest(CommandRequest*) {
    try {
        IDeviceModel* model = m_context.DeviceModel();
        IDocumentationService* service = model ? model->GetDocumentationService() : nullptr;
        if (service) {
            bool online = false;
            if (CDocumentationService::GetFunctionCallId(m_request) == kOnlineDocumentationFunction) {
                const LONG identity = m_identity.State();
                if (identity == IDeviceIdentity::kUnknown) {
                    IIdentificationService* identification = model->GetIdentificationService();
                    online = identification && identification->IsExpectedDeviceTypeConnected();
                } else {
                    online = identity == IDeviceIdentity::kConfirmed;
                }
            }
            m_result = service->GetDocumentationForFunctionCall(m_request, online);
        }
    } catch (...) {
        LogFailure(FormatLocation(L"CDTMCoreImpl::HandlePrintRequest", DTM_SOURCE_FILE, __LINE__),
                   ConvertCaughtException(L"CDTMCoreImpl::HandlePrintRequest", DTM_SOURCE_FILE, __LINE__));
    }
    SetEvent(m_event.get());
}
