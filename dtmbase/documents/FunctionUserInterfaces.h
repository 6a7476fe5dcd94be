// What the function entries need of the UI manager's registry of open user controls.
#pragma once

#include "platform/base/Types.h"

#include <string>

class IFunction;

// Implemented by the DTM base's UI manager beside IUIManager. Any thread; takes the manager's lock.
class IUIControlRegistry {
public:
    virtual ~IUIControlRegistry() = default;
    // True while a control is registered under "<ProgID>.<function id>=FunctionId" or, for keys
    // without that ending, under the ProgID itself.
    virtual bool IsControlRegistered(const std::wstring& progId, LONG functionId) = 0;
    // Asks the frame to open the entry's user interface; true when the frame accepted.
    virtual bool CreateFunctionCall(IFunction* entry) = 0;
};
