#include "dtmbase/core/EditSessions.h"

#include "DeviceModel/AuditServiceInterfaces.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/NamespaceManager.h"
#include "common/NotificationIds.h"
#include "common/Services.h"
#include "common/StringUtilities.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "platform/com/Bstr.h"

#include <memory>

namespace {

enum EditAction : LONG {
    EDIT_OPEN = 0,
    EDIT_END = 1,
    EDIT_COMMIT = 2,
    EDIT_DISCARD = 3,
    EDIT_READ = 4,
    EDIT_WRITE = 5,
    EDIT_CANCEL_READS = 6,
    EDIT_CANCEL_WRITES = 7,
    EDIT_PRINT = 8,
    EDIT_USER_DOCUMENTATION = 9,
    EDIT_AUDIT_EVENT = 11,
    EDIT_PRE_EDIT_ACTIONS = 12,
    EDIT_POST_EDIT_ACTIONS = 13,
    EDIT_EXECUTE_COMMAND = 14,
};

constexpr const wchar_t* kEditActionPageTemplate =
    L"<MethodPage>\t<UILayoutDescription>\t</UILayoutDescription>\t<ControlData>\t"
    L"</ControlData>\t<Response>\t</Response></MethodPage>";

ICommunicationOptimizer* OptimizerOf(IDeviceModel* model) {
    ICommunication* communication = model ? model->GetCommunicationService() : nullptr;
    return communication ? communication->GetCommunicationOptimizer() : nullptr;
}

// Running the pre-edit or post-edit actions of the queued request: one caption on one view.
std::wstring BuildEditActionPage() {
    CComPtr<IXMLDOMDocument2> page =
        GetXMLLoader().LoadFromString(kEditActionPageTemplate, false, GetNullNamespaceManager());
    CUILayoutDescriptionWriter writer(page);
    writer.AddGenericView(1, 0, false, 0);
    writer.AddCaptionControl(1, CStringUtilities::Trim(GetText(L"DTMCOREIMPL_EDITACTION_RUN")));
    CComBSTR xml;
    xmlcom::Check(page->get_xml(&xml), page.p);
    return com::BstrText(xml);
}

} // namespace

void ResetCommunicationOptimizer(IDeviceModel* model) {
    if (ICommunicationOptimizer* optimizer = OptimizerOf(model))
        optimizer->Clear();
}

CEditSessions::CEditSessions(ICoreContext& context, ICommandQueue& queue, IDeviceIdentity& identity,
                             IEditActionHost& host)
    : m_context(context), m_queue(queue), m_identity(identity), m_host(host) {}

bool CEditSessions::IsOnlineMode(LONG mode) {
    return mode == 0 || mode == 2;
}

// A pending mark whose read never gets queued would hold back every later read of the command.
bool CEditSessions::QueueRead(std::unique_ptr<CommandRequest> request, ULONG parameterId, bool front) {
    ICommunicationOptimizer* optimizer = OptimizerOf(m_context.DeviceModel());
    if (!optimizer)
        return m_queue.Queue(std::move(request), front);
    const auto id = static_cast<LONG>(parameterId);
    if (!optimizer->IsReadNeeded(id))
        return true;
    if (!m_queue.Queue(std::move(request), front)) {
        optimizer->RemoveReadCommandParameters(id);
        return false;
    }
    optimizer->Insert(id);
    return true;
}

HRESULT CEditSessions::_ExecutePreEditAction(LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                             VARIANT_BOOL* result) {
    return QueueControlEditAction(EDIT_READ, mode, control, parameterId, front, result);
}

HRESULT CEditSessions::_ExecutePostEditAction(LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                              VARIANT_BOOL* result) {
    return QueueControlEditAction(EDIT_WRITE, mode, control, parameterId, front, result);
}

// The result is not written: the control learns of the value from the device model.
HRESULT CEditSessions::QueueControlEditAction(LONG action, LONG mode, BSTR control, LONG parameterId,
                                              VARIANT_BOOL front, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    CORE_UNCHECKED_ENTRY(m_context, L"").Logged(CEntryPoint::kNoStateCheck, [&] {
        auto request = std::make_unique<CommandRequest>(
            COMMAND_EDIT_ACTION, mode, action, CConversions::to_string(parameterId), com::BstrText(control));
        if (action == EDIT_READ) {
            QueueRead(std::move(request), static_cast<ULONG>(parameterId), front == VARIANT_TRUE);
        } else {
            if (ICommunicationOptimizer* optimizer = OptimizerOf(m_context.DeviceModel()))
                optimizer->RemoveReadCommandParameters(parameterId);
            m_queue.Queue(std::move(request), front == VARIANT_TRUE);
        }
    });
    return S_OK;
}

