// The window a hosted control makes for itself when its container asks (IInPlaceControl): a child
// of the container's window of the control's own class, owned by the control. Internal to
// platform_ui.
#pragma once

#include "platform/ui/InPlaceControl.h"

namespace ui {

class CInPlaceWindow {
public:
    CInPlaceWindow() = default;
    ~CInPlaceWindow() { Destroy(); }
    CInPlaceWindow(const CInPlaceWindow&) = delete;
    CInPlaceWindow& operator=(const CInPlaceWindow&) = delete;

    // `style` beside WS_CHILD | WS_VISIBLE; `param` reaches the window procedure as the creation parameter.
    HRESULT Create(HWND parent, const RECT* rect, LPCWSTR windowClass, DWORD style, void* param,
                   HWND* window);
    HRESULT Get(HWND* window) const;
    HRESULT Move(const RECT* rect) const;
    HRESULT Destroy();
    // The window procedure tells when the window goes by another hand (its parent's destruction).
    void Forget() { m_hwnd = nullptr; }
    HWND Handle() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

} // namespace ui
