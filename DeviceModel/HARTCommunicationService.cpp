#include "DeviceModel/HARTCommunicationService.h"

#include "DeviceModel/AutoHARTAccessRelease.h"
#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/HartAccessInterfaces.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "DeviceModel/ValueWrapper.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/NamespaceManager.h"
#include "common/NotificationIds.h"
#include "common/Services.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/XmlEscape.h"
#include "fdtenums/FdtEnumTables.h"
#include "platform/base/Format.h"
#include "platform/com/Bstr.h"
#include "platform/win32/Thread.h"

namespace {

CBaseException DeviceRefused(const wchar_t* function) {
    return CBaseException(DTM_LOCATION(function), ERR_NO_CONNECTION,
                          L"The identity check did not confirm the connected device.");
}

void LogFailure(const CBaseException& failure) {
    GetLogger().Log(LOG_LEVEL_ERROR, std::wstring(), failure.GetLocation(), failure.GetDescription(),
                    failure.GetMessage());
}

} // namespace

std::wstring BuildResponseCodeInfo(LONG commandNumber, LONG transactionNumber, LONG responseCode, LONG type,
                                   const std::wstring& description) {
    return text::Format(
               L"<ResponseCodeInfo commandNumber=\"%d\" commandTransaction=\"%d\" responseCode=\"%d\" "
               L"responseCodeType=\"%d\" responseCodeDescription=\"",
               commandNumber, transactionNumber, responseCode, type) +
           EscapeAttributeAsWritten(description) + L"\" responseCodeHelp=\"\"/>\r\n";
}

CHARTCommunicationService::CHARTCommunicationService(CParameters& registry, ICommonServices* commonServices,
                                                     IDTMNotification* notification, IUserDialog* userDialog,
                                                     IUIManager* uiManager)
    : CCommunicationService(commonServices, registry, notification, userDialog, uiManager),
      m_retryPause([](DWORD ms) { Sleep(ms); }) {
    SetCommandAssembler(std::make_unique<CCommandAssembler>(this, commonServices, registry));
    SetCommunicationOptimizer(std::make_unique<CCommunicationOptimizer>(
        GetCommandSelector(), GetCommandAssembler(), commonServices ? commonServices->GetLookup() : nullptr));
}

void CHARTCommunicationService::HandleCommunicationRequest(CCommunicationRequest* request) {
    if (request && request->m_kind == REQUEST_EXECUTE_COMMAND) {
        CCommandIdentifier named;
        CCommandIdentifierHelper().ReadCommandIdentifier(request->m_secondText, named);
        ExecuteCommand(CCommandIdentifier(named.GetCommandNumber(), named.GetTransactionNumber()));
        return;
    }
    CCommunicationService::HandleCommunicationRequest(request);
}

void CHARTCommunicationService::SetBaseLibraryInterfaces(CBaseLibraryInterfaces* interfaces) {
    if (auto* hart = dynamic_cast<CHartBaseLibraryInterfaces*>(interfaces)) {
        m_pHartAccess = hart->m_pHartAccess;
        m_pIdentityGate = hart->m_pIdentityGate;
    }
}

bool CHARTCommunicationService::ConfirmDevice() {
    return !m_pIdentityGate || m_pIdentityGate->ConfirmDevice();
}

void CHARTCommunicationService::RequireConnection() {
    if (!m_pIdentityGate) {
        if (!m_pHartAccess->IsConnected())
            m_pHartAccess->Reconnect();
    } else if (!m_pIdentityGate->IsDeviceConfirmed()) {
        throw DeviceRefused(L"CHARTCommunicationService::RequireConnection");
    }
}

void CHARTCommunicationService::ExecuteReadCommand(const CCommandIdentifier& identifier) {
    CCommand* command = m_assembler->GetCommand(identifier.GetCommandNumber());
    ExecutePossiblePreReadActions(command, identifier.GetTransactionNumber());
    ExecuteCommand(identifier);
    ExecutePostReadActions(command, identifier.GetTransactionNumber());
}

