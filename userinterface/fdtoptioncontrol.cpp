#include "userinterface/fdtoptioncontrol.h"

#include "userinterface/blockevents.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/uievents.h"

#include "platform/ui/Controls.h"
#include "platform/win32/Window.h"

namespace {

constexpr int kLabelHeight = 32;
constexpr int kGap = 10;
constexpr int kButtonWidth = 240;
constexpr int kButtonHeight = 16;

} // namespace

LRESULT COptionButton::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) == BN_CLICKED && m_owner && SendMessage(BM_GETCHECK) == BST_CHECKED)
        m_owner->OnOptionSelected(m_value);
    handled = FALSE;
    return 0;
}

CFdtOptionControl::CFdtOptionControl(int controlId, IApplicationView* parentView, IUIController* controller,
                                     bool iconToolTips)
    : CFdtControlBase(controlId, parentView, controller, iconToolTips) {
    m_labelHeight = kLabelHeight;
    m_labelGap = 0;
    m_iconGap = kGap;
    m_controlWidth = kButtonWidth;
    m_controlHeight = kButtonHeight;
}

CFdtOptionControl::~CFdtOptionControl() = default;

void CFdtOptionControl::SetChoices(const CChoiceList& choices) {
    m_choices.Assign(choices);
    if (m_choices.GetSelectedIndex() < 0 && m_choices.GetCount() > 0)
        m_choices.Find(m_choices.GetAt(0).GetValue());
}

void CFdtOptionControl::CreateControl() {
    if (IsSubclassed())
        return;
    HWND parent = ParentWindow();
    const int x = CreateLabelAndIcon(m_label, m_icon) + m_iconGap;
    int y = 0;
    for (int i = 0; i < m_choices.GetCount(); ++i) {
        const CChoice& choice = m_choices.GetAt(i);
        auto button = std::make_unique<COptionButton>(choice.GetValue(), this);
        const DWORD first = i == 0 ? WS_GROUP | WS_TABSTOP : 0;
        RECT rect{x, y, x + m_controlWidth, y + m_controlHeight};
        button->Create(parent, rect, choice.GetCaption().c_str(),
                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | BS_AUTORADIOBUTTON | first);
        SetDefaultFont(button->m_hWnd);
        m_buttons.push_back(std::move(button));
        y += m_controlHeight + kGap;
    }
    UpdateButtons();
}

void CFdtOptionControl::AttachWindows(HWND label, HWND icon,
                                      const std::vector<std::pair<CChoice, HWND>>& buttons) {
    AttachLabelAndIcon(label, icon, m_label, m_icon);
    m_buttons.clear();
    m_choices.DeleteAll();
    m_choices.SetSelectedIndex(-1);
    for (const auto& [choice, window] : buttons) {
        auto button = std::make_unique<COptionButton>(choice.GetValue(), this);
        if (!button->Attach(window))
            continue;
        m_choices.Add(choice);
        // A choice without a caption keeps the dialog's text.
        if (!choice.GetCaption().empty())
            SetWindowTextOf(button->m_hWnd, choice.GetCaption());
        if (button->SendMessage(BM_GETCHECK) == BST_CHECKED)
            m_choices.Find(choice.GetValue());
        m_buttons.push_back(std::move(button));
    }
}

void CFdtOptionControl::SetLabel(const std::wstring& text) {
    SetWindowTextOf(m_label, text);
}

void CFdtOptionControl::SetControlData(IXMLDOMNode* node) {
    CBlockEvents block(m_blockEvents);
    ReadToolTip(node, m_label);
    ReadLabel(node, m_label);
    ReadAvailable(node);
    ReadSemanticError(node);
    ReadModified(node);
    ReadRefreshing(node);
    if (auto value = ReadAttribute(node, L"./@value"))
        m_choices.Find(*value);
    else if (m_choices.GetCount() > 0)
        m_choices.Find(m_choices.GetAt(0).GetValue());
    UpdateButtons();
    ReadEnabled(node);
    UpdateEnabledState();
    ShowFlagState(m_icon);
}

void CFdtOptionControl::UpdateEnabledState() {
    if (!IsReadOnly())
        EnableButtons(IsEnabled());
}

void CFdtOptionControl::EnableButtons(bool enabled) {
    for (const auto& button : m_buttons)
        button->Enable(enabled);
}

void CFdtOptionControl::OnOptionSelected(const std::wstring& value) {
    const bool selected = m_choices.GetSelectedIndex() >= 0;
    if (selected && m_choices.GetSelectedChoice().GetValue() == value)
        return;
    m_choices.Find(value);
    if (m_controller && !m_blockEvents) {
        COptionSetEventImpl event(GetContextValue(), m_controlId, m_tag, m_choices.GetSelectedChoice());
        m_controller->FireEvent(&event);
        if (event.HasReplyText())
            SetSemanticError(event.GetReplyText());
    }
    ShowFlagState(m_icon);
}

std::vector<HWND> CFdtOptionControl::ItemWindows() const {
    std::vector<HWND> windows{m_label, m_icon};
    if (!m_buttons.empty())
        windows.push_back(m_buttons.back()->m_hWnd);
    return windows;
}

std::vector<HWND> CFdtOptionControl::AllWindows() const {
    std::vector<HWND> windows{m_label, m_icon};
    for (const auto& button : m_buttons)
        windows.push_back(button->m_hWnd);
    return windows;
}

void CFdtOptionControl::UpdateButtons() {
    const int selected = m_choices.GetSelectedIndex();
    for (const auto& button : m_buttons) {
        const bool ticked = selected >= 0 && button->GetValue() == m_choices.GetSelectedChoice().GetValue();
        if (button->IsWindow())
            button->SendMessage(BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED);
    }
}
