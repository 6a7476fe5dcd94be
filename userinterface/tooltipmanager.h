// Tooltips over the controls of a view. Views do not subclass their controls for their tooltip, so
// a mouse hook on the user-interface thread relays the mouse messages aimed at the children of a
// registered window to that window's tooltip control (TTM_RELAYEVENT).
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Hook.h"
#include "platform/win32/WindowImpl.h"

// Class operations over the calling thread's registry and hook. Every user control installs the
// hook when its user interface is created and uninstalls it when its window goes; the hook and the
// registry stay while any control of the thread still has its user interface. A view registers its
// tooltip control while it is activated and unregisters it before the tooltip goes away: the hook
// reads the tooltip's window from the registered object. User-interface thread only.
class CToolTipManager {
public:
    virtual ~CToolTipManager() = default;

    // Installs the hook unless it is; true (one more user) when it is installed afterwards.
    static bool Install();
    // One user fewer; with the last, the hook goes and the registry is emptied.
    static void Uninstall();
    // Relays the mouse messages of the window's children (not of the window itself) to the
    // tooltip. False for a null tooltip or one already registered, which keeps its window.
    static bool RegisterToolTip(HWND window, const CWindow* toolTip);
    // False when the tooltip was not registered.
    static bool UnregisterToolTip(const CWindow* toolTip);

    // Whether the calling thread's mouse hook is installed.
    static bool IsInstalled();

private:
    static LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam);
};
