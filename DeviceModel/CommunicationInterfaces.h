// The communication service's two interfaces and the request record the DTM object hands it.
#pragma once

#include "DeviceModel/CommandIdentifier.h"
#include "platform/base/Types.h"

#include <memory>
#include <string>

class CBaseLibraryInterfaces;
class CCommandAssembler;
class CCommandSelector;
class ICommunicationOptimizer;
class IOperations;

enum CommunicationRequestKind : LONG {
    REQUEST_READ = 0,
    REQUEST_WRITE = 1,
    // The second text is a "CommandIdentifier" document naming the command to execute.
    REQUEST_EXECUTE_COMMAND = 2,
};

// Built by the DTM object on the command worker thread, handed over once and destroyed after.
class CCommunicationRequest {
public:
    // Read and write requests of the edit sessions.
    CCommunicationRequest(LONG kind, LONG parameterId, const std::wstring& firstText)
        : m_kind(kind), m_firstText(firstText), m_parameterId(parameterId) {}
    // Command requests: the document as second text.
    CCommunicationRequest(LONG kind, const std::wstring& secondText, const std::wstring& firstText)
        : m_kind(kind), m_firstText(firstText), m_secondText(secondText) {}
    virtual ~CCommunicationRequest() = default;

    LONG m_kind;
    std::wstring m_firstText;
    std::wstring m_secondText;
    LONG m_parameterId = 0;
};

// Parameter reads and writes against the device. Every failure of a read or write reaches the
// caller as a CBaseException after it was logged and shown to the frame. Command worker thread.
class ICommunication {
public:
    virtual ~ICommunication() = default;
    virtual void ReadParameter(LONG parameterId) = 0;
    // reRead 1: the parameters that depend on the written one are read afterwards.
    virtual void WriteParameter(LONG parameterId, BYTE reRead) = 0;
    // Null does nothing.
    virtual void HandleCommunicationRequest(CCommunicationRequest* request) = 0;
    virtual ICommunicationOptimizer* GetCommunicationOptimizer() = 0;
    // Takes ownership; the previous optimizer is deleted.
    virtual void SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer> optimizer) = 0;
    virtual void SetBaseLibraryInterfaces(CBaseLibraryInterfaces* interfaces) = 0;
    // Not owned.
    virtual void SetOperations(IOperations* operations) = 0;
    // Whether ReadParameter would ask the device for this parameter. Whoever plans reads ahead in
    // the optimizer asks first: a planned read that is then skipped would leave the neighbours it
    // carries pending and unread.
    virtual bool WillReadParameter(LONG) { return true; }
};

// The command level under the parameter reads and writes.
class ICommandBasedCommunication {
public:
    virtual ~ICommandBasedCommunication() = default;
    virtual CCommandAssembler* GetCommandAssembler() = 0;
    virtual CCommandSelector* GetCommandSelector() = 0;
    // Pre-read actions, the command, then the post-read actions whatever the outcome.
    virtual void ExecuteReadCommand(const CCommandIdentifier& identifier) = 0;
    // Pre-write actions, the command, and the post-write actions only after response code 0.
    virtual BYTE ExecuteWriteCommand(const CCommandIdentifier& identifier) = 0;
    virtual CCommandIdentifier GetCommandIdentifierForParameterRead(LONG parameterId) = 0;
    virtual CCommandIdentifier GetCommandIdentifierForParameterWrite(LONG parameterId) = 0;
};
