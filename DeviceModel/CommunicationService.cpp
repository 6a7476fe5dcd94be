#include "DeviceModel/CommunicationService.h"

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "common/BaseException.h"
#include "common/AutoFlag.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/NotificationIds.h"

#include <set>

namespace {

bool CanRead(LONG handling) {
    return handling == HANDLING_READ || handling == HANDLING_READ_WRITE;
}

} // namespace

CCommunicationService::CCommunicationService(ICommonServices* commonServices, CParameters& registry,
                                             IDTMNotification* notification, IUserDialog* userDialog,
                                             IUIManager* uiManager)
    : m_registry(registry), m_pNotification(notification), m_pUserDialog(userDialog),
      m_selector(std::make_unique<CCommandSelector>(commonServices)), m_pCommonServices(commonServices),
      m_pUIManager(uiManager) {}

// The optimizer refers to the assembler and the selector, so it goes first.
CCommunicationService::~CCommunicationService() {
    m_optimizer.reset();
    m_assembler.reset();
    m_selector.reset();
}

void CCommunicationService::Log(LONG level, const std::wstring& message, const std::wstring& details) const {
    IDeviceModelLogger* logger = m_pCommonServices ? m_pCommonServices->GetLogger() : nullptr;
    if (logger)
        logger->Log(level, message, details);
}

void CCommunicationService::LogError(const std::wstring& message, const std::wstring& details) const {
    Log(0, message, details);
}

void CCommunicationService::LogWarning(const std::wstring& message, const std::wstring& details) const {
    Log(1, message, details);
}

void CCommunicationService::LogTrace(const std::wstring& message, const std::wstring& details) const {
    Log(3, message, details);
}

void CCommunicationService::SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer> optimizer) {
    m_optimizer = std::move(optimizer);
}

CCommandIdentifier CCommunicationService::GetCommandIdentifierForParameterRead(LONG parameterId) {
    return m_selector->GetCommandIdentifierForParameter(parameterId, 0);
}

CCommandIdentifier CCommunicationService::GetCommandIdentifierForParameterWrite(LONG parameterId) {
    return m_selector->GetCommandIdentifierForParameter(parameterId, 1);
}

void CCommunicationService::ReadParameter(LONG parameterId) {
    CBaseException failure;
    try {
        if (m_selector->HasReadCommand(parameterId) && !m_registry.Contains(parameterId)) {
            ExecuteReadCommand(GetCommandIdentifierForParameterRead(parameterId));
        } else {
            if (IsReadAllowed(*m_registry.GetPrimitiveParameter(parameterId)))
                ExecuteReadCommand(GetCommandIdentifierForParameterRead(parameterId));
        }
        if (m_optimizer)
            m_optimizer->Remove(parameterId);
    } catch (...) {
        failure = ConvertCaughtException(L"CCommunicationService::ReadParameter", DTM_SOURCE_FILE, __LINE__);
    }
    if (failure.IsSet())
        ReportFailure(parameterId, true, failure, DTM_LOCATION(L"CCommunicationService::ReadParameter"));
}

bool CCommunicationService::IsReadAllowed(CPrimitiveParameter& parameter) {
    return parameter.IsVisible() && m_selector->HasReadCommand(parameter.GetId()) &&
           CanRead(parameter.GetHandling());
}

// Only a parameter that the current store holds can be skipped; any other read goes on to the
// direct read or to its failure report.
bool CCommunicationService::WillReadParameter(LONG parameterId) {
    if (!m_registry.Contains(parameterId))
        return true;
    auto* parameter = dynamic_cast<CPrimitiveParameter*>(m_registry.GetParameter(parameterId));
    return !parameter || IsReadAllowed(*parameter);
}

void CCommunicationService::WriteParameter(LONG parameterId, BYTE reRead) {
    CBaseException failure;
    try {
        if (m_selector->HasWriteCommand(parameterId) && !m_registry.Contains(parameterId)) {
            ExecuteWriteCommand(GetCommandIdentifierForParameterWrite(parameterId));
        } else {
            CPrimitiveParameter* parameter = m_registry.GetPrimitiveParameter(parameterId);
            if (parameter->IsVisible() && HandlingAllowsWrite(parameter->GetHandling())) {
                ExecuteWriteCommand(GetCommandIdentifierForParameterWrite(parameterId));
                if (reRead == 1)
                    ReReadDependentParameters(parameterId);
            }
        }
    } catch (...) {
        failure = ConvertCaughtException(L"CCommunicationService::WriteParameter", DTM_SOURCE_FILE, __LINE__);
    }
    if (failure.IsSet())
        ReportFailure(parameterId, false, failure, DTM_LOCATION(L"CCommunicationService::WriteParameter"));
}

