// The frame window of one hosted user interface: a top-level window whose client area is the
// control's own window, made in it through IInPlaceControl at the extent the control's template
// asks for. The window is made hidden, before the control is initialised; Show makes it visible.
// Its close (the system menu, a presentation backend's close) only asks: the frame decides.
// Frame thread only; the control's window goes with the object.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/ui/InPlaceControl.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/WindowImpl.h"

#include <functional>
#include <memory>
#include <string>

namespace frameservices {

class CUserInterfaceWindow {
public:
    // Null with the reason in *error when the control has no window of its own to give.
    static std::unique_ptr<CUserInterfaceWindow> Create(IUnknown* control, const std::wstring& caption,
                                                        std::string* error);
    ~CUserInterfaceWindow();
    CUserInterfaceWindow(const CUserInterfaceWindow&) = delete;
    CUserInterfaceWindow& operator=(const CUserInterfaceWindow&) = delete;

    HWND Window() const;
    HWND ControlWindow() const;
    void Show();
    // Called when the user closes the window; the window stays until the object goes.
    void OnCloseAsked(std::function<void()> handler);

private:
    class CFrameWindow;
    CUserInterfaceWindow();

    CFrameWindow* m_window; // the window's own: it goes after its last message
    CComPtr<IInPlaceControl> m_control;
};

} // namespace frameservices
