#include "userinterface/fdttextcontrol.h"

#include "userinterface/attachedwindow.h"
#include "userinterface/globalutilities.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/sharedicons.h"
#include "userinterface/uievents.h"

#include "common/Conversions.h"
#include "common/UserInterfaceIds.h"
#include "common/XMLComHelpers.h"
#include "platform/com/Variant.h"
#include "platform/win32/Input.h"

#include <exception>
#include <utility>

namespace {

constexpr int kIconSize = 16;

// Blocks the window notifications while ControlData is applied, also when it stops early.
class CEventBlock {
public:
    explicit CEventBlock(bool& blocked) : m_blocked(blocked) { m_blocked = true; }
    ~CEventBlock() { m_blocked = false; }
    CEventBlock(const CEventBlock&) = delete;
    CEventBlock& operator=(const CEventBlock&) = delete;

private:
    bool& m_blocked;
};

HWND Static(HWND parent, int x, int width, int height, DWORD style) {
    HWND window = ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | style, x, 0, width, height,
                                    parent, nullptr, nullptr, nullptr);
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return window;
}

} // namespace

CFdtTextControl::CFdtTextControl(int controlId, IApplicationView* parentView, IUIController* controller,
                                 bool iconToolTips)
    : CFdtControlBase(controlId, parentView, controller, iconToolTips) {
    m_labelHeight = 32;
    m_labelGap = 0;
    m_iconGap = 10;
    m_controlWidth = 150;
    m_controlHeight = 24;
    m_unitGap = 10;
    m_unitWidth = 30;
    m_unitHeight = 24;
}

CFdtTextControl::~CFdtTextControl() {
    if (IsSubclassed())
        UnsubclassWindow(TRUE);
    else
        DestroyControl();
}

void CFdtTextControl::CreateControl() {
    if (IsSubclassed())
        return;
    HWND parent = m_parentView->GetWindow();
    m_label = Static(parent, 0, m_labelWidth, m_labelHeight, WS_CLIPCHILDREN | SS_NOTIFY);
    const int iconX = m_labelWidth + m_labelGap;
    m_stateIcon = Static(parent, iconX, kIconSize, kIconSize, SS_NOTIFY | SS_ICON);
    ::SendMessageW(m_stateIcon, STM_SETICON, reinterpret_cast<WPARAM>(CSharedIcons::GetIcon(ICON_NORMAL)), 0);
    if (m_autoSize) {
        const int wide =
            m_stringLength * GetTextWidth(L"W", static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))) + 6;
        m_controlWidth = std::max(m_controlWidth, wide);
    }
    const int editX = iconX + kIconSize + m_iconGap;
    RECT rect{editX, 0, editX + m_controlWidth, m_controlHeight};
    if (Create(parent, rect, L"",
               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | ES_AUTOHSCROLL | ExtraEditStyle(),
               WS_EX_CLIENTEDGE)) {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        if (m_stringLength >= 0)
            SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(m_stringLength));
    }
    m_unit = Static(parent, editX + m_controlWidth + m_unitGap, m_unitWidth, m_unitHeight, WS_CLIPCHILDREN);
}

void CFdtTextControl::DestroyControl() {
    if (IsSubclassed())
        return;
    for (HWND* window : {&m_label, &m_stateIcon, &m_unit}) {
        if (*window && ::IsWindow(*window))
            ::DestroyWindow(*window);
        *window = nullptr;
    }
    if (IsWindow())
        DestroyWindow();
}

void CFdtTextControl::SetLabel(const std::wstring& text) {
    SetWindowTextOf(m_label, text);
}

void CFdtTextControl::AttachWindows(HWND label, HWND stateIcon, HWND edit, HWND unit) {
    AttachLabelAndIcon(label, stateIcon, m_label, m_stateIcon);
    if (::IsWindow(edit)) {
        if ((::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) || !::IsWindowEnabled(edit))
            SetReadOnly(true);
        SubclassWindow(edit);
        AddStyle(edit, ES_AUTOHSCROLL | ExtraEditStyle());
        if (m_stringLength >= 0) {
            SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(m_stringLength));
            TruncateToLimit();
        }
    }
    if (::IsWindow(unit))
        m_unit = unit;
}

void CFdtTextControl::SetUnit(const std::wstring& text) {
    SetWindowTextOf(m_unit, text);
}

void CFdtTextControl::SetControlData(IXMLDOMNode* node) {
    CEventBlock block(m_eventsBlocked);
    try {
        ApplyControlData(node);
    } catch (const std::exception&) {
        // What was applied stays; the icon is refreshed by the next ControlData.
    }
}