void CCommunicationService::ReportFailure(LONG parameterId, bool read, CBaseException& error,
                                          const std::wstring& location) {
    std::wstring message;
    try {
        if (m_registry.Contains(parameterId)) {
            const std::wstring label = GetText(m_registry.GetPrimitiveParameter(parameterId)->GetLabel());
            message = FormatLanguageText(
                GetText(read ? L"COMMUNICATION_SERVICE_ERROR_READING_PARAM" : L"ERROR_WRITING_PARAM"), label);
        } else {
            message = FormatLanguageText(GetText(L"COMMUNICATION_SERVICE_PARAM_NOT_EXIST"), parameterId);
        }
    } catch (...) {
        // Without a current store the parameter cannot be named.
        message = FormatLanguageText(GetText(L"COMMUNICATION_SERVICE_PARAM_NOT_EXIST"), parameterId);
    }
    LogError(read ? L"Error reading parameter" : L"Error writing parameter", message);
    if (m_pNotification)
        m_pNotification->SignalError(message);
    if (m_optimizer)
        m_optimizer->Clear();
    error.Rethrow(location);
}

void CCommunicationService::ReReadDependentParameters(LONG parameterId) {
    m_reReading = true;
    CAutoFlag reReading(&m_reReading);
    CPrimitiveParameter* parameter = m_registry.GetPrimitiveParameter(parameterId);
    const std::vector<CPrimitiveParameter*> dependents = parameter->GetDependentParameters();
    if (dependents.empty())
        return;
    if (!m_optimizer) {
        for (CPrimitiveParameter* dependent : dependents)
            ReadParameter(dependent->GetId());
        return;
    }
    std::set<LONG> collected;
    for (CPrimitiveParameter* dependent : dependents) {
        const LONG id = dependent->GetId();
        if (!WillReadParameter(id) || !m_optimizer->IsReadNeeded(id))
            continue;
        m_optimizer->Insert(id);
        collected.insert(id);
    }
    for (LONG id : collected)
        ReadParameter(id);
}

void CCommunicationService::HandleCommunicationRequest(CCommunicationRequest* request) {
    if (!request)
        return;
    switch (request->m_kind) {
    case REQUEST_READ:
        ReadParameter(request->m_parameterId);
        break;
    case REQUEST_WRITE:
        WriteParameter(request->m_parameterId, 1);
        break;
    default:
        LogError(L"Unknown request", L"CCommunicationService::HandleCommunicationRequest");
        break;
    }
}

void CCommunicationService::ExecutePossiblePreReadActions(CCommand* command, LONG transactionNumber) {
    CTransaction* transaction = command ? command->GetTransaction(transactionNumber) : nullptr;
    if (!transaction)
        return;
    const TransactionItems& items = transaction->GetResponseItems();
    for (const auto& item : items) {
        if (item->m_kind == ITEM_PARAMETER && !ExecutePreReadAction(item->m_parameterId))
            throw CBaseException(DTM_LOCATION(L"CCommunicationService::ExecutePossiblePreReadActions"),
                                 L"Error executing action", std::wstring());
    }
    if (m_reReading)
        return;
    std::set<LONG> responseIds;
    std::set<LONG> units;
    for (const auto& item : items) {
        if (item->m_kind != ITEM_PARAMETER)
            continue;
        responseIds.insert(item->m_parameterId);
        if (CPrimitiveParameter* unit =
                m_registry.GetPrimitiveParameter(item->m_parameterId)->GetUnitParameter())
            units.insert(unit->GetId());
    }
    for (LONG unit : units) {
        if (responseIds.count(unit))
            continue;
        if (m_optimizer && m_optimizer->IsReadNeeded(unit))
            m_optimizer->Insert(unit);
        ReadParameter(unit);
    }
}