HRESULT CEditSessions::_CancelPreEditAction(BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result) {
    return CancelEditActions(EDIT_READ, control, allControls, result);
}

HRESULT CEditSessions::_CancelPostEditAction(BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result) {
    return CancelEditActions(EDIT_WRITE, control, allControls, result);
}

HRESULT CEditSessions::CancelEditActions(LONG action, BSTR control, VARIANT_BOOL allControls,
                                         VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    CORE_UNCHECKED_ENTRY(m_context, L"").Logged(CEntryPoint::kNoStateCheck, [&] {
        if (m_queue.IsRunning()) {
            CManageEditSessionPredicate predicate(action, com::BstrText(control),
                                                  allControls == VARIANT_TRUE);
            m_queue.RemoveIf(predicate);
            if (IDeviceModel* model = m_context.DeviceModel())
                ResetCommunicationOptimizer(model);
        }
    });
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT CEditSessions::_ManageEditSession(LONG mode, LONG action, BSTR data, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (m_queue.IsReleasing()) {
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, m_context.Dtm().GetTag(),
                        DTM_LOCATION(L"CDTMCoreImpl::_ManageEditSession - shutting down!!!"), L"", L"");
        return S_OK;
    }
    return CORE_UNCHECKED_ENTRY(m_context, L"").Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        const std::wstring text = com::BstrText(data);
        if (!m_queue.RefusesDeviceWork())
            m_queue.Start();
        if (action == EDIT_END && text == L"CancelConsistencyUpload") {
            IDeviceModel* model = m_context.DeviceModel();
            if (IOnlineConsistencyService* consistency =
                    model ? model->GetOnlineConsistencyService() : nullptr)
                consistency->Abort();
            m_identity.Forget();
            return S_OK;
        }
        if (m_queue.IsFull())
            return S_OK;
        *result = VARIANT_TRUE;
        auto request =
            std::make_unique<CommandRequest>(COMMAND_EDIT_ACTION, mode, action, text, std::wstring());
        if (IsOnlineMode(mode) && (action == EDIT_CANCEL_READS || action == EDIT_CANCEL_WRITES)) {
            CManageEditSessionPredicate predicate(action == EDIT_CANCEL_READS ? EDIT_READ : EDIT_WRITE);
            m_queue.RemoveIf(predicate);
            if (action == EDIT_CANCEL_READS)
                ResetCommunicationOptimizer(m_context.DeviceModel());
            return S_OK;
        }
        bool queued = false;
        switch (action) {
        case EDIT_OPEN:
            ResetCommunicationOptimizer(m_context.DeviceModel());
            queued = m_queue.Queue(std::move(request), true);
            break;
        case EDIT_READ:
            queued = QueueRead(std::move(request), CConversions::to_ulong(text, 10), false);
            break;
        case EDIT_WRITE:
            if (ICommunicationOptimizer* optimizer = OptimizerOf(m_context.DeviceModel()))
                optimizer->RemoveReadCommandParameters(static_cast<LONG>(CConversions::to_ulong(text, 10)));
            queued = m_queue.Queue(std::move(request), true);
            break;
        case EDIT_PRINT:
            queued = m_queue.Queue(std::move(request), true);
            break;
        case EDIT_PRE_EDIT_ACTIONS:
            if (!ViewHasPreEditActions(mode, text)) {
                *result = VARIANT_FALSE;
                return S_OK;
            }
            queued = AnnounceAndQueueEditActions(std::move(request));
            break;
        case EDIT_POST_EDIT_ACTIONS:
            if (!ParameterHasPostEditActions(mode, CConversions::to_int(text, 10))) {
                *result = VARIANT_FALSE;
                return S_OK;
            }
            queued = AnnounceAndQueueEditActions(std::move(request));
            break;
        default:
            queued = m_queue.Queue(std::move(request), false);
            break;
        }
        // A refused request is not done: the control must not wait for it.
        if (!queued)
            *result = VARIANT_FALSE;
        return S_OK;
    });
}