void CFdtTextControl::ApplyControlData(IXMLDOMNode* node) {
    m_refreshing = false;
    SetValidator(CValidatorFactory::GetInstance().CreateValidator(node));
    ReadAvailable(node);
    if (auto value = xmlcom::SelectSingleNode(node, L"./@value")) {
        SetWindowTextOf(m_hWnd, xmlcom::NodeValueText(value));
        if (IsWindow())
            SendMessage(EM_SETMODIFY, FALSE);
    }
    ReadSemanticError(node);
    ReadUnit(node, m_unit);
    ReadLabel(node, m_label);
    ReadToolTip(node, m_label);
    ReadRefreshing(node);
    ReadEnabled(node);
    UpdateEnabledState();
    ReadModified(node);
    if (auto length = xmlcom::SelectSingleNode(node, L"./@stringLength"))
        SetStringLength(static_cast<int>(CConversions::to_long(xmlcom::NodeValueText(length), 10)));
    auto visible = xmlcom::SelectSingleNode(node, L"./@visible");
    ShowControl(!visible || CConversions::to_bool(xmlcom::NodeValueText(visible)));
    UpdateStateIcon();
}

void CFdtTextControl::UpdateEnabledState() {
    if (!IsReadOnly() && IsWindow())
        SendMessage(EM_SETREADONLY, !IsEnabled());
}

SIZE CFdtTextControl::GetSize() {
    return GetItemSize(Windows());
}

POINT CFdtTextControl::GetPosition() {
    return GetItemPosition(Windows());
}

void CFdtTextControl::SetStringLength(int length) {
    if (length < 0)
        return;
    m_stringLength = length;
    if (IsWindow()) {
        SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(length));
        TruncateToLimit();
    }
}

bool CFdtTextControl::TruncateToLimit() {
    const std::wstring text = ReadWindowText(m_hWnd);
    if (m_stringLength < 0 || text.size() <= static_cast<size_t>(m_stringLength))
        return true;
    SetWindowTextOf(m_hWnd, text.substr(0, static_cast<size_t>(m_stringLength)));
    SendMessage(EM_SETSEL, static_cast<WPARAM>(m_stringLength), m_stringLength);
    SendMessage(EM_SCROLLCARET);
    return false;
}

void CFdtTextControl::ShowControl(bool visible) {
    for (HWND window : Windows())
        if (window && ::IsWindow(window))
            ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

bool CFdtTextControl::Validate() {
    if (!m_validator)
        return true;
    return ValidateValue(m_validator.get(), CComVariant(ReadWindowText(m_hWnd).c_str()), m_validationMessage);
}

void CFdtTextControl::UpdateStateIcon() {
    int state = CONTROL_STATE_NORMAL;
    std::wstring invalidText;
    if (!IsAvailable())
        state = CONTROL_STATE_NOT_AVAILABLE;
    else if (IsRefreshing())
        state = CONTROL_STATE_REFRESHING;
    else if (!Validate())
        state = CONTROL_STATE_INVALID, invalidText = m_validationMessage;
    else if (HasSemanticError())
        state = CONTROL_STATE_INVALID, invalidText = GetSemanticErrorText();
    else if (IsModified())
        state = CONTROL_STATE_MODIFIED;
    ShowControlState(state, m_stateIcon, invalidText);
}

void CFdtTextControl::CommitValue() {
    if (!m_controller || m_eventsBlocked || !IsWindow() || !SendMessage(EM_GETMODIFY))
        return;
    const std::wstring text = ReadWindowText(m_hWnd);
    SendMessage(EM_SETMODIFY, FALSE);
    const bool valid = Validate();
    CTextDataSetEventImpl event(GetContextValue(), m_controlId, m_tag, CommittedText(text), valid);
    m_controller->FireEvent(&event);
    if (event.HasReplyText()) {
        SetSemanticError(event.GetReplyText());
        UpdateStateIcon();
    }
}

LRESULT CFdtTextControl::OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == VK_RETURN) {
        CommitValue();
        UpdateStateIcon();
    }
    return 0;
}

LRESULT CFdtTextControl::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    CommitValue();
    UpdateStateIcon();
    handled = FALSE;
    return 0;
}

LRESULT CFdtTextControl::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return OnWindowDestroy(*this, IsSubclassed(), message, wParam, lParam, handled);
}

LRESULT CFdtTextControl::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) != EN_CHANGE) {
        handled = FALSE;
        return 0;
    }
    if (!m_eventsBlocked)
        UpdateStateIcon();
    return 0;
}
