// An enumeration parameter as a drop-down list: label, state icon, list and unit in one row. The
// control object is the list's window.
#pragma once

#include "userinterface/choicelist.h"
#include "userinterface/fdtcontrolbase.h"

#include "platform/win32/WindowImpl.h"

#include <string>
#include <vector>

class CFdtComboBoxControl : public CWindowImpl<CFdtComboBoxControl, CWindow, CControlWinTraits>,
                            public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"COMBOBOX")

    BEGIN_MSG_MAP(CFdtComboBoxControl)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    // The opened list is this many selection fields high.
    static constexpr int kVisibleItems = 7;

    CFdtComboBoxControl(int controlId, IApplicationView* parentView, IUIController* controller,
                        bool iconToolTips);
    ~CFdtComboBoxControl() override;

    void CreateControl() override;
    void DestroyControl() override;
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtComboBoxControl"; }
    // Never fires. An enabled or visible text that does not convert raises its conversion error
    // with the steps before it kept.
    void SetControlData(IXMLDOMNode* node) override;
    void UpdateEnabledState() override;

    SIZE GetSize() override { return GetItemSize(ItemWindows()); }
    POINT GetPosition() override { return GetItemPosition(ItemWindows()); }
    void MoveTo(int x, int y) override { MoveItemTo(ItemWindows(), x, y); }

    // In place of CreateControl, over a dialog's windows, which stay the dialog's; handles that are
    // no windows are skipped. A disabled combo box makes the control read-only.
    void AttachWindows(HWND label, HWND icon, HWND comboBox, HWND unit);
    void SetUnit(const std::wstring& text) { SetWindowTextOf(m_unit, text); }
    // Replaces the items by the captions, in order.
    void SetChoices(const CChoiceList& choices);
    void ShowControl(bool visible);

    HWND GetLabelWindow() const { return m_label; }
    HWND GetUnitWindow() const { return m_unit; }
    HWND GetIconWindow() const { return m_icon; }

protected:
    // The value step of ControlData: the list index of the value, -1 for none.
    virtual void SelectValue(int index, bool hasValue);
    // The combo box set event of the current selection; a reply becomes the semantic error.
    void FireSelectionEvent();
    // The opened list shows kVisibleItems items.
    void OnDropDown();

    bool m_blockEvents = false;

private:
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    void OnSelChange();
    std::vector<HWND> ItemWindows() const { return {m_label, m_icon, m_hWnd, m_unit}; }

    HWND m_label = nullptr;
    HWND m_unit = nullptr;
    HWND m_icon = nullptr;
    CChoiceList m_choices;
};
