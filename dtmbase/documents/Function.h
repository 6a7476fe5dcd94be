// IFunction: one DTM function as the function manager sees it, and what the function entries
// that open a user interface need of the UI manager.
#pragma once

#include "platform/base/Types.h"

#include <string>

class IFunction {
public:
    virtual ~IFunction() = default;
    virtual LONG GetId() = 0;
    virtual bool IsEnabled(LONG operationPhase) = 0;
    virtual bool IsVisible(LONG operationPhase) = 0;
    virtual bool IsChecked(LONG operationPhase) = 0;
    virtual bool HasLabel() = 0;
    virtual std::wstring GetLabel() = 0;
};

// Implemented by the DTM base's UI manager beside IUIManager. Any thread.
class IFunctionUIManager {
public:
    virtual ~IFunctionUIManager() = default;
    // True while a user control is registered for the ProgID (any function) or for the ProgID
    // and this function id.
    virtual bool IsControlRegistered(const std::wstring& progId, LONG functionId) = 0;
    // Asks the frame to open a user interface for the function; true when the frame accepted.
    virtual bool CreateFunctionCall(IFunction& function) = 0;
};
