// A push button in a view; a click asks the edit model to start the button's action.
#pragma once

#include "userinterface/fdtcontrolbase.h"
#include "userinterface/iapplicationview.h"

#include "platform/ui/Controls.h"
#include "platform/win32/WindowImpl.h"

#include <string>

class CFdtButtonControl : public CWindowImpl<CFdtButtonControl, CWindow, CControlWinTraits>,
                          public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_BUTTONW)
    BEGIN_MSG_MAP(CFdtButtonControl)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    CFdtButtonControl(int controlId, IApplicationView* parentView, IUIController* controller);
    // The window must not outlive the object that handles its messages.
    ~CFdtButtonControl() override;
    CFdtButtonControl(const CFdtButtonControl&) = delete;
    CFdtButtonControl& operator=(const CFdtButtonControl&) = delete;

    void CreateControl() override;
    void DestroyControl() override;
    void SetLabel(const std::wstring& text) override { SetWindowTextOf(m_hWnd, text); }
    std::wstring GetControlType() override { return L"FdtButtonControl"; }
    // Tooltip, enabled flag and caption; an "enabled" that is no flag throws after the tooltip.
    void SetControlData(IXMLDOMNode* node) override;
    void UpdateEnabledState() override;

    // -1: none; the click still sends an event.
    void SetActionId(int actionId) { m_actionId = actionId; }
    // Works on a window the control neither created nor owns.
    void AttachWindow(HWND window);

    SIZE GetSize() override { return GetItemSize({m_hWnd}); }
    POINT GetPosition() override { return GetItemPosition({m_hWnd}); }
    void MoveTo(int x, int y) override { MoveItemTo({m_hWnd}, x, y); }

private:
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    void OnClicked();
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

    int m_actionId = -1;
};
