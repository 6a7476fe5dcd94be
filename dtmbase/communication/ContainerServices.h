// IContainerServices: what the DTM asks of its frame application: its user interfaces, the data
// set lock, user messages and the other DTMs of the frame's topology.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtFrame.h"

#include <string>
#include <vector>

// Implemented by the DTM base services. The operations that answer false, an empty text or null
// on failure never throw; the three child operations at the end throw CBaseException. Every
// operation that reaches another DTM is checked against the FDT 1.2.1 condition table first.
class IContainerServices {
public:
    virtual ~IContainerServices() = default;
    virtual bool OpenActiveXRequest(const std::wstring& functionCall) = 0;
    virtual bool CloseActiveXRequest(const std::wstring& invokeId, bool decoupled) = 0;
    virtual bool LockDataSet() = 0;
    virtual bool UnlockDataSet() = 0;
    // The other DTM's object, or null. Every call, one that finds nothing included, must be matched
    // by one ReleaseDTMForSystemTag.
    virtual CComPtr<IUnknown> GetDTMForSystemTag(const std::wstring& systemTag) = 0;
    virtual bool ReleaseDTMForSystemTag(const std::wstring& systemTag) = 0;
    virtual bool IsProtocolRequired(const std::wstring& childSystemTag, const std::wstring& busCategory) = 0;
    // Appends the system tags of the child nodes below the path, in the frame's order; the caller
    // empties the list first when it wants only these.
    virtual void GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                               std::vector<std::wstring>& systemTags) = 0;
    virtual std::wstring UserDialog(const std::wstring& userMessage) = 0;
    virtual CComPtr<IFdtContainer> GetFdtContainer() = 0;
    virtual void GetChildren(const std::wstring& channelName, std::vector<std::wstring>& systemTags) = 0;
    virtual void DeleteChild(const std::wstring& channelName, const std::wstring& childSystemTag) = 0;
    virtual std::wstring CreateChild(const std::wstring& channelName, const std::wstring& child) = 0;
};
