// IOperations: the one door through which device methods are started, cancelled and answered.
#pragma once

#include "platform/base/Types.h"

#include <string>

class IMethod;

// Implemented by the method layer. Parameters hold it as the executor of their edit actions; the
// communication service runs read and write actions through it. A method runs on the thread that
// starts it; cancel, response and the state queries may come from other threads.
class IOperations {
public:
    virtual ~IOperations() = default;
    // Runs the method on the calling thread; always true, also when it was refused or unknown.
    virtual bool ExecuteMethod(LONG methodId, const std::wstring& argument) = 0;
    virtual bool ExecuteMethodByName(const std::wstring& name, const std::wstring& argument) = 0;
    virtual bool CancelMethod() = 0;
    virtual bool CanCancelMethod() = 0;
    virtual bool SetMethodResponse(const std::wstring& response) = 0;
    virtual IMethod* GetMethod(LONG methodId) = 0;
    virtual IMethod* GetMethodByName(const std::wstring& name) = 0;
    virtual bool IsMethodRunning() = 0;
};
