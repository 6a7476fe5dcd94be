#include "userinterface/fdtipaddresscontrol.h"

#include "userinterface/attachedwindow.h"
#include "userinterface/blockevents.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/uievents.h"

#include "common/Conversions.h"
#include "common/StringUtilities.h"
#include "platform/ui/Controls.h"
#include "platform/win32/Window.h"

#include <exception>

namespace {

constexpr int kLabelHeight = 32;
constexpr int kGap = 10;

DWORD ParseAddress(const std::wstring& text) {
    std::vector<std::wstring> parts;
    CStringUtilities::Split(text, parts, L'.');
    if (parts.size() != 4)
        return 0;
    try {
        DWORD address = 0;
        for (const auto& part : parts)
            address = (address << 8) | CConversions::to_byte(part, 10);
        return address;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

CFdtIPAddressControl::CFdtIPAddressControl(int controlId, IApplicationView* parentView,
                                           IUIController* controller, bool iconToolTips)
    : CFdtControlBase(controlId, parentView, controller, iconToolTips) {
    m_labelHeight = kLabelHeight;
    m_labelGap = 0;
    m_iconGap = kGap;
    m_controlWidth = 150;
    m_controlHeight = 24;
}

CFdtIPAddressControl::~CFdtIPAddressControl() {
    ReleaseWindow(*this, IsSubclassed());
}

void CFdtIPAddressControl::CreateControl() {
    if (IsSubclassed())
        return;
    HWND parent = ParentWindow();
    const int left = CreateLabelAndIcon(m_label, m_icon) + m_iconGap;
    RECT rect{left, 0, left + m_controlWidth, m_controlHeight};
    Create(parent, rect, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, WS_EX_CLIENTEDGE);
    SetDefaultFont(m_hWnd);
}

void CFdtIPAddressControl::DestroyControl() {
    if (IsSubclassed())
        return;
    DestroyWindowOf(m_label);
    DestroyWindowOf(m_icon);
    if (IsWindow())
        DestroyWindow();
}

void CFdtIPAddressControl::AttachWindows(HWND label, HWND icon, HWND address) {
    AttachLabelAndIcon(label, icon, m_label, m_icon);
    if (!::IsWindow(address))
        return;
    if (!::IsWindowEnabled(address))
        SetReadOnly(true);
    SubclassWindow(address);
}

void CFdtIPAddressControl::SetLabel(const std::wstring& text) {
    SetWindowTextOf(m_label, text);
}

std::wstring CFdtIPAddressControl::GetAddressText() {
    DWORD address = 0;
    GetAddress(&address);
    return std::to_wstring(FIRST_IPADDRESS(address)) + L"." + std::to_wstring(SECOND_IPADDRESS(address)) +
           L"." + std::to_wstring(THIRD_IPADDRESS(address)) + L"." +
           std::to_wstring(FOURTH_IPADDRESS(address));
}

void CFdtIPAddressControl::SetAddress(const std::wstring& text) {
    CIPAddressCtrlT<CWindow>::SetAddress(ParseAddress(text));
}

void CFdtIPAddressControl::SetControlData(IXMLDOMNode* node) {
    CBlockEvents block(m_blockEvents);
    m_refreshing = false;
    m_value = L"0.0.0.0";
    ReadAvailable(node);
    ReadSemanticError(node);
    ReadLabel(node, m_label);
    ReadToolTip(node, m_label);
    ReadRefreshing(node);
    ReadModified(node);
    if (auto value = ReadAttribute(node, L"./@value"))
        m_value = *value;
    SetAddress(m_value);
    ReadEnabled(node);
    UpdateEnabledState();
    const auto visible = ReadAttribute(node, L"./@visible");
    ShowControl(visible ? CConversions::to_bool(*visible) : true);
    ShowFlagState(m_icon);
}

void CFdtIPAddressControl::UpdateEnabledState() {
    if (!IsReadOnly() && IsWindow())
        EnableWindow(IsEnabled());
}

void CFdtIPAddressControl::ShowControl(bool visible) {
    for (HWND window : ItemWindows())
        if (window && ::IsWindow(window))
            ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

// The address window tells its parent when the focus leaves all four fields; moving between them
// says nothing.
LRESULT CFdtIPAddressControl::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) == EN_KILLFOCUS)
        OnKillFocus();
    handled = FALSE;
    return 0;
}

LRESULT CFdtIPAddressControl::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return OnWindowDestroy(*this, IsSubclassed(), message, wParam, lParam, handled);
}

void CFdtIPAddressControl::OnKillFocus() {
    const std::wstring text = GetAddressText();
    if (text == m_value || m_blockEvents || !m_controller)
        return;
    m_value = text;
    CTextDataSetEventImpl event(GetContextValue(), m_controlId, m_tag, text, true);
    m_controller->FireEvent(&event);
    if (event.HasReplyText())
        SetSemanticError(event.GetReplyText());
    ShowFlagState(m_icon);
}
