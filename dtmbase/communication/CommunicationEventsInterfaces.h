// The provider's own sides of the FDT communication: the event entries the COM sink forwards to,
// and the per-thread hold on the parent's interface.
#pragma once

#include <string>

// Called on the events thread, one call at a time; an entry lets no exception out.
class _IFdtCommunicationEvents {
public:
    virtual ~_IFdtCommunicationEvents() = default;
    virtual void NotifyAbort(const std::wstring& communicationReference) = 0;
    virtual void NotifyConnectResponse(const std::wstring& invokeId, const std::wstring& response) = 0;
    virtual void NotifyDisconnectResponse(const std::wstring& invokeId, const std::wstring& response) = 0;
    virtual void NotifyTransactionResponse(const std::wstring& invokeId, const std::wstring& response) = 0;
};

class _IFdtCommunicationEvents2 {
public:
    virtual ~_IFdtCommunicationEvents2() = default;
    virtual void NotifyConnectResponseWithVersion(const std::wstring& invokeId,
                                                  const std::wstring& fdtVersion,
                                                  const std::wstring& response) = 0;
};

// Keeps the parent's interface for one thread across a run of commands (the command worker).
class IOptimizable {
public:
    virtual ~IOptimizable() = default;
    virtual void Attach() = 0;
    virtual void Detach() = 0;
};
