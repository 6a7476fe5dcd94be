#include "customcontrols/fdtcustomcomboboxcontrol.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/win32/Input.h"

void CFdtCustomComboBoxControl::SetControlData(IXMLDOMNode* node) {
    m_valueKnown = false;
    m_rememberedSelection = -1;
    CFdtComboBoxControl::SetControlData(node);
}

void CFdtCustomComboBoxControl::SelectValue(int index, bool hasValue) {
    m_valueKnown = hasValue;
    m_rememberedSelection = index;
    CFdtComboBoxControl::SelectValue(index, hasValue);
}

bool CFdtCustomComboBoxControl::IsChanged() {
    if (IsModified())
        return true;
    return m_valueKnown && static_cast<int>(SendMessage(CB_GETCURSEL)) != m_rememberedSelection;
}

void CFdtCustomComboBoxControl::FireSelection() {
    if (!m_controller || m_blockEvents || !IsChanged())
        return;
    FireSelectionEvent();
}

LRESULT CFdtCustomComboBoxControl::OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam == VK_RETURN) {
        FireSelection();
        UpdateState();
    }
    handled = FALSE;
    return 0;
}

LRESULT CFdtCustomComboBoxControl::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    switch (HIWORD(wParam)) {
    case CBN_KILLFOCUS:
    case CBN_CLOSEUP:
        FireSelection();
        if (!m_blockEvents)
            UpdateState();
        break;
    case CBN_DROPDOWN:
        OnDropDown();
        break;
    default:
        break;
    }
    handled = FALSE;
    return 0;
}
