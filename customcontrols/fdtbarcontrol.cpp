#include "customcontrols/fdtbarcontrol.h"

#include "userinterface/globalutilities.h"

#include "common/Conversions.h"
#include "platform/base/Format.h"
#include "platform/ui/Gdi.h"
#include "platform/win32/Window.h"

#include <algorithm>

namespace {

constexpr int kScaleTop = 6;
constexpr int kLineStep = 3;

} // namespace

CFdtBarControl::CFdtBarControl(int controlId, IApplicationView* parentView, IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {}

// The window must not outlive the object that handles its messages.
CFdtBarControl::~CFdtBarControl() {
    if (IsWindow())
        DestroyWindow();
}

void CFdtBarControl::CreateControl() {
    RECT rect{0, 0, kSize.cx, kSize.cy};
    Create(ParentWindow(), rect, nullptr,
           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_TABSTOP,
           WS_EX_CLIENTEDGE);
    SetDefaultFont(m_hWnd);
}

void CFdtBarControl::DestroyControl() {
    if (IsWindow())
        DestroyWindow();
}

void CFdtBarControl::SetControlData(IXMLDOMNode* node) {
    try {
        if (auto maximum = ReadAttribute(node, L"./@max"))
            m_maximum = CConversions::to_double(*maximum);
        if (auto minimum = ReadAttribute(node, L"./@min"))
            m_minimum = CConversions::to_long(*minimum);
        if (auto value = ReadAttribute(node, L"./@value")) {
            bool converted = true;
            try {
                m_value = CGlobalUtilities::Round(CConversions::to_double(*value), 2);
            } catch (const std::exception&) {
                m_value = m_minimum;
                converted = false;
            }
            // Two decimals need no more digits than a double round-trips.
            m_valueText = text::Format(L"%.15g", m_value);
            if (converted && (m_value < m_minimum || m_value > m_maximum))
                SetSemanticError(kOutOfRangeText);
            else
                ClearSemanticError();
        }
        if (IsWindow())
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        if (auto unit = ReadAttribute(node, L"./@unit"))
            m_unit = *unit;
        if (IsWindow())
            EnableWindow(ReadAttribute(node, L"./@enabled").value_or(L"") != L"0");
    } catch (...) {
        // ControlData is outside input: what was applied stays, the rest is dropped.
    }
}

void CFdtBarControl::DoPaint(CDCHandle dc) {
    RECT client{};
    GetClientRect(&client);
    DrawBar(dc, client, m_valueText + L" " + m_unit);
}

void CFdtBarControl::DrawBar(CDCHandle dc, const RECT& rect, const std::wstring& text) const {
    const int width = rect.right - rect.left;
    dc.FillSolidRect(&rect, RGB(0, 0, 0));

    CFont font;
    font.Attach(::CreateFontW(width / 4, width / 4, 0, 0, FW_THIN, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, L"courier"));
    HFONT previous = dc.SelectFont(font);
    SIZE extent{};
    dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    const int textHeight = extent.cy;
    const int scaleBottom = rect.bottom - textHeight - 20;
    dc.SetTextColor(kLevelColor);
    dc.SetBkColor(RGB(0, 0, 0));
    dc.TextOut((width - static_cast<int>(text.size()) * metrics.tmAveCharWidth) / 2,
               rect.bottom - textHeight - 10, text.c_str(), static_cast<int>(text.size()));
    dc.SelectFont(previous);

    const int lineLeft = rect.left + width / 4;
    const int lineRight = rect.right - width / 4;
    const int scaleTop = rect.top + kScaleTop;
    CPen scalePen;
    scalePen.Attach(::CreatePen(PS_SOLID, 1, kScaleColor));
    HPEN previousPen = dc.SelectPen(scalePen);
    int lastLine = scaleTop;
    for (int y = scaleTop; y <= scaleBottom; y += kLineStep) {
        dc.MoveTo(lineLeft, y);
        dc.LineTo(lineRight, y);
        lastLine = y;
    }

    // Equal bounds: empty at them, full above. The level never rises over the top scale line, so
    // that a huge value cannot make the loop run away.
    const double span = m_maximum - m_minimum;
    const double share = span > 0 ? (m_value - m_minimum) / span : (m_value > m_minimum ? 1.0 : 0.0);
    const double level = std::max<double>(scaleTop, scaleBottom - share * (scaleBottom - scaleTop));
    CPen levelPen;
    levelPen.Attach(::CreatePen(PS_SOLID, 1, kLevelColor));
    dc.SelectPen(levelPen);
    for (int y = lastLine; y >= level && scaleBottom >= scaleTop; y -= kLineStep) {
        dc.MoveTo(lineLeft, y);
        dc.LineTo(lineRight, y);
    }
    dc.SelectPen(previousPen);
}
