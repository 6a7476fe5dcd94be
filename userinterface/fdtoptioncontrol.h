// An enumeration parameter as a column of option buttons, one per choice.
#pragma once

#include "userinterface/attachedwindow.h"
#include "userinterface/choicelist.h"
#include "userinterface/fdtcontrolbase.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFdtOptionControl;

// The button of one choice; a click that ticks it hands its value to the owning control.
class COptionButton : public CAttachableButton<COptionButton> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"BUTTON")

    BEGIN_MSG_MAP(COptionButton)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    CHAIN_MSG_MAP(CAttachableButton<COptionButton>)
    END_MSG_MAP()

    COptionButton(const std::wstring& value, CFdtOptionControl* owner) : m_value(value), m_owner(owner) {}
    const std::wstring& GetValue() const { return m_value; }

private:
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);

    std::wstring m_value;
    CFdtOptionControl* m_owner;
};

class CFdtOptionControl : public CFdtControlBase {
public:
    CFdtOptionControl(int controlId, IApplicationView* parentView, IUIController* controller,
                      bool iconToolTips);
    ~CFdtOptionControl() override;

    void CreateControl() override;
    // The windows live until the control goes.
    void DestroyControl() override {}
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtOptionControl"; }
    // Never fires; the choices stay those of the element. An enabled text that does not convert
    // raises its conversion error.
    void SetControlData(IXMLDOMNode* node) override;
    void UpdateEnabledState() override;

    SIZE GetSize() override { return GetItemSize(ItemWindows()); }
    POINT GetPosition() override { return GetItemPosition(ItemWindows()); }
    void MoveTo(int x, int y) override { MoveItemTo(ItemWindows(), AllWindows(), x, y); }

    // Before CreateControl; without a selected choice the first is selected.
    void SetChoices(const CChoiceList& choices);
    // In place of CreateControl, over a dialog's windows, which stay the dialog's: the choices
    // become those whose radio button exists, the ticked one selected; a button the dialog
    // disabled stays disabled.
    void AttachWindows(HWND label, HWND icon, const std::vector<std::pair<CChoice, HWND>>& buttons);
    void EnableButtons(bool enabled);
    // The user ticked the button of the value.
    void OnOptionSelected(const std::wstring& value);

    HWND GetButtonWindow(size_t index) const {
        return index < m_buttons.size() ? m_buttons[index]->m_hWnd : nullptr;
    }

private:
    // Label, icon and the last button bound the item; every button moves with them.
    std::vector<HWND> ItemWindows() const;
    std::vector<HWND> AllWindows() const;
    void UpdateButtons();

    HWND m_label = nullptr;
    HWND m_icon = nullptr;
    bool m_blockEvents = false;
    CChoiceList m_choices;
    std::vector<std::unique_ptr<COptionButton>> m_buttons;
};
