#include "Lumivex/fdtbitenumcontrol.h"

#include "userinterface/blockevents.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/uievents.h"

#include "common/Conversions.h"
#include "common/UserInterfaceIds.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GdiWrappers.h"

#include <stdexcept>

namespace {

constexpr int kMaxMask = 0x7FFFFFFF;

int MaskOf(int bit) {
    return static_cast<int>(1u << bit);
}

} // namespace

LRESULT CCheckBoxButton::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) == BN_CLICKED && m_owner)
        m_owner->SetBit(m_bit, SendMessage(BM_GETCHECK) == BST_CHECKED);
    handled = FALSE;
    return 0;
}

CFdtBitEnumControl::CFdtBitEnumControl(int controlId, IApplicationView* parentView, IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {
    m_labelHeight = kLabelHeight;
    m_labelGap = 0;
    m_iconGap = kRowGap;
    m_controlHeight = kCheckBoxHeight;
}

CFdtBitEnumControl::~CFdtBitEnumControl() {
    for (Entry& entry : m_oInternal)
        if (entry.box && entry.box->IsWindow())
            entry.box->DestroyWindow();
}

void CFdtBitEnumControl::SetBits(const std::vector<Bit>& bits) {
    for (const Bit& bit : bits)
        if (bit.bit < 0 || bit.bit > kMaxBit)
            throw std::out_of_range("bit number out of range");
    m_oInternal.clear();
    for (const Bit& bit : bits)
        m_oInternal.push_back(Entry{bit, nullptr});
}

void CFdtBitEnumControl::CreateControl() {
    HWND parent = ParentWindow();
    CreateLabelAndIcon(m_label, m_icon);
    const int x = m_labelWidth + kRowGap + kIconSize;
    int y = 0;
    for (Entry& entry : m_oInternal) {
        auto box = std::make_unique<CCheckBoxButton>(entry.bit.bit, entry.bit.flags, this);
        RECT rect{x, y, x + kCheckBoxWidth, y + kCheckBoxHeight};
        box->Create(parent, rect, entry.bit.label.c_str(),
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_AUTOCHECKBOX);
        SetDefaultFont(box->m_hWnd);
        entry.box = std::move(box);
        y += kCheckBoxHeight + kRowGap;
    }
}

void CFdtBitEnumControl::SetLabel(const std::wstring& text) {
    SetWindowTextOf(m_label, text);
}

void CFdtBitEnumControl::SetControlData(IXMLDOMNode* node) {
    CBlockEvents block(m_blockEvents);
    ReadLabel(node, m_label);
    ReadRefreshing(node);
    ReadAvailable(node);
    if (!IsAvailable()) {
        m_nBitEnumValue = 0;
        UpdateCheckStates();
    } else if (auto value = ReadAttribute(node, L"./@value")) {
        const UINT mask = CConversions::to_uint(*value, 10);
        if (mask > static_cast<UINT>(kMaxMask))
            throw std::out_of_range("bit mask out of range");
        m_nBitEnumValue = static_cast<int>(mask);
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

void CFdtBitEnumControl::UpdateEnabledState() {
    EnableCheckBoxes(!IsReadOnly() && IsEnabled());
}

void CFdtBitEnumControl::SetBit(int bit, bool state) {
    if (bit < 0 || bit > kMaxBit)
        return;
    const int mask = state ? (m_nBitEnumValue | MaskOf(bit)) : (m_nBitEnumValue & ~MaskOf(bit));
    if (mask != m_nBitEnumValue) {
        m_nBitEnumValue = mask;
        if (m_controller && !m_blockEvents) {
            CBitEnumSetEventImpl event(GetContextValue(), m_controlId, m_tag,
                                       static_cast<std::uint32_t>(mask), Validate());
            m_controller->FireEvent(&event);
            if (event.HasReplyText())
                SetSemanticError(event.GetReplyText());
        }
    }
    UpdateStateIcon();
}

void CFdtBitEnumControl::Refresh() {
    CBlockEvents block(m_blockEvents);
    CBitEnumGetEventImpl event(GetContextValue(), m_controlId, m_tag);
    const HWND first = GetCheckBoxWindow(0);
    event.SetFlag1(first && ::IsWindowEnabled(first));
    if (m_controller)
        m_controller->FireEvent(&event);
    if (!event.IsAnswered()) {
        m_nBitEnumValue = 0;
        UpdateCheckStates();
        EnableCheckBoxes(false);
        UpdateStateIcon();
        return;
    }
    if (event.HasReplyText())
        SetSemanticError(event.GetReplyText());
    m_nBitEnumValue = event.GetValue() < 0 ? 0 : event.GetValue();
    UpdateCheckStates();
    EnableCheckBoxes(event.IsFlag1() && IsEnabled() && m_controller->IsEditingAllowed());
    if (event.IsFlag2()) {
        m_inconsistentValue = m_nBitEnumValue;
        m_inconsistent = true;
    }
    UpdateStateIcon();
}

HWND CFdtBitEnumControl::GetCheckBoxWindow(size_t index) const {
    if (index >= m_oInternal.size() || !m_oInternal[index].box)
        return nullptr;
    return m_oInternal[index].box->m_hWnd;
}

std::vector<HWND> CFdtBitEnumControl::ItemWindows() const {
    std::vector<HWND> windows{m_label, m_icon};
    for (const Entry& entry : m_oInternal)
        if (entry.box)
            windows.push_back(entry.box->m_hWnd);
    return windows;
}

void CFdtBitEnumControl::EnableCheckBoxes(bool enabled) {
    for (const Entry& entry : m_oInternal)
        if (entry.box && entry.box->IsWindow())
            entry.box->EnableWindow(enabled);
}

void CFdtBitEnumControl::UpdateCheckStates() {
    for (const Entry& entry : m_oInternal)
        if (entry.box && entry.box->IsWindow()) {
            const bool ticked = (m_nBitEnumValue & MaskOf(entry.bit.bit)) != 0;
            entry.box->SendMessage(BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED);
        }
}

bool CFdtBitEnumControl::Validate() {
    return ValidateValue(m_validator.get(), CComVariant(static_cast<LONG>(m_nBitEnumValue)),
                         m_validatorMessage);
}

void CFdtBitEnumControl::UpdateStateIcon() {
    if (!Validate()) {
        ShowControlState(CONTROL_STATE_INVALID, m_icon, m_validatorMessage);
        return;
    }
    ShowFlagState(m_icon);
}
