// CCommunicationService: parameter reads and writes as command executions, with the rules around
// them (visibility, handling, actions, unit pre-reads, dependent re-reads, failure reports).
#pragma once

#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/CommunicationOptimizer.h"

#include <memory>
#include <string>

class CBaseException;
class CCommand;
class CParameters;
class CPrimitiveParameter;
class ICommonServices;
class IDTMNotification;
class IUIManager;
class IUserDialog;

// The command execution itself is the subclass's (HART). Lives on the command worker thread,
// which is the only caller; no lock. Reads recurse on that thread (units before, dependents
// after).
class CCommunicationService : public ICommunication, public ICommandBasedCommunication {
public:
    // Nothing given is owned. The user dialog may be null (no message boxes).
    CCommunicationService(ICommonServices* commonServices, CParameters& registry,
                          IDTMNotification* notification, IUserDialog* userDialog, IUIManager* uiManager);
    CCommunicationService(const CCommunicationService&) = delete;
    CCommunicationService& operator=(const CCommunicationService&) = delete;
    ~CCommunicationService() override;

    // ICommunication.
    void ReadParameter(LONG parameterId) override;
    bool WillReadParameter(LONG parameterId) override;
    void WriteParameter(LONG parameterId, BYTE reRead) override;
    void HandleCommunicationRequest(CCommunicationRequest* request) override;
    ICommunicationOptimizer* GetCommunicationOptimizer() override { return m_optimizer.get(); }
    void SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer> optimizer) override;
    void SetOperations(IOperations* operations) override { m_pOperations = operations; }

    // ICommandBasedCommunication.
    CCommandAssembler* GetCommandAssembler() override { return m_assembler.get(); }
    CCommandSelector* GetCommandSelector() override { return m_selector.get(); }
    CCommandIdentifier GetCommandIdentifierForParameterRead(LONG parameterId) override;
    CCommandIdentifier GetCommandIdentifierForParameterWrite(LONG parameterId) override;

    // Notification 1 "isCommunicating" on every change; failures are logged, never passed on.
    void SetIsCommunicating(bool communicating);
    bool IsCommunicating() const { return m_communicating; }
    // Whether the command execution announces its communicating state (on by default).
    void SetCommunicatingNotification(bool on) { m_notifyCommunicating = on; }
    bool GetCommunicatingNotification() const { return m_notifyCommunicating; }
    bool IsReReadingDependents() const { return m_reReading; }

    // Reports a failed exchange with the HART access object and throws "Error during
    // communication with synchronizer!".
    [[noreturn]] void SignalSyncronizerCommunicationError(const CBaseException& error);

    // The action runners of the subclass. A failed action throws CBaseException (512).
    void ExecutePossiblePreReadActions(CCommand* command, LONG transaction);
    void ExecutePostReadActions(CCommand* command, LONG transaction);
    void ExecutePreWriteActions(CCommand* command, LONG transaction);
    void ExecutePostWriteActions(CCommand* command, LONG transaction);
    // Each answers false, after an error entry, when the action's method failed; true without an
    // operations object, without the parameter or without an action.
    bool ExecutePreReadAction(LONG parameterId);
    bool ExecutePostReadAction(LONG parameterId);
    bool ExecutePreWriteAction(LONG parameterId);
    bool ExecutePostWriteAction(LONG parameterId);

protected:
    void SetCommandAssembler(std::unique_ptr<CCommandAssembler> assembler) {
        m_assembler = std::move(assembler);
    }
    void LogError(const std::wstring& message, const std::wstring& details) const;
    void LogWarning(const std::wstring& message, const std::wstring& details) const;
    void LogTrace(const std::wstring& message, const std::wstring& details) const;

    CParameters& m_registry;
    IDTMNotification* m_pNotification;
    IUserDialog* m_pUserDialog;
    std::unique_ptr<CCommandSelector> m_selector;
    std::unique_ptr<CCommandAssembler> m_assembler;
    ICommonServices* m_pCommonServices;
    std::unique_ptr<ICommunicationOptimizer> m_optimizer;
    IUIManager* m_pUIManager;

private:
    enum class Action { PreRead, PostRead, PreWrite, PostWrite };

    void ReReadDependentParameters(LONG parameterId);
    bool IsReadAllowed(CPrimitiveParameter& parameter);
    bool ExecuteAction(LONG parameterId, Action action, const wchar_t* location);
    void RunRequestOrResponseActions(CCommand* command, LONG transaction, Action action,
                                     const wchar_t* location);
    // Ends by rethrowing the failure with the location added.
    void ReportFailure(LONG parameterId, bool read, CBaseException& error, const std::wstring& location);
    void Log(LONG level, const std::wstring& message, const std::wstring& details) const;

    bool m_communicating = false;
    bool m_notifyCommunicating = true;
    IOperations* m_pOperations = nullptr;
    bool m_reReading = false;
};
