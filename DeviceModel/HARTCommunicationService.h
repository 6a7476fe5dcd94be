// CHARTCommunicationService: one command execution is one HART transaction under the HART access
// ownership, with busy retries, command 48, response-code reports and device status.
#pragma once

#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/HARTStatus.h"
#include "DeviceModel/UIManagerInterfaces.h"

#include <functional>
#include <string>

class IDeviceIdentityGate;
class IHartAccess;

// The HART command level, also used by the method built-ins that send commands.
class IHARTCommunication {
public:
    virtual ~IHARTCommunication() = default;
    // Busy replies (code 32) are repeated after 200 ms up to the retry limit; the reply is then
    // analysed (command 48, NOTIFY_COMMUNICATION_ERROR and NOTIFY_RESPONSE_CODE_INFO, message box). A failed
    // transaction throws after it was logged and shown to the frame.
    virtual CHARTStatus ExecuteCommand(const CCommandIdentifier& identifier) = 0;
    virtual void SetResponseCodeAnalysisSuppressed(bool suppressed) = 0;
    // One transaction without retry or analysis; the reply's data bytes as hexadecimal text.
    virtual std::wstring ExecuteCommandRaw(const CCommandIdentifier& identifier, CHARTStatus& status) = 0;
};

// Lives on the command worker thread, which is the only caller: one command at a time, no lock.
// The HART access ownership is held only for the exchange itself, so an analysis or a message
// box does not block other device users.
class CHARTCommunicationService : public CCommunicationService, public IHARTCommunication {
public:
    static constexpr DWORD ACCESS_TIMEOUT_MS = 10000;
    static constexpr DWORD RAW_ACCESS_TIMEOUT_MS = 5000;
    static constexpr DWORD RETRY_PAUSE_MS = 200;
    static constexpr BYTE RESPONSE_CODE_BUSY = 32;
    static constexpr BYTE MORE_STATUS_AVAILABLE = 0x10;

    // Creates the command assembler and the communication optimizer.
    CHARTCommunicationService(CParameters& registry, ICommonServices* commonServices,
                              IDTMNotification* notification, IUserDialog* userDialog, IUIManager* uiManager);

    // ICommunication.
    void HandleCommunicationRequest(CCommunicationRequest* request) override;
    // Takes the HART access object of HART base-library interfaces; anything else changes nothing.
    void SetBaseLibraryInterfaces(CBaseLibraryInterfaces* interfaces) override;

    // ICommandBasedCommunication.
    void ExecuteReadCommand(const CCommandIdentifier& identifier) override;
    // 1 when the device accepted the write (response code 0).
    BYTE ExecuteWriteCommand(const CCommandIdentifier& identifier) override;
    // The selector's identifier, after its index values were written into the index parameters.
    CCommandIdentifier GetCommandIdentifierForParameterRead(LONG parameterId) override;
    CCommandIdentifier GetCommandIdentifierForParameterWrite(LONG parameterId) override;

    // IHARTCommunication.
    CHARTStatus ExecuteCommand(const CCommandIdentifier& identifier) override;
    void SetResponseCodeAnalysisSuppressed(bool suppressed) override { m_analysisSuppressed = suppressed; }
    std::wstring ExecuteCommandRaw(const CCommandIdentifier& identifier, CHARTStatus& status) override;

    void SetHartAccess(IHartAccess* access) { m_pHartAccess = access; }
    IHartAccess* GetHartAccess() const { return m_pHartAccess; }
    ULONG GetRetryCounter() const { return m_retryCounter; }
    // The status of the last transaction's reply; false when it got none (or none was sent yet).
    // Lets a caller judge a reply by its response-code class. On the thread that sends.
    bool GetLastStatus(CHARTStatus& status) const {
        status = m_lastStatus;
        return m_hasLastStatus;
    }
    ULONG GetRetryLimit() const { return m_retryLimit; }
    // Replaces the pause between busy retries (Sleep on the calling thread), for tests.
    void SetRetryPause(std::function<void(DWORD)> pause) { m_retryPause = std::move(pause); }

private:
    CHARTStatus ExecuteCommandOnce(const CCommandIdentifier& identifier);
    CHARTStatus HandleBusyRetry(const CCommandIdentifier& identifier, const CHARTStatus& status);
    // Each lets the answer's held notifications go before it waits (a further command, a message).
    void AnalyseDataExchangeStatus(const CCommandIdentifier& identifier, const CHARTStatus& status,
                                   CHeldNotifications& answer);
    void CheckMoreStatusAvailable(const CCommandIdentifier& identifier, const CHARTStatus& status,
                                  CHeldNotifications& answer);
    void SignalCommunicationError(const CHARTStatus& status);
    void AnalyseResponseCode(const CCommandIdentifier& identifier, const CHARTStatus& status,
                             CHeldNotifications& answer);
    void ShowResponseCodeMessage(LONG type, const std::wstring& text);
    void WriteDeviceStatus(const CHARTStatus& status);
    // Before the ownership: the gate's answer (its check may show a message); true without a gate.
    bool ConfirmDevice();
    // Under the ownership: without a gate a lost connection is made again; with one only the
    // connection it confirmed will do (578 otherwise), since a new one may reach another device.
    void RequireConnection();
    CCommandIdentifier GetIdentifier(LONG parameterId, bool write);
    void SetIndexValue(LONG parameterId, LONG value);

    IHartAccess* m_pHartAccess = nullptr;
    IDeviceIdentityGate* m_pIdentityGate = nullptr;
    bool m_analysisSuppressed = false;
    ULONG m_retryCounter = 0;
    CHARTStatus m_lastStatus;
    bool m_hasLastStatus = false;
    ULONG m_retryLimit = 10;
    std::function<void(DWORD)> m_retryPause;
};

// The "ResponseCodeInfo" text of NOTIFY_RESPONSE_CODE_INFO.
std::wstring BuildResponseCodeInfo(LONG commandNumber, LONG transactionNumber, LONG responseCode, LONG type,
                                   const std::wstring& description);
