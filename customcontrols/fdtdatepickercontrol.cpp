#include "customcontrols/fdtdatepickercontrol.h"

#include "userinterface/blockevents.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/uievents.h"

#include "common/Conversions.h"
#include "common/UserInterfaceIds.h"
#include "platform/base/Format.h"
#include "platform/com/Variant.h"
#include "platform/win32/Input.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"

#include <cwchar>
#include <utility>

namespace {

constexpr int kLabelHeight = 32;
constexpr int kPickerGap = 10;
constexpr int kPickerWidth = 150;
constexpr int kPickerHeight = 28;

bool IsDate(int year, int month, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

} // namespace

CFdtDatePickerControl::CFdtDatePickerControl(int controlId, IApplicationView* parentView,
                                             IUIController* controller, bool iconToolTips)
    : CFdtControlBase(controlId, parentView, controller, iconToolTips) {
    m_labelHeight = kLabelHeight;
    m_labelGap = 0;
    m_iconGap = kPickerGap;
    m_controlWidth = kPickerWidth;
    m_controlHeight = kPickerHeight;
}

// The window must not outlive the object that handles its messages.
CFdtDatePickerControl::~CFdtDatePickerControl() {
    if (IsWindow())
        DestroyWindow();
}

void CFdtDatePickerControl::CreateControl() {
    const int left = CreateLabelAndIcon(m_label, m_icon) + m_iconGap;
    RECT rect{left, 0, left + m_controlWidth, m_controlHeight};
    Create(ParentWindow(), rect, nullptr,
           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | DTS_SHORTDATEFORMAT, WS_EX_CLIENTEDGE);
    SetDefaultFont(m_hWnd);
    ShowWindow(SW_SHOW);
}

void CFdtDatePickerControl::DestroyControl() {
    DestroyWindowOf(m_label);
    DestroyWindowOf(m_icon);
    if (IsWindow())
        DestroyWindow();
}

void CFdtDatePickerControl::SetLabel(const std::wstring& text) {
    SetWindowTextOf(m_label, text);
}

SYSTEMTIME CFdtDatePickerControl::ParseDate(const std::wstring& text) {
    SYSTEMTIME date{};
    ::GetSystemTime(&date);
    int year = 0, month = 0, day = 0;
    if (std::swscanf(text.c_str(), L"%4d-%2d-%2d", &year, &month, &day) == 3 && IsDate(year, month, day)) {
        date.wYear = static_cast<WORD>(year);
        date.wMonth = static_cast<WORD>(month);
        date.wDay = static_cast<WORD>(day);
    }
    return date;
}

std::wstring CFdtDatePickerControl::FormatDate(const SYSTEMTIME& date) {
    return text::Format(L"%04d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
}

std::wstring CFdtDatePickerControl::PickedDate() const {
    SYSTEMTIME date{};
    GetSystemTime(&date);
    return FormatDate(date);
}

void CFdtDatePickerControl::SetControlData(IXMLDOMNode* node) {
    CBlockEvents block(m_blockEvents);
    try {
        m_validator = CValidatorFactory::GetInstance().CreateValidator(node);
        ReadAvailable(node);
        if (auto value = ReadAttribute(node, L"./@value")) {
            const SYSTEMTIME date = ParseDate(*value);
            SetSystemTime(GDT_VALID, &date);
        }
        ReadSemanticError(node);
        ReadEnabled(node);
        UpdateEnabledState();
        ReadToolTip(node, m_hWnd);
        ReadLabel(node, m_label);
        ReadModified(node);
        UpdateState();
        GetSystemTime(&m_rememberedDate);
        m_changed = false;
    } catch (...) {
        // ControlData is outside input: what was applied stays, the rest is dropped.
    }
}

void CFdtDatePickerControl::UpdateEnabledState() {
    if (IsWindow())
        EnableWindow(!IsReadOnly() && IsEnabled());
}

LRESULT CFdtDatePickerControl::OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    handled = FALSE;
    if (!header)
        return 0;
    switch (header->code) {
    case DTN_DATETIMECHANGE:
        m_changed = !SameDay(reinterpret_cast<const NMDATETIMECHANGE*>(lParam)->st, m_rememberedDate);
        handled = TRUE;
        break;
    case DTN_DROPDOWN:
        m_droppedDown = true;
        break;
    case DTN_CLOSEUP:
        m_droppedDown = false;
        if (!m_blockEvents)
            Commit();
        handled = TRUE;
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CFdtDatePickerControl::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    m_returnClosedDropDown = wParam == VK_RETURN && m_droppedDown;
    handled = FALSE;
    return 0;
}

LRESULT CFdtDatePickerControl::OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == VK_RETURN && !std::exchange(m_returnClosedDropDown, false))
        Commit();
    return 0;
}

LRESULT CFdtDatePickerControl::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    Commit();
    handled = FALSE;
    return 0;
}

// The change stays pending after it was sent: leaving the control sends it again until the DTM's
// next ControlData.
void CFdtDatePickerControl::Commit() {
    if (!m_changed)
        return;
    UpdateState();
    if (Validate())
        FireValueChanged();
}

bool CFdtDatePickerControl::Validate() {
    if (!m_validator)
        return true;
    const bool valid = m_validator->Validate(CComVariant(PickedDate()));
    m_validatorErrorText = valid ? std::wstring() : m_validator->GetErrorText();
    return valid;
}

void CFdtDatePickerControl::FireValueChanged() {
    if (!m_controller || m_blockEvents)
        return;
    const std::wstring date = PickedDate();
    CGenericSetEventImpl event(GetContextValue(), m_controlId, m_tag, date, Validate());
    m_controller->FireEvent(&event);
    if (event.HasReplyText()) {
        SetSemanticError(event.GetReplyText());
        UpdateState();
    }
}

void CFdtDatePickerControl::UpdateState() {
    if (!IsAvailable())
        ShowControlState(CONTROL_STATE_NOT_AVAILABLE, m_icon, {});
    else if (!Validate())
        ShowControlState(CONTROL_STATE_INVALID, m_icon, m_validatorErrorText);
    else if (HasSemanticError())
        ShowControlState(CONTROL_STATE_INVALID, m_icon, GetSemanticErrorText());
    else if (IsModified())
        ShowControlState(CONTROL_STATE_MODIFIED, m_icon, {});
    else
        ShowControlState(CONTROL_STATE_NORMAL, m_icon, {});
}
