#include "userinterface/fdtbitenumeratedcontrol.h"

#include "userinterface/blockevents.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/sharedicons.h"
#include "userinterface/uievents.h"

#include "common/Conversions.h"
#include "common/UserInterfaceIds.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/win32/Window.h"

#include <algorithm>

namespace {

constexpr int kLabelHeight = 32;
constexpr int kIconGap = 10;
constexpr int kCheckBoxHeight = 16;
constexpr int kCheckBoxExtra = 30; // the box and its gap before the text

} // namespace

LRESULT CBitEnumeratedCheckBox::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) == BN_CLICKED && m_owner)
        m_owner->FireBitEnumSetEvent(m_mask, SendMessage(BM_GETCHECK) == BST_CHECKED);
    handled = FALSE;
    return 0;
}

CBitEnumerator& CBitEnumerator::operator=(const CBitEnumerator& other) {
    if (this != &other) {
        m_label = other.m_label;
        m_toolTip = other.m_toolTip;
        m_value = other.m_value;
        m_window = other.m_window;
        SetCheckBox(nullptr);
    }
    return *this;
}

CBitEnumerator::~CBitEnumerator() = default;

CFdtBitEnumeratedControl::CFdtBitEnumeratedControl(int controlId, IApplicationView* parentView,
                                                   IUIController* controller, bool iconToolTips)
    : CFdtControlBase(controlId, parentView, controller, iconToolTips) {
    m_labelHeight = kLabelHeight;
    m_labelGap = 0;
    m_iconGap = kIconGap;
    m_controlHeight = kCheckBoxHeight;
}

CFdtBitEnumeratedControl::~CFdtBitEnumeratedControl() = default;

void CFdtBitEnumeratedControl::CreateControl() {
    if (IsSubclassed())
        return;
    HWND parent = ParentWindow();
    const int iconRight = CreateLabelAndIcon(m_label, m_icon);
    const auto font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    for (const auto& entry : m_entries)
        m_checkBoxTextWidth = std::max(m_checkBoxTextWidth, GetTextWidth(entry.GetLabel(), font));

    const int x = iconRight + m_iconGap;
    int y = 0;
    for (auto& entry : m_entries) {
        auto box = std::make_unique<CBitEnumeratedCheckBox>(entry.GetValue(), this);
        RECT rect{x, y, x + m_checkBoxTextWidth + kCheckBoxExtra, y + m_controlHeight};
        box->Create(parent, rect, entry.GetLabel().c_str(),
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | BS_AUTOCHECKBOX);
        SetDefaultFont(box->m_hWnd);
        AddCheckBox(entry, std::move(box));
        y += m_controlHeight + kRowGap;
    }
}

void CFdtBitEnumeratedControl::AttachWindows(HWND label, HWND icon,
                                             const std::vector<CBitEnumerator>& entries) {
    AttachLabelAndIcon(label, icon, m_label, m_icon);
    m_entries = entries;
    for (auto& entry : m_entries) {
        auto box = std::make_unique<CBitEnumeratedCheckBox>(entry.GetValue(), this);
        if (!box->Attach(entry.GetWindow()))
            continue;
        // An entry without a label keeps the dialog's text.
        if (!entry.GetLabel().empty())
            SetWindowTextOf(box->m_hWnd, entry.GetLabel());
        AddCheckBox(entry, std::move(box));
    }
}

void CFdtBitEnumeratedControl::AddCheckBox(CBitEnumerator& entry,
                                           std::unique_ptr<CBitEnumeratedCheckBox> box) {
    if (!entry.GetToolTip().empty() && m_parentView)
        m_parentView->SetToolTip(box->m_hWnd, entry.GetToolTip());
    entry.SetCheckBox(std::move(box));
}

void CFdtBitEnumeratedControl::SetLabel(const std::wstring& text) {
    SetWindowTextOf(m_label, text);
}

void CFdtBitEnumeratedControl::SetControlData(IXMLDOMNode* node) {
    CBlockEvents block(m_blockEvents);
    m_validator = CValidatorFactory::GetInstance().CreateValidator(node);
    ReadToolTip(node, m_label);
    ReadLabel(node, m_label);
    ReadRefreshing(node);
    ReadAvailable(node);
    if (!IsAvailable()) {
        m_value = 0;
        UpdateCheckStates();
    } else if (auto value = ReadAttribute(node, L"./@value")) {
        m_value = CConversions::to_uint(*value, 10);
        UpdateCheckStates();
    }
    if (auto inconsistent = ReadAttribute(node, L"./@inconsistentFlag"))
        SetSemanticError(*inconsistent);
    else
        ClearSemanticError();
    ReadEnabled(node);
    UpdateEnabledState();
    ReadModified(node);
    UpdateStateIcon();
}

void CFdtBitEnumeratedControl::UpdateEnabledState() {
    if (!IsReadOnly())
        EnableCheckBoxes(IsEnabled());
}

void CFdtBitEnumeratedControl::EnableCheckBoxes(bool enabled) {
    for (const auto& entry : m_entries)
        if (auto* box = entry.GetCheckBox())
            box->Enable(enabled);
}

void CFdtBitEnumeratedControl::FireBitEnumSetEvent(std::uint32_t mask, bool ticked) {
    const std::uint32_t value = ticked ? (m_value | mask) : (m_value & ~mask);
    if (value != m_value) {
        m_value = value;
        if (m_controller && !m_blockEvents) {
            CBitEnumSetEventImpl event(GetContextValue(), m_controlId, m_tag, value, Validate());
            m_controller->FireEvent(&event);
            if (event.HasReplyText())
                SetSemanticError(event.GetReplyText());
        }
    }
    UpdateStateIcon();
}

HWND CFdtBitEnumeratedControl::GetCheckBoxWindow(size_t index) const {
    if (index >= m_entries.size() || !m_entries[index].GetCheckBox())
        return nullptr;
    return m_entries[index].GetCheckBox()->m_hWnd;
}

std::vector<HWND> CFdtBitEnumeratedControl::ItemWindows() const {
    std::vector<HWND> windows{m_label, m_icon};
    for (const auto& entry : m_entries)
        if (auto* box = entry.GetCheckBox())
            windows.push_back(box->m_hWnd);
    return windows;
}

void CFdtBitEnumeratedControl::UpdateCheckStates() {
    for (const auto& entry : m_entries)
        if (auto* box = entry.GetCheckBox(); box && box->IsWindow()) {
            const bool ticked = (entry.GetValue() & m_value) == entry.GetValue();
            box->SendMessage(BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED);
        }
}

bool CFdtBitEnumeratedControl::Validate() {
    return ValidateValue(m_validator.get(), CComVariant(static_cast<LONG>(m_value)), m_validatorMessage);
}

void CFdtBitEnumeratedControl::UpdateStateIcon() {
    int state = CONTROL_STATE_NORMAL;
    std::wstring invalidText;
    if (!IsAvailable())
        state = CONTROL_STATE_NOT_AVAILABLE;
    else if (IsRefreshing())
        state = CONTROL_STATE_REFRESHING;
    else if (!Validate()) {
        state = CONTROL_STATE_INVALID;
        invalidText = m_validatorMessage;
    } else if (HasSemanticError()) {
        state = CONTROL_STATE_INVALID;
        invalidText = GetSemanticErrorText();
    } else if (IsModified())
        state = CONTROL_STATE_MODIFIED;
    ShowControlState(state, m_icon, invalidText);
}
