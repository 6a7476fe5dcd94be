#include "customcontrols/fdtstaticcontrol.h"

#include "userinterface/iuicontroller.h"

#include "platform/ui/Controls.h"
#include "platform/win32/Window.h"

CFdtStaticControl::CFdtStaticControl(int controlId, IApplicationView* parentView, IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {}

// The window must not outlive the objects that handle its messages.
CFdtStaticControl::~CFdtStaticControl() {
    if (IsWindow())
        DestroyWindow();
}

void CFdtStaticControl::CreateControl() {
    RECT rect{0, 0, kSize.cx, kSize.cy};
    Create(ParentWindow(), rect, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    SetDefaultFont(m_hWnd);
    m_painter.SubclassWindow(m_hWnd);
    m_painter.SetStartColor(kStartColor);
    m_painter.SetEndColor(kEndColor);
}

void CFdtStaticControl::DestroyControl() {
    if (IsWindow())
        DestroyWindow();
}

void CFdtStaticControl::SetLabel(const std::wstring& text) {
    SetWindowTextOf(m_hWnd, text);
}

void CFdtStaticControl::UpdateEnabledState() {
    if (IsWindow())
        EnableWindow(m_controller && m_controller->IsEditingAllowed());
}
