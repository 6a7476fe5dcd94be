// The frame's hosting of the DTMs' user interfaces: opens the control of a function (the ProgID the
// DTM names for it, else the console control), hands it a new invoke id, the function call and the
// DTM, and closes it when the DTM or the user asks. Frame thread only.
#pragma once

#include "frame/console/ConsoleControl.h"
#include "frame/services/FrameContainer.h"
#include "platform/fdt/FdtDtmObject.h"

#include <list>
#include <string>
#include <vector>

namespace frameconsole {

// The console control's classes, creatable under the two ProgIDs it stands in for unless the
// registry already knows classes of those names. Once per process; later calls do nothing.
void RegisterConsoleControls();

// A DTMFunctionCall document for the function id.
std::wstring FunctionCall(LONG functionId);

class CUserInterfaceHost {
public:
    struct OpenControl {
        std::wstring invokeId, systemTag, progId;
        CComPtr<IDtmActiveXControl> control;
        CComPtr<CConsoleControl> console; // null for a control of another class
    };

    // Serves the frame's IFdtActiveX: its open and close requests come here.
    void Attach(frameservices::CFrame& frame);

    // Opens the function's user interface on the DTM; null when it could not be created or
    // refused Init. The DTM's ProgID wins over `fallback` (the console control's mode).
    OpenControl* Open(const std::wstring& systemTag, const std::wstring& functionCall, IUnknown* dtm,
                      Mode fallback = Mode::Offline);
    // PrepareToRelease, then the control is dropped; false when it refused or is not open.
    bool Close(const std::wstring& invokeId);
    // Closes every control of the DTM (before its release); true when all agreed.
    bool CloseAll(const std::wstring& systemTag);

    OpenControl* Find(const std::wstring& invokeId);
    CConsoleControl* Console(const std::wstring& invokeId);
    const std::list<OpenControl>& Controls() const { return m_controls; }

private:
    std::list<OpenControl> m_controls;
    unsigned m_nextInvokeId = 1;
};

} // namespace frameconsole
