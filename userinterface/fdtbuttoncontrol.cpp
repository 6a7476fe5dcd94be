#include "userinterface/fdtbuttoncontrol.h"

#include "userinterface/globalutilities.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/uievents.h"

#include "common/XMLComHelpers.h"

CFdtButtonControl::CFdtButtonControl(int controlId, IApplicationView* parentView, IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {
    m_controlWidth = 180;
    m_controlHeight = 24;
}

CFdtButtonControl::~CFdtButtonControl() {
    if (IsSubclassed())
        UnsubclassWindow(TRUE);
    else if (IsWindow())
        DestroyWindow();
}

void CFdtButtonControl::CreateControl() {
    RECT rect{0, 0, m_controlWidth, m_controlHeight};
    if (Create(m_parentView->GetWindow(), rect, L"",
               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | BS_PUSHBUTTON))
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

void CFdtButtonControl::DestroyControl() {
    if (!IsSubclassed() && IsWindow())
        DestroyWindow();
}

void CFdtButtonControl::SetControlData(IXMLDOMNode* node) {
    ReadToolTip(node, m_hWnd);
    ReadEnabled(node);
    if (xmlcom::SelectSingleNode(node, L"./@label"))
        SetLabel(CGlobalUtilities::GetNodeValue(node, L"./@label", L""));
    UpdateEnabledState();
}

void CFdtButtonControl::UpdateEnabledState() {
    if (IsWindow())
        EnableWindow(IsEnabled());
}

void CFdtButtonControl::AttachWindow(HWND window) {
    SetSubclassed(true);
    if (::IsWindow(window))
        SubclassWindow(window);
}

LRESULT CFdtButtonControl::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    OnClicked();
    return 0;
}

void CFdtButtonControl::OnClicked() {
    if (!m_controller)
        return;
    CActionEventImpl event(m_actionId);
    event.SetResultData(m_tag);
    m_controller->FireEvent(&event);
}

LRESULT CFdtButtonControl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (IsSubclassed())
        UnsubclassWindow(TRUE);
    handled = FALSE;
    return 0;
}
