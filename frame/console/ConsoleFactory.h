// How the frame comes by the console control: as the class of the two ProgIDs it stands in for,
// or made directly for a ProgID that cannot be created.
#pragma once

#include "platform/com/ComPtr.h"

#include <string>

namespace frameconsole {

// Makes the console control creatable under the two ProgIDs it stands in for, unless the registry
// already knows classes of those names. Once per process; later calls do nothing.
void RegisterConsoleControls();

// A console control for a user interface of that ProgID: the online one for the online ProgID,
// else the offline one. Its IUnknown.
CComPtr<IUnknown> CreateConsoleControl(const std::wstring& progId);

// A DTMFunctionCall document for the function id.
std::wstring FunctionCall(LONG functionId);

} // namespace frameconsole