bool CEditSessions::ViewHasPreEditActions(LONG mode, const std::wstring& listOfControls) {
    IDeviceModel* model = m_context.DeviceModel();
    IUIService* ui = model ? model->GetUIService() : nullptr;
    if (!ui)
        return false;
    CComPtr<IXMLDOMDocument2> view = GetXMLLoader().LoadFromString(ui->GetViewData(mode, listOfControls),
                                                                   false, GetNullNamespaceManager());
    CComPtr<IXMLDOMElement> root;
    xmlcom::Check(view->get_documentElement(&root), view.p);
    if (!root || xmlcom::NodeName(root) != L"ViewData")
        return false;
    return CXMLUtilities::GetAttributeValue(root, L"", L"preEditActionFlag", false) == L"1";
}

bool CEditSessions::ParameterHasPostEditActions(LONG mode, LONG parameterId) {
    IDeviceModel* model = m_context.DeviceModel();
    CParameters* parameters = model ? model->GetParameters() : nullptr;
    if (!parameters)
        return false;
    CVirtualMemory* store = parameters->GetStore(mode);
    if (!store || !store->Contains(parameterId))
        return false;
    auto* parameter = dynamic_cast<CPrimitiveParameter*>(store->GetParameter(parameterId));
    return parameter && parameter->GetPostEditAction() != 0;
}

// The page goes out before the request is queued, so its 1601 cannot overtake it.
bool CEditSessions::AnnounceAndQueueEditActions(std::unique_ptr<CommandRequest> request) {
    if (m_queue.RefusesDeviceWork())
        return false;
    m_context.Dtm().GetUIManager().NotifyAll(NOTIFY_EDIT_ACTION_PAGE, BuildEditActionPage());
    if (m_queue.Queue(std::move(request), false))
        return true;
    // A page without its end would leave the controls waiting for actions that never run.
    m_context.Dtm().GetUIManager().NotifyAll(NOTIFY_EDIT_ACTIONS_ENDED, std::wstring());
    return false;
}

void CEditSessions::ExecuteEditAction(CommandRequest* request) {
    IDeviceModel* model = m_context.DeviceModel();
    if (!model || !request)
        return;
    const std::wstring text = request->text;
    const LONG mode = request->mode;
    const LONG action = request->action;
    try {
        const bool communication = m_context.Dtm().HasCommunication();
        if (IsOnlineMode(mode)) {
            if (communication) {
                if (action == EDIT_PRE_EDIT_ACTIONS)
                    m_host.RunPreEditActions(mode, text);
                else if (action == EDIT_POST_EDIT_ACTIONS)
                    RunPostEditActions(mode, CConversions::to_uint(text, 10));
                ExecuteManageEditSessionFromOnlineView(action, text);
            } else if (action == EDIT_PRINT) {
                RequestPrinting(text);
            }
            return;
        }
        switch (action) {
        case EDIT_PRINT:
            RequestPrinting(text);
            break;
        case EDIT_COMMIT:
            ApplyOfflineEditSession(mode);
            break;
        case EDIT_DISCARD:
            DiscardEditSession(mode);
            break;
        case EDIT_USER_DOCUMENTATION:
            RegisterUserDocumentation(text);
            break;
        case EDIT_AUDIT_EVENT:
            if (IAuditService* audit = model->GetAuditService(); audit && audit->StartAuditTransaction()) {
                audit->LogStandardAuditEvent(text);
                audit->StopAuditTransaction();
            }
            break;
        default:
            break;
        }
    } catch (...) {
        // Runs on the worker thread with no caller to answer; a failure ends only this action.
    }
}

void CEditSessions::RequestPrinting(const std::wstring& functionId) {
    if (IDocumentationService* documentation = m_context.DeviceModel()->GetDocumentationService())
        documentation->RequestPrint(CConversions::to_long(functionId, 10));
}

