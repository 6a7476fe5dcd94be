// A parameter holding an IPv4 address in dotted text: label, state icon and the four-field
// address window, which is the control object's window.
#pragma once

#include "userinterface/fdtcontrolbase.h"

#include "platform/ui/IpAddress.h"
#include "platform/win32/WindowImpl.h"

#include <string>
#include <vector>

class CFdtIPAddressControl
    : public CWindowImpl<CFdtIPAddressControl, CIPAddressCtrlT<CWindow>, CControlWinTraits>,
      public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_IPADDRESSW)

    BEGIN_MSG_MAP(CFdtIPAddressControl)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    CFdtIPAddressControl(int controlId, IApplicationView* parentView, IUIController* controller,
                         bool iconToolTips);
    ~CFdtIPAddressControl() override;

    void CreateControl() override;
    void DestroyControl() override;
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtIPAddressControl"; }
    // Never fires. An address that is not four decimal fields of 0 to 255 shows 0.0.0.0; an
    // enabled or visible text that does not convert raises its conversion error.
    void SetControlData(IXMLDOMNode* node) override;
    void UpdateEnabledState() override;

    SIZE GetSize() override { return GetItemSize(ItemWindows()); }
    POINT GetPosition() override { return GetItemPosition(ItemWindows()); }
    void MoveTo(int x, int y) override { MoveItemTo(ItemWindows(), x, y); }

    // In place of CreateControl, over a dialog's windows, which stay the dialog's; handles that are
    // no windows are skipped. A disabled address window makes the control read-only.
    void AttachWindows(HWND label, HWND icon, HWND address);
    // The four fields in decimal, most significant first.
    std::wstring GetAddressText();
    void SetAddress(const std::wstring& text);
    void ShowControl(bool visible);

private:
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    void OnKillFocus();
    std::vector<HWND> ItemWindows() const { return {m_label, m_icon, m_hWnd}; }

    HWND m_label = nullptr;
    HWND m_icon = nullptr;
    bool m_blockEvents = false;
    // The address last received or reported.
    std::wstring m_value = L"0.0.0.0";
};
