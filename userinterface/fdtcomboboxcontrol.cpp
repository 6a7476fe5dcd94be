#include "userinterface/fdtcomboboxcontrol.h"

#include "userinterface/attachedwindow.h"
#include "userinterface/blockevents.h"
#include "userinterface/fdtcontrolfactory.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/sharedicons.h"
#include "userinterface/uievents.h"

#include "common/Conversions.h"
#include "common/XMLComHelpers.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/win32/Window.h"

namespace {

constexpr int kLabelHeight = 32;
constexpr int kGap = 10;

} // namespace

CFdtComboBoxControl::CFdtComboBoxControl(int controlId, IApplicationView* parentView,
                                         IUIController* controller, bool iconToolTips)
    : CFdtControlBase(controlId, parentView, controller, iconToolTips) {
    m_labelHeight = kLabelHeight;
    m_labelGap = 0;
    m_iconGap = kGap;
    m_controlWidth = 150;
    m_controlHeight = 24;
    m_unitGap = kGap;
    m_unitWidth = 70;
    m_unitHeight = 24;
}

CFdtComboBoxControl::~CFdtComboBoxControl() {
    ReleaseWindow(*this, IsSubclassed());
}

void CFdtComboBoxControl::CreateControl() {
    if (IsSubclassed())
        return;
    HWND parent = ParentWindow();
    const int iconRight = CreateLabelAndIcon(m_label, m_icon);
    const int comboLeft = iconRight + m_iconGap;
    RECT rect{comboLeft, 0, comboLeft + m_controlWidth, m_controlHeight};
    Create(parent, rect, nullptr,
           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
           WS_EX_CLIENTEDGE);
    SetDefaultFont(m_hWnd);
    const int unitLeft = comboLeft + m_controlWidth + m_unitGap;
    m_unit = CreateChildWindow(parent, WC_STATICW, {unitLeft, 0, unitLeft + m_unitWidth, m_unitHeight},
                               WS_CLIPCHILDREN);
}

void CFdtComboBoxControl::DestroyControl() {
    if (IsSubclassed())
        return;
    DestroyWindowOf(m_label);
    DestroyWindowOf(m_icon);
    DestroyWindowOf(m_unit);
    if (IsWindow())
        DestroyWindow();
}

void CFdtComboBoxControl::AttachWindows(HWND label, HWND icon, HWND comboBox, HWND unit) {
    AttachLabelAndIcon(label, icon, m_label, m_icon);
    if (::IsWindow(comboBox)) {
        if (!::IsWindowEnabled(comboBox))
            SetReadOnly(true);
        SubclassWindow(comboBox);
    }
    if (::IsWindow(unit))
        m_unit = unit;
}

void CFdtComboBoxControl::SetLabel(const std::wstring& text) {
    SetWindowTextOf(m_label, text);
}

void CFdtComboBoxControl::SetChoices(const CChoiceList& choices) {
    m_choices.Assign(choices);
    if (!IsWindow())
        return;
    SendMessage(CB_RESETCONTENT);
    for (int i = 0; i < m_choices.GetCount(); ++i)
        SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_choices.GetAt(i).GetCaption().c_str()));
}

void CFdtComboBoxControl::SetControlData(IXMLDOMNode* node) {
    CBlockEvents block(m_blockEvents);
    m_refreshing = false;
    if (node && xmlcom::SelectSingleNode(node, L".//ChoiceCollection")) {
        const CChoiceList choices = CFdtControlFactory::ReadChoices(node);
        if (choices != m_choices)
            SetChoices(choices);
    }
    ReadAvailable(node);
    if (!IsAvailable())
        SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1));
    const auto value = ReadAttribute(node, L"./@value");
    SelectValue(value ? m_choices.Find(*value) : -1, value.has_value());
    ReadSemanticError(node);
    ReadToolTip(node, m_label);
    ReadUnit(node, m_unit);
    ReadLabel(node, m_label);
    ReadRefreshing(node);
    ReadEnabled(node);
    UpdateEnabledState();
    const auto visible = ReadAttribute(node, L"./@visible");
    ShowControl(visible ? CConversions::to_bool(*visible) : true);
    ReadModified(node);
    ShowFlagState(m_icon);
}

void CFdtComboBoxControl::UpdateEnabledState() {
    if (!IsReadOnly() && IsWindow())
        EnableWindow(IsEnabled());
}

void CFdtComboBoxControl::ShowControl(bool visible) {
    const int show = visible ? SW_SHOW : SW_HIDE;
    for (HWND window : ItemWindows())
        if (window && ::IsWindow(window))
            ::ShowWindow(window, show);
}

LRESULT CFdtComboBoxControl::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) == CBN_SELCHANGE)
        OnSelChange();
    else if (HIWORD(wParam) == CBN_DROPDOWN)
        OnDropDown();
    handled = FALSE;
    return 0;
}

LRESULT CFdtComboBoxControl::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return OnWindowDestroy(*this, IsSubclassed(), message, wParam, lParam, handled);
}

void CFdtComboBoxControl::SelectValue(int index, bool) {
    SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

void CFdtComboBoxControl::OnSelChange() {
    if (m_blockEvents)
        return;
    FireSelectionEvent();
    ShowFlagState(m_icon);
}

void CFdtComboBoxControl::FireSelectionEvent() {
    if (!m_controller)
        return;
    const int index = static_cast<int>(SendMessage(CB_GETCURSEL));
    CComboBoxSetEventImpl event(GetContextValue(), m_controlId, m_tag, m_choices.GetAt(index), index);
    m_controller->FireEvent(&event);
    if (event.HasReplyText())
        SetSemanticError(event.GetReplyText());
}

void CFdtComboBoxControl::OnDropDown() {
    RECT rect{};
    GetWindowRect(&rect);
    const int fieldHeight = static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
    SetWindowPos(nullptr, 0, 0, rect.right - rect.left, kVisibleItems * fieldHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
}
