// An enumeration parameter as a drop-down list that reports the user's choice only once the user
// has finished choosing (list closed, focus lost or Return), and only when it differs from the
// DTM's value or the control is marked modified.
#pragma once

#include "userinterface/fdtcomboboxcontrol.h"

#include <string>

class CFdtCustomComboBoxControl : public CFdtComboBoxControl {
public:
    // Replaces the combo box's map: moving through the list fires nothing by itself.
    BEGIN_MSG_MAP(CFdtCustomComboBoxControl)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    END_MSG_MAP()

    using CFdtComboBoxControl::CFdtComboBoxControl;

    std::wstring GetControlType() override { return L"FdtCustomComboBoxControl"; }
    void SetControlData(IXMLDOMNode* node) override;
    // Marked modified, or the selection differs from the one the DTM's last value chose.
    bool IsChanged();

protected:
    void SelectValue(int index, bool hasValue) override;

private:
    LRESULT OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    void FireSelection();
    void UpdateState() { ShowFlagState(GetIconWindow(), IsChanged()); }

    // From the last ControlData that held a value.
    bool m_valueKnown = false;
    int m_rememberedSelection = -1;
};