BYTE CHARTCommunicationService::ExecuteWriteCommand(const CCommandIdentifier& identifier) {
    CCommand* command = m_assembler->GetCommand(identifier.GetCommandNumber());
    ExecutePreWriteActions(command, identifier.GetTransactionNumber());
    const CHARTStatus status = ExecuteCommand(identifier);
    if (!status.IsResponseCode(0))
        return 0;
    if (auto* dtmStatus = dynamic_cast<IDTMStatus*>(m_pNotification))
        dtmStatus->SetModifiedInDevice(true);
    ExecutePostWriteActions(command, identifier.GetTransactionNumber());
    return 1;
}

CHARTStatus CHARTCommunicationService::ExecuteCommand(const CCommandIdentifier& identifier) {
    try {
        return ExecuteCommandOnce(identifier);
    } catch (...) {
        // A failure anywhere in a chain of retries must not shorten the next command's retries.
        m_retryCounter = 0;
        throw;
    }
}

CHARTStatus CHARTCommunicationService::ExecuteCommandOnce(const CCommandIdentifier& identifier) {
    const bool announce = m_pUIManager && GetCommunicatingNotification();
    if (announce)
        SetIsCommunicating(true);
    std::wstring request;
    try {
        request = m_assembler->AssembleRequest(identifier);
    } catch (...) {
        // Passed on unchanged, but the user controls must not go on showing a transaction.
        if (announce)
            SetIsCommunicating(false);
        throw;
    }

    CHARTStatus status;
    CBaseException failure;
    bool refused = false;
    // The answer's values, the end of the talk and the response code reach a control together.
    CHeldNotifications answer(m_pUIManager);
    if (m_pHartAccess) {
        try {
            refused = !ConfirmDevice();
            if (refused)
                throw DeviceRefused(L"CHARTCommunicationService::ExecuteCommand");
            CAutoHARTAccessRelease access(m_pHartAccess, ACCESS_TIMEOUT_MS);
            RequireConnection();
            m_hasLastStatus = false;
            const std::wstring reply = m_pHartAccess->DataExchange(
                static_cast<BYTE>(identifier.GetCommandNumber() & 0xFF), request, status);
            answer.Hold();
            m_lastStatus = status;
            m_hasLastStatus = true;
            access.Release();
            WriteDeviceStatus(status);
            // An empty reply is decoded too: where the transaction declares response data it is a
            // short reply and must be refused like any other.
            if (status.m_value != 0)
                m_assembler->InvalidateResponseParameters(identifier);
            else
                m_assembler->DisassembleResponse(identifier, reply);
        } catch (...) {
            failure = ConvertCaughtException(std::wstring(), DTM_SOURCE_FILE, __LINE__);
        }
    }
    if (failure.IsSet()) {
        answer.Release();
        LogFailure(failure);
        if (m_optimizer)
            m_optimizer->Clear();
        SetIsCommunicating(false);
        // A refused device has been told to the user already.
        if (m_pNotification && !refused)
            m_pNotification->SignalError(GetText(L"COMMUNICATION_SERVICE_ERROR_COMM_SYNC"));
        failure.Rethrow(DTM_LOCATION(L"CHARTCommunicationService::ExecuteCommand"));
    }

    // A retry waits and talks again: what this answer changed is seen before.
    if (status.IsResponseCode(RESPONSE_CODE_BUSY))
        answer.Release();
    const CHARTStatus result = HandleBusyRetry(identifier, status);
    m_retryCounter = 0;
    if (announce)
        SetIsCommunicating(false);
    AnalyseDataExchangeStatus(identifier, status, answer);
    return result;
}

CHARTStatus CHARTCommunicationService::HandleBusyRetry(const CCommandIdentifier& identifier,
                                                       const CHARTStatus& status) {
    const LONG number = identifier.GetCommandNumber();
    const LONG transaction = identifier.GetTransactionNumber();
    if (status.IsResponseCode(RESPONSE_CODE_BUSY)) {
        if (m_retryCounter <= m_retryLimit) {
            LogWarning(
                text::Format(L"HART Command %d, Transaction %d failed because the device is busy. Retry to "
                             L"communicate.",
                             number, transaction),
                std::wstring());
            m_retryPause(RETRY_PAUSE_MS);
            ++m_retryCounter;
            return ExecuteCommand(identifier);
        }
        const std::wstring message =
            FormatLanguageText(GetText(L"COMMUNICATION_HART_RETRIES_EXCEEDED"), number, transaction);
        if (m_pNotification)
            m_pNotification->SignalError(message);
        LogError(message, std::wstring());
        return status;
    }
    if (m_retryCounter > 0 && status.IsResponseCode(0))
        LogWarning(text::Format(L"HART Command %d, Transaction %d: Retry of communication successful.",
                                number, transaction),
                   std::wstring());
    return status;
}

