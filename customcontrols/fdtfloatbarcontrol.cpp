#include "customcontrols/fdtfloatbarcontrol.h"

#include "userinterface/iuicontroller.h"
#include "userinterface/sharedicons.h"
#include "userinterface/textprovider.h"

#include "common/Conversions.h"
#include "common/UserInterfaceIds.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/win32/Window.h"

#include <exception>
#include <optional>

namespace {

constexpr int kIconSize = 16;
constexpr int kLabelHeight = 24;
constexpr int kScaleHeight = 32;
constexpr int kBarThickness = 24;

struct Bounds {
    double minimum, maximum, value;
};

// None when a text is empty or no number.
std::optional<Bounds> Convert(const std::wstring& minimum, const std::wstring& maximum,
                              const std::wstring& value) {
    try {
        return Bounds{CConversions::to_double(minimum), CConversions::to_double(maximum),
                      CConversions::to_double(value)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Twice the point size of the stock font, which the scale of an upright bar leaves below its
// minimum text.
int TwoPointSizes(HWND window) {
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    CClientDC dc(window);
    const int pixelsPerInch = dc.IsNull() ? 96 : dc.GetDeviceCaps(LOGPIXELSY);
    return 2 * (font.lfHeight * -72 / (pixelsPerInch ? pixelsPerInch : 96));
}

} // namespace

CFdtFloatBarControl::CFdtFloatBarControl(int controlId, IApplicationView* parentView,
                                         IUIController* controller, bool iconToolTips)
    : CFdtControlBase(controlId, parentView, controller, iconToolTips) {
    m_labelHeight = kLabelHeight;
}

// The window must not outlive the object that handles its messages.
CFdtFloatBarControl::~CFdtFloatBarControl() {
    if (IsWindow())
        DestroyWindow();
}

void CFdtFloatBarControl::CreateControl() {
    HWND parent = ParentWindow();
    const int lw = m_labelWidth;
    const int left = kIconSize + m_gap;
    m_icon = CreateChildWindow(parent, WC_STATICW, {0, 0, kIconSize, kIconSize}, SS_ICON | SS_NOTIFY);
    SetStateIcon(m_icon, CSharedIcons::GetIcon(ICON_NORMAL));
    m_title = CreateChildWindow(parent, WC_STATICW, {left, 0, left + lw, kLabelHeight},
                                WS_CLIPCHILDREN | SS_NOTIFY);
    SetWindowTextOf(m_title, m_label);

    LOGFONTW bold{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    m_boldFont.CreateFontIndirect(&bold);
    const POINT valueAt = m_vertical ? POINT{left, kLabelHeight + m_gap} : POINT{left + lw + m_gap, 0};
    m_value = CreateChildWindow(parent, WC_STATICW,
                                {valueAt.x, valueAt.y, valueAt.x + lw, valueAt.y + kLabelHeight},
                                m_vertical ? SS_LEFT : SS_RIGHT);
    ::SendMessageW(m_value, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont.m_hObject), TRUE);

    const int barTop = 2 * (kLabelHeight + m_gap);
    RECT bar = m_vertical ? RECT{left, barTop, left + kBarThickness, barTop + lw * 3 / 2}
                          : RECT{left, kLabelHeight + m_gap, left + 2 * lw + m_gap,
                                 kLabelHeight + m_gap + kBarThickness};
    Create(parent, bar, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH | (m_vertical ? PBS_VERTICAL : 0));

    const int half = static_cast<int>(static_cast<unsigned>(lw) / 2);
    if (m_vertical) {
        const int scaleLeft = bar.right + m_gap;
        const int minimumTop = bar.bottom - TwoPointSizes(parent);
        m_minimum =
            CreateChildWindow(parent, WC_STATICW,
                              {scaleLeft, minimumTop, scaleLeft + half, minimumTop + kScaleHeight}, SS_LEFT);
        m_maximum = CreateChildWindow(parent, WC_STATICW,
                                      {scaleLeft, barTop, scaleLeft + half, barTop + kScaleHeight}, SS_LEFT);
    } else {
        m_minimum = CreateChildWindow(parent, WC_STATICW, {left, barTop, left + half, barTop + kScaleHeight},
                                      SS_LEFT);
        m_maximum = CreateChildWindow(parent, WC_STATICW,
                                      {bar.right - half, barTop, bar.right, barTop + kScaleHeight}, SS_RIGHT);
    }
}

void CFdtFloatBarControl::DestroyControl() {
    for (HWND* window : {&m_icon, &m_title, &m_value, &m_minimum, &m_maximum})
        DestroyWindowOf(*window);
    if (IsWindow())
        DestroyWindow();
}

// The factory names the bar before it creates the windows.
void CFdtFloatBarControl::SetLabel(const std::wstring& text) {
    m_label = text;
    SetWindowTextOf(m_title, text);
}

void CFdtFloatBarControl::SetControlData(IXMLDOMNode* node) {
    try {
        m_refreshing = false;
        ReadAvailable(node);
        const std::wstring unit = ReadAttribute(node, L"./@unit").value_or(L"");
        const auto show = [&](const wchar_t* xpath, std::wstring& text, HWND window) {
            if (auto given = ReadAttribute(node, xpath)) {
                text = *given;
                SetWindowTextOf(window, text + unit);
            }
        };
        show(L"./@value", m_valueText, m_value);
        show(L"./@min", m_minimumText, m_minimum);
        show(L"./@max", m_maximumText, m_maximum);
        UpdateBarPosition();
        ReadSemanticError(node);
        ReadLabel(node, m_title);
        ReadToolTip(node, m_title);
        ReadRefreshing(node);
        ReadEnabled(node);
        UpdateEnabledState();
        const auto visible = ReadAttribute(node, L"./@visible");
        ShowControl(visible ? CConversions::to_bool(*visible) : true);
        UpdateState();
    } catch (...) {
        // ControlData is outside input: what was applied stays, the rest is dropped.
    }
}

// Equal bounds cannot be divided: at or below them the bar is empty, above them full.
void CFdtFloatBarControl::UpdateBarPosition() {
    const auto bounds = Convert(m_minimumText, m_maximumText, m_valueText);
    if (!bounds || !IsWindow())
        return;
    int position = 0;
    if (bounds->minimum > bounds->value)
        position = 0;
    else if (bounds->value > bounds->maximum)
        position = 100;
    else if (bounds->maximum > bounds->minimum)
        position =
            static_cast<int>((bounds->value - bounds->minimum) * 100 / (bounds->maximum - bounds->minimum));
    SetPos(position);
}

bool CFdtFloatBarControl::IsInRange() const {
    const auto bounds = Convert(m_minimumText, m_maximumText, m_valueText);
    return bounds && bounds->minimum <= bounds->value && bounds->value <= bounds->maximum;
}

void CFdtFloatBarControl::UpdateState() {
    if (!IsAvailable()) {
        ShowControlState(CONTROL_STATE_NOT_AVAILABLE, m_icon, {});
    } else if (IsRefreshing()) {
        ShowControlState(CONTROL_STATE_REFRESHING, m_icon, {});
    } else if (!IsInRange()) {
        ITextResource* texts = m_controller ? m_controller->GetTextResource() : nullptr;
        ShowControlState(CONTROL_STATE_INVALID, m_icon,
                         texts ? texts->GetText(kOutOfRangeKey) : std::wstring());
    } else if (HasSemanticError()) {
        ShowControlState(CONTROL_STATE_INVALID, m_icon, GetSemanticErrorText());
    } else {
        ShowControlState(CONTROL_STATE_NORMAL, m_icon, {});
    }
}

void CFdtFloatBarControl::ShowControl(bool visible) {
    for (HWND window : ItemWindows())
        if (window && ::IsWindow(window))
            ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}
