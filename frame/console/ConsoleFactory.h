// How the frame comes by the console control: as the class of the two ProgIDs it stands in for,
// or made directly for a ProgID that cannot be created.
#pragma once

#include "frame/services/FrameContainer.h"
#include "platform/com/ComPtr.h"

#include <string>

namespace frameconsole {

// Makes the console control creatable under the classes and ProgIDs of the two user interfaces it
// stands in for, where no server is registered under them.
void RegisterConsoleControls();
// Switches the console's class off where a server has been registered since, on where it is gone.
void GiveWayToRegisteredServers();
// The frame's console control: the fallback for user interfaces that cannot be made, its classes
// giving way to servers registered later in the process.
void UseConsoleControl(frameservices::FrameSettings& settings);

// A console control for a user interface of that ProgID: the online one for the online ProgID,
// else the offline one. Its IUnknown.
CComPtr<IUnknown> CreateConsoleControl(const std::wstring& progId);

// A DTMFunctionCall document for the function id.
std::wstring FunctionCall(LONG functionId);

} // namespace frameconsole