void CCommunicationService::RunRequestOrResponseActions(CCommand* command, LONG transactionNumber,
                                                        Action action, const wchar_t* location) {
    CTransaction* transaction = command ? command->GetTransaction(transactionNumber) : nullptr;
    if (!transaction)
        return;
    const bool response = action == Action::PostRead;
    const TransactionItems& items =
        response ? transaction->GetResponseItems() : transaction->GetRequestItems();
    for (const auto& item : items) {
        if (item->m_kind != ITEM_PARAMETER)
            continue;
        bool done = false;
        switch (action) {
        case Action::PostRead:
            done = ExecutePostReadAction(item->m_parameterId);
            break;
        case Action::PreWrite:
            done = ExecutePreWriteAction(item->m_parameterId);
            break;
        case Action::PostWrite:
            done = ExecutePostWriteAction(item->m_parameterId);
            break;
        case Action::PreRead:
            done = ExecutePreReadAction(item->m_parameterId);
            break;
        }
        // Set, so that the read or write that ran the action reports it instead of passing it as done.
        if (!done)
            throw CBaseException(DTM_LOCATION(location), L"Error executing action", std::wstring());
    }
}

void CCommunicationService::ExecutePostReadActions(CCommand* command, LONG transaction) {
    RunRequestOrResponseActions(command, transaction, Action::PostRead,
                                L"CCommunicationService::ExecutePostReadActions");
}

void CCommunicationService::ExecutePreWriteActions(CCommand* command, LONG transaction) {
    RunRequestOrResponseActions(command, transaction, Action::PreWrite,
                                L"CCommunicationService::ExecutePreWriteActions");
}

void CCommunicationService::ExecutePostWriteActions(CCommand* command, LONG transaction) {
    RunRequestOrResponseActions(command, transaction, Action::PostWrite,
                                L"CCommunicationService::ExecutePostWriteActions");
}

bool CCommunicationService::ExecutePreReadAction(LONG parameterId) {
    return ExecuteAction(parameterId, Action::PreRead, L"CCommunicationService::ExecutePreReadAction");
}

bool CCommunicationService::ExecutePostReadAction(LONG parameterId) {
    return ExecuteAction(parameterId, Action::PostRead, L"CCommunicationService::ExecutePostReadAction");
}

bool CCommunicationService::ExecutePreWriteAction(LONG parameterId) {
    return ExecuteAction(parameterId, Action::PreWrite, L"CCommunicationService::ExecutePreWriteAction");
}

bool CCommunicationService::ExecutePostWriteAction(LONG parameterId) {
    return ExecuteAction(parameterId, Action::PostWrite, L"CCommunicationService::ExecutePostWriteAction");
}

bool CCommunicationService::ExecuteAction(LONG parameterId, Action action, const wchar_t* location) {
    if (!m_pOperations)
        return true;
    try {
        if (!m_registry.Contains(parameterId))
            return true;
        auto* parameter = dynamic_cast<IParameterAction*>(m_registry.GetParameter(parameterId));
        if (!parameter)
            return true;
        LONG actionId = 0;
        switch (action) {
        case Action::PreRead:
            actionId = parameter->GetPreReadAction();
            break;
        case Action::PostRead:
            actionId = parameter->GetPostReadAction();
            break;
        case Action::PreWrite:
            actionId = parameter->GetPreWriteAction();
            break;
        case Action::PostWrite:
            actionId = parameter->GetPostWriteAction();
            break;
        }
        if (actionId == 0)
            return true;
        return m_pOperations->ExecuteMethod(actionId, std::wstring());
    } catch (...) {
        const CBaseException error = ConvertCaughtException(location, DTM_SOURCE_FILE, __LINE__);
        LogError(L"Error executing action", error.GetDescription());
        return false;
    }
}

void CCommunicationService::SetIsCommunicating(bool communicating) {
    try {
        const bool changed = communicating != m_communicating;
        m_communicating = communicating;
        if (changed && m_pUIManager)
            m_pUIManager->NotifyAll(NOTIFY_DTM_INFO, std::wstring(L"<DTMInfo isCommunicating='") +
                                                         (communicating ? L"1" : L"0") + L"' />");
    } catch (...) {
        ConvertCaughtException(L"CCommunicationService::SetIsCommunicating", DTM_SOURCE_FILE, __LINE__);
        LogError(L"Unknown Error", L"CCommunicationService::SetIsCommunicating");
    }
}

void CCommunicationService::SignalSyncronizerCommunicationError(const CBaseException& error) {
    if (m_pCommonServices && m_pCommonServices->GetLogger())
        LogError(L"Error during communication with synchronizer!", error.Format(L"%s %m %d"));
    if (m_pNotification)
        m_pNotification->SignalError(GetText(L"DEVICE_COMMUNICATION_ERROR"));
    if (m_optimizer)
        m_optimizer->Clear();
    SetIsCommunicating(false);
    throw CBaseException(DTM_LOCATION(L"CCommunicationService::SignalSyncronizerCommunicationError"),
                         L"Error during communication with synchronizer!", std::wstring());
}