void CHARTCommunicationService::AnalyseDataExchangeStatus(const CCommandIdentifier& identifier,
                                                          const CHARTStatus& status,
                                                          CHeldNotifications& answer) {
    try {
        CheckMoreStatusAvailable(identifier, status, answer);
        SignalCommunicationError(status);
        if (!m_analysisSuppressed)
            AnalyseResponseCode(identifier, status, answer);
    } catch (...) {
        LogCaughtException(L"CHARTCommunicationService::AnalyseDataExchangeStatus", DTM_SOURCE_FILE, __LINE__,
                           L"CHARTCommunicationService::AnalyseDataExchangeStatus");
    }
}

void CHARTCommunicationService::CheckMoreStatusAvailable(const CCommandIdentifier& identifier,
                                                         const CHARTStatus& status,
                                                         CHeldNotifications& answer) {
    if (identifier.GetCommandNumber() == 48 || !(status.m_deviceStatus & MORE_STATUS_AVAILABLE) ||
        !m_assembler->GetCommand(48))
        return;
    answer.Release();
    ExecuteCommand(CCommandIdentifier(48, 0));
}

void CHARTCommunicationService::SignalCommunicationError(const CHARTStatus& status) {
    if (status.m_kind == STATUS_COMMUNICATION && status.m_value != 0 && m_pUIManager)
        m_pUIManager->NotifyAll(NOTIFY_COMMUNICATION_ERROR,
                                text::Format(L"%u", static_cast<ULONG>(status.m_value)));
}

void CHARTCommunicationService::AnalyseResponseCode(const CCommandIdentifier& identifier,
                                                    const CHARTStatus& status, CHeldNotifications& answer) {
    if (status.m_kind != STATUS_RESPONSE_CODE)
        return;
    const LONG number = identifier.GetCommandNumber();
    const LONG transactionNumber = identifier.GetTransactionNumber();
    auto* command = dynamic_cast<CHARTCommand*>(m_assembler->GetCommand(number));
    if (!command)
        return;
    auto* transaction = dynamic_cast<CHARTTransaction*>(command->GetTransaction(transactionNumber));
    if (!transaction)
        return;
    const LONG value = status.m_value;
    const CHARTResponseCode* code = transaction->GetResponseCode(value);
    if (!code)
        code = command->GetResponseCode(value);
    if (!code) {
        LogWarning(
            L"Unknown response code received",
            text::Format(L"No response code defined for Command %d Transaction %d. Command response was: %d",
                         number, transactionNumber, value));
        return;
    }
    const std::wstring description = GetText(code->GetDescriptionKey());
    if (m_pUIManager)
        m_pUIManager->NotifyAll(
            NOTIFY_RESPONSE_CODE_INFO,
            BuildResponseCodeInfo(number, transactionNumber, value, code->GetType(), description));
    answer.Release();
    if (value == 0)
        return;
    const std::wstring message =
        FormatLanguageText(GetText(L"HART_COMMUNICATION_SERVICE_RESPONSE_CODE_MESSAGE"), number,
                           transactionNumber, value, description);
    if (value != RESPONSE_CODE_BUSY)
        ShowResponseCodeMessage(code->GetType(), message);
    LogTrace(message, std::wstring());
}

void CHARTCommunicationService::ShowResponseCodeMessage(LONG type, const std::wstring& text) {
    if (type < 3 || type > 6 || !m_pUserDialog)
        return;
    m_pUserDialog->ShowDialog(fdtenums::MessageType::messageStop, GetText(L"RESPONSE_CODE"), text,
                              fdtenums::MessageButtons::buttonsOk, fdtenums::MessageButton::buttonOk);
}

void CHARTCommunicationService::WriteDeviceStatus(const CHARTStatus& status) {
    m_registry.SetValue(0, &status.m_deviceStatus, 1);
}