void CEditSessions::RegisterUserDocumentation(const std::wstring& userDocumentation) {
    IDocumentationService* documentation = m_context.DeviceModel()->GetDocumentationService();
    if (!documentation)
        return;
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(userDocumentation, true, GetNullNamespaceManager());
    const std::wstring functionId =
        CXMLUtilities::GetAttributeValue(document, L"//UserDocumentation", L"functionId", true);
    CComPtr<IXMLDOMNode> data = xmlcom::SelectSingleNode(document, L"//UserDocumentation/DocumentationData");
    if (!data)
        xmlcom::ThrowPointer();
    CComBSTR xml;
    xmlcom::Check(data->get_xml(&xml), data.p);
    documentation->RegisterFunctionDocumentation(static_cast<LONG>(CConversions::to_ulong(functionId, 10)),
                                                 com::BstrText(xml));
}

bool CEditSessions::ExecuteManageEditSessionFromOnlineView(LONG action, const std::wstring& text) {
    if (action == EDIT_END)
        return true;
    if (action == EDIT_PRINT) {
        RequestPrinting(text);
        return true;
    }
    m_identity.EnsureOnlineDataSet();
    if (m_identity.State() != IDeviceIdentity::kConfirmed)
        return false;
    // The communication service tells the controls of its failures itself.
    try {
        if (action == EDIT_READ || action == EDIT_WRITE) {
            if (ICommunication* communication = m_context.DeviceModel()->GetCommunicationService()) {
                CCommunicationRequest request(action == EDIT_READ ? REQUEST_READ : REQUEST_WRITE,
                                              static_cast<LONG>(CConversions::to_ulong(text, 10)),
                                              std::wstring());
                communication->HandleCommunicationRequest(&request);
            }
        } else {
            m_host.ExecuteDeviceCommand(action, text);
        }
    } catch (...) {
        // Reported by the communication service; the action itself was accepted.
    }
    return true;
}

void CEditSessions::RunPreEditActions(LONG mode, const std::wstring& listOfControls) {
    if (!ExpectedDeviceConnected())
        m_context.Dtm().SignalError(GetText(L"PREEDIT_ACTION_DEVICE_DISCONNECT"));
    else if (IUIService* ui = m_context.DeviceModel()->GetUIService())
        ui->ExecutePreEditActions(mode, listOfControls);
    m_context.Dtm().GetUIManager().NotifyAll(NOTIFY_EDIT_ACTIONS_ENDED, std::wstring());
}

void CEditSessions::RunPostEditActions(LONG mode, ULONG parameterId) {
    if (!ExpectedDeviceConnected())
        m_context.Dtm().SignalError(GetText(L"POSTEDIT_ACTION_DEVICE_DISCONNECT"));
    else if (IUIService* ui = m_context.DeviceModel()->GetUIService())
        ui->ExecutePostEditAction(mode, static_cast<LONG>(parameterId));
    m_context.Dtm().GetUIManager().NotifyAll(NOTIFY_EDIT_ACTIONS_ENDED, std::wstring());
}

bool CEditSessions::ExpectedDeviceConnected() {
    IIdentificationService* identification = m_context.DeviceModel()->GetIdentificationService();
    return identification && identification->IsExpectedDeviceTypeConnected();
}

void CEditSessions::ApplyOfflineEditSession(LONG mode) {
    if (mode != CParameters::OFFLINE_STORE)
        return;
    IDeviceModel* model = m_context.DeviceModel();
    IParameterBufferAdministration* buffers = model->GetParameters()->GetStore(mode);
    if (!buffers)
        return;
    const bool changed = buffers->HasChanges();
    buffers->Commit();
    if (IAuditService* audit = model->GetAuditService(); audit && audit->StartAuditTransaction()) {
        audit->CommitCachedAuditEvents();
        audit->StopAuditTransaction();
    }
    if (changed) {
        CDTMBase& dtm = m_context.Dtm();
        dtm.SetDataSetState(1);
        dtm.GetPersistenceManager().SetDirty();
        dtm.GetPersistenceManager().RequestSaveIfModified();
    }
}

void CEditSessions::DiscardEditSession(LONG mode) {
    IDeviceModel* model = m_context.DeviceModel();
    IParameterBufferAdministration* buffers = model->GetParameters()->GetStore(mode);
    if (!buffers)
        return;
    buffers->DiscardChanges();
    if (IAuditService* audit = model->GetAuditService())
        audit->DiscardCachedAuditEvents();
}
