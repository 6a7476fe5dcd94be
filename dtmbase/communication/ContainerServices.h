// IContainerServices: what the DTM asks of the frame application.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtFrame.h"

#include <string>
#include <vector>

// Implemented by the DTM base services. Any thread that has initialised COM: each operation
// fetches the frame's container for the calling thread. False, an empty text and null are the
// failure values of the operations that do not throw.
class IContainerServices {
public:
    virtual ~IContainerServices() = default;
    // True when the frame accepted to open the user interface of the function-call document.
    virtual bool OpenActiveXRequest(const std::wstring& functionCall) = 0;
    // Decoupled: posted to the frame's thread and answered at once.
    virtual bool CloseActiveXRequest(const std::wstring& invokeId, bool decoupled) = 0;
    virtual bool LockDataSet() = 0;
    virtual bool UnlockDataSet() = 0;
    virtual CComPtr<IUnknown> GetDTMForSystemTag(const std::wstring& systemTag) = 0;
    virtual bool ReleaseDTMForSystemTag(const std::wstring& systemTag) = 0;
    virtual bool IsProtocolRequired(const std::wstring& childSystemTag, const std::wstring& busCategory) = 0;
    // Appends to the list; the caller empties it first when it must.
    virtual void GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                               std::vector<std::wstring>& systemTags) = 0;
    // The frame's answer document, empty on failure.
    virtual std::wstring UserDialog(const std::wstring& userMessage) = 0;
    virtual CComPtr<IFdtContainer> GetFdtContainer() = 0;
    // The three topology operations throw CBaseException (540, 582, 583).
    virtual void GetChildren(const std::wstring& channelName, std::vector<std::wstring>& systemTags) = 0;
    virtual void DeleteChild(const std::wstring& channelName, const std::wstring& childSystemTag) = 0;
    virtual std::wstring CreateChild(const std::wstring& channelName, const std::wstring& child) = 0;
};