std::wstring CHARTCommunicationService::ExecuteCommandRaw(const CCommandIdentifier& identifier,
                                                          CHARTStatus& status) {
    const std::wstring request = m_assembler->AssembleRequest(identifier);
    if (!m_pHartAccess)
        return std::wstring();
    if (!ConfirmDevice())
        throw DeviceRefused(L"CHARTCommunicationService::ExecuteCommandRaw");
    std::wstring reply;
    try {
        CAutoHARTAccessRelease access(m_pHartAccess, RAW_ACCESS_TIMEOUT_MS);
        RequireConnection();
        m_hasLastStatus = false;
        reply = m_pHartAccess->DataExchange(static_cast<BYTE>(identifier.GetCommandNumber() & 0xFF), request,
                                            status);
        m_lastStatus = status;
        m_hasLastStatus = true;
        WriteDeviceStatus(status);
        if (status.m_value == 0 && !reply.empty())
            m_assembler->DisassembleResponse(identifier, reply);
    } catch (const CBaseException& error) {
        const LONG number = identifier.GetCommandNumber();
        INameLookup* lookup = m_pCommonServices ? m_pCommonServices->GetLookup() : nullptr;
        const std::wstring name =
            lookup ? lookup->GetName(CCommandStore::LookupIdOf(number)) : std::wstring();
        LogError(L"Error reading from device.",
                 text::Format(L"Error during execution of command %s; number %u transaction %u \n",
                              name.c_str(), static_cast<ULONG>(number),
                              static_cast<ULONG>(identifier.GetTransactionNumber())));
        SignalSyncronizerCommunicationError(error);
    }
    return reply;
}

CCommandIdentifier CHARTCommunicationService::GetCommandIdentifierForParameterRead(LONG parameterId) {
    return GetIdentifier(parameterId, false);
}

CCommandIdentifier CHARTCommunicationService::GetCommandIdentifierForParameterWrite(LONG parameterId) {
    return GetIdentifier(parameterId, true);
}

CCommandIdentifier CHARTCommunicationService::GetIdentifier(LONG parameterId, bool write) {
    const wchar_t* location = write ? L"CHARTCommunicationService::GetCommandIdentifierForParameterWrite"
                                    : L"CHARTCommunicationService::GetCommandIdentifierForParameterRead";
    CCommandIdentifier identifier;
    CBaseException failure;
    try {
        identifier = m_selector->GetCommandIdentifierForParameter(parameterId, write ? 1 : 0);
        for (const auto& [indexId, value] :
             write ? identifier.m_responseIndexValues : identifier.m_requestIndexValues)
            SetIndexValue(indexId, value);
    } catch (...) {
        failure = ConvertCaughtException(location, DTM_SOURCE_FILE, __LINE__);
    }
    if (!failure.IsSet())
        return identifier;
    INameLookup* lookup = m_pCommonServices ? m_pCommonServices->GetLookup() : nullptr;
    const std::wstring name = lookup ? lookup->GetName(parameterId) : std::wstring();
    const std::wstring message =
        failure.GetMessage() + text::Format(write ? L"\nCan't find an identifier to write parameter: %s."
                                                  : L"\nCan't find an identifier to read parameter: %s",
                                            name.c_str());
    CBaseException extended = failure.GetErrorCode() == ERR_NOT_SPECIFIED
                                  ? CBaseException(failure.GetLocation(), failure.GetDescription(), message)
                                  : CBaseException(failure.GetLocation(), failure.GetErrorCode(), message);
    LogFailure(extended);
    extended.Rethrow(DTM_LOCATION(location));
}

void CHARTCommunicationService::SetIndexValue(LONG parameterId, LONG value) {
    CParameterBase* parameter = m_registry.GetParameter(parameterId);
    CValueWrapper* wrapper = parameter ? parameter->GetValueWrapper() : nullptr;
    if (!wrapper)
        return;
    switch (wrapper->GetSize()) {
    case 1:
        wrapper->SetUChar(static_cast<BYTE>(value));
        break;
    case 2:
        wrapper->SetUShort(static_cast<USHORT>(value));
        break;
    case 3:
    case 4:
        wrapper->SetULong(static_cast<ULONG>(value));
        break;
    default:
        break;
    }
}
