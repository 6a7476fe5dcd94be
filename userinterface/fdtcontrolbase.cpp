#include "userinterface/fdtcontrolbase.h"

#include "userinterface/iapplicationview.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/sharedicons.h"
#include "userinterface/textprovider.h"

#include "common/Conversions.h"
#include "common/UserInterfaceIds.h"
#include "common/XMLComHelpers.h"

#include "platform/ui/Controls.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/win32/Window.h"

#include <algorithm>
#include <utility>

int g_labelWidth = kDefaultLabelWidth;

namespace {

constexpr int kNoText = -1;

struct StateLook {
    int state;
    int iconId;
    int toolTipTextId; // shown only with icon tooltips
};

constexpr StateLook kStateLooks[] = {
    {CONTROL_STATE_NORMAL, ICON_NORMAL, kNoText},
    {CONTROL_STATE_MODIFIED, ICON_MODIFIED, kTextValueModified},
    {CONTROL_STATE_REFRESHING, ICON_REFRESHING, kTextValueRefreshed},
    {CONTROL_STATE_NOT_AVAILABLE, ICON_NOT_AVAILABLE, kTextValueNotAvailable},
    {CONTROL_STATE_INVALID, ICON_INVALID, kNoText},
};

const StateLook* FindLook(int state) {
    auto found = std::find_if(std::begin(kStateLooks), std::end(kStateLooks),
                              [state](const StateLook& look) { return look.state == state; });
    return found == std::end(kStateLooks) ? nullptr : found;
}

// Null when the node has no such attribute.
CComPtr<IXMLDOMNode> Attribute(IXMLDOMNode* node, const wchar_t* xpath) {
    if (!node)
        return nullptr;
    return xmlcom::SelectSingleNode(node, xpath);
}

bool AttributeIs(IXMLDOMNode* node, const wchar_t* xpath, const wchar_t* value) {
    auto attribute = Attribute(node, xpath);
    return attribute && xmlcom::NodeValueText(attribute) == value;
}

} // namespace

CFdtControlBase::CFdtControlBase(int controlId, IApplicationView* parentView, IUIController* controller,
                                 bool iconToolTips)
    : m_parentView(parentView), m_controller(controller), m_controlId(controlId),
      m_iconToolTips(iconToolTips) {}

bool CFdtControlBase::IsEnabled() {
    return m_enabled && m_controller && m_controller->IsEditingAllowed();
}

HICON CFdtControlBase::SetStateIcon(HWND window, HICON icon) {
    if (!window || !::IsWindow(window))
        return nullptr;
    return reinterpret_cast<HICON>(::SendMessageW(window, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
}

void CFdtControlBase::SetSemanticError(const std::wstring& text) {
    m_semanticError = true;
    m_semanticErrorText = text;
}

void CFdtControlBase::ClearSemanticError() {
    m_semanticError = false;
    m_semanticErrorText.clear();
}

void CFdtControlBase::SetLabelLines(unsigned lines) {
    m_labelLines = lines;
    UpdateLabelHeight();
}

void CFdtControlBase::UpdateLabelHeight() {
    if (m_labelLines >= 2)
        m_labelHeight = static_cast<int>(m_labelLines) * GetTextHeight(L"(");
}

SIZE CFdtControlBase::GetTextExtent(const std::wstring& text, HFONT font) const {
    SIZE extent{};
    HWND window = m_parentView ? m_parentView->GetWindow() : nullptr;
    CClientDC dc(window);
    if (dc.IsNull())
        return extent;
    HFONT previous = font ? dc.SelectFont(font) : nullptr;
    dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()), &extent);
    if (font)
        dc.SelectFont(previous);
    return extent;
}

int CFdtControlBase::GetTextWidth(const std::wstring& text, HFONT font) const {
    return GetTextExtent(text, font).cx;
}

int CFdtControlBase::GetTextHeight(const std::wstring& text, HFONT font) const {
    return GetTextExtent(text, font).cy;
}

std::wstring CFdtControlBase::ReadWindowText(HWND window) {
    if (!window || !::IsWindow(window))
        return {};
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void CFdtControlBase::SetWindowTextOf(HWND window, const std::wstring& text) {
    if (window && ::IsWindow(window))
        ::SetWindowTextW(window, text.c_str());
}

void CFdtControlBase::UnionWindowRect(RECT& rect, HWND window) {
    if (!window || !::IsWindow(window))
        return;
    RECT own{};
    ::GetWindowRect(window, &own);
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) {
        rect = own;
        return;
    }
    rect.left = std::min(rect.left, own.left);
    rect.top = std::min(rect.top, own.top);
    rect.right = std::max(rect.right, own.right);
    rect.bottom = std::max(rect.bottom, own.bottom);
}

void CFdtControlBase::OffsetWindow(HWND window, int dx, int dy) {
    if (!window || !::IsWindow(window))
        return;
    RECT rect{};
    ::GetWindowRect(window, &rect);
    POINT topLeft{rect.left + dx, rect.top + dy};
    if (HWND parent = ::GetParent(window))
        ::ScreenToClient(parent, &topLeft);
    ::MoveWindow(window, topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

std::wstring CFdtControlBase::GetIconToolTipText(int state) const {
    const StateLook* look = FindLook(state);
    if (!look || look->toolTipTextId == kNoText || !m_controller)
        return {};
    ITextResource* texts = m_controller->GetTextResource();
    return texts ? texts->GetTextById(look->toolTipTextId) : std::wstring();
}

void CFdtControlBase::ReadModified(IXMLDOMNode* node) {
    m_modified = AttributeIs(node, L"./@modified", L"1");
}

void CFdtControlBase::ReadAvailable(IXMLDOMNode* node) {
    m_available = !AttributeIs(node, L"./@available", L"0");
}

void CFdtControlBase::ReadEnabled(IXMLDOMNode* node) {
    if (auto text = ReadAttribute(node, L"./@enabled"))
        m_enabled = CConversions::to_bool(*text);
    else
        m_enabled = true;
}

std::optional<std::wstring> CFdtControlBase::ReadAttribute(IXMLDOMNode* node, const wchar_t* xpath) {
    if (auto attribute = Attribute(node, xpath))
        return xmlcom::NodeValueText(attribute);
    return std::nullopt;
}

void CFdtControlBase::ReadRefreshing(IXMLDOMNode* node) {
    m_refreshing = AttributeIs(node, L"./@refreshing", L"1");
}

void CFdtControlBase::ReadSemanticError(IXMLDOMNode* node) {
    if (auto attribute = Attribute(node, L"./@semanticError"))
        SetSemanticError(xmlcom::NodeValueText(attribute));
    else
        ClearSemanticError();
}

void CFdtControlBase::ReadUnit(IXMLDOMNode* node, HWND unitWindow) {
    if (!unitWindow)
        return;
    if (auto attribute = Attribute(node, L"./@unit"))
        SetWindowTextOf(unitWindow, xmlcom::NodeValueText(attribute));
}

void CFdtControlBase::ReadLabel(IXMLDOMNode* node, HWND labelWindow) {
    if (!labelWindow)
        return;
    if (auto attribute = Attribute(node, L"./@label"))
        SetWindowTextOf(labelWindow, xmlcom::NodeValueText(attribute));
}

void CFdtControlBase::ReadToolTip(IXMLDOMNode* node, HWND window) {
    if (!window || !m_parentView)
        return;
    auto attribute = Attribute(node, L"./@tooltip");
    if (!attribute)
        return;
    std::wstring text = xmlcom::NodeValueText(attribute);
    if (text.empty())
        m_parentView->RemoveToolTip(window);
    else
        m_parentView->SetToolTip(window, text);
}

void CFdtControlBase::ShowControlState(int state, HWND iconWindow, const std::wstring& invalidText) {
    const StateLook* look = FindLook(state);
    SetStateIcon(iconWindow, look ? CSharedIcons::GetIcon(look->iconId) : nullptr);
    std::wstring toolTip;
    if (state == CONTROL_STATE_INVALID)
        toolTip = invalidText;
    else if (m_iconToolTips)
        toolTip = GetIconToolTipText(state);
    if (m_parentView && iconWindow) {
        if (toolTip.empty())
            m_parentView->RemoveToolTip(iconWindow);
        else
            m_parentView->SetToolTip(iconWindow, toolTip);
    }
    if (state != m_controlState) {
        m_controlState = state;
        if (m_parentView)
            m_parentView->UpdateViewState(static_cast<ULONG>(m_controlId));
    }
}

void CFdtControlBase::ShowFlagState(HWND iconWindow, bool modified) {
    int state = CONTROL_STATE_NORMAL;
    if (!IsAvailable())
        state = CONTROL_STATE_NOT_AVAILABLE;
    else if (IsRefreshing())
        state = CONTROL_STATE_REFRESHING;
    else if (HasSemanticError())
        state = CONTROL_STATE_INVALID;
    else if (modified)
        state = CONTROL_STATE_MODIFIED;
    ShowControlState(state, iconWindow, GetSemanticErrorText());
}

HWND CFdtControlBase::ParentWindow() const {
    return m_parentView ? m_parentView->GetWindow() : nullptr;
}

int CFdtControlBase::CreateLabelAndIcon(HWND& label, HWND& icon) {
    constexpr int kIconSize = 16;
    constexpr int kNormalIcon = 34;
    HWND parent = ParentWindow();
    label = CreateChildWindow(parent, WC_STATICW, {0, 0, m_labelWidth, m_labelHeight},
                              WS_CLIPCHILDREN | SS_NOTIFY);
    const int iconLeft = m_labelWidth + m_labelGap;
    icon = CreateChildWindow(parent, WC_STATICW, {iconLeft, 0, iconLeft + kIconSize, kIconSize},
                             SS_NOTIFY | SS_ICON);
    SetStateIcon(icon, CSharedIcons::GetIcon(kNormalIcon));
    return iconLeft + kIconSize;
}

void CFdtControlBase::AttachLabelAndIcon(HWND label, HWND icon, HWND& keptLabel, HWND& keptIcon) {
    SetSubclassed(true);
    for (auto [window, kept] : {std::pair{label, &keptLabel}, std::pair{icon, &keptIcon}}) {
        if (!::IsWindow(window))
            continue;
        *kept = window;
        AddStyle(window, SS_NOTIFY);
    }
}

void CFdtControlBase::AddStyle(HWND window, DWORD style) {
    ::SetWindowLongW(window, GWL_STYLE, ::GetWindowLongW(window, GWL_STYLE) | static_cast<LONG>(style));
}

HWND CFdtControlBase::CreateChildWindow(HWND parent, const wchar_t* className, RECT rect, DWORD style,
                                        DWORD exStyle) {
    HWND window =
        ::CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    SetDefaultFont(window);
    return window;
}

void CFdtControlBase::DestroyWindowOf(HWND& window) {
    if (window && ::IsWindow(window))
        ::DestroyWindow(window);
    window = nullptr;
}

void CFdtControlBase::SetDefaultFont(HWND window) {
    if (window)
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                       TRUE);
}

RECT CFdtControlBase::GetItemScreenRect(const std::vector<HWND>& windows) {
    RECT rect{};
    for (HWND window : windows)
        UnionWindowRect(rect, window);
    return rect;
}

SIZE CFdtControlBase::GetItemSize(const std::vector<HWND>& windows) const {
    RECT rect = GetItemScreenRect(windows);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

POINT CFdtControlBase::GetItemPosition(const std::vector<HWND>& windows) const {
    RECT rect = GetItemScreenRect(windows);
    POINT topLeft{rect.left, rect.top};
    if (m_parentView && m_parentView->GetWindow())
        ::ScreenToClient(m_parentView->GetWindow(), &topLeft);
    return topLeft;
}

void CFdtControlBase::MoveItemTo(const std::vector<HWND>& bounding, const std::vector<HWND>& moved, int x,
                                 int y) const {
    POINT target{x, y};
    if (m_parentView && m_parentView->GetWindow())
        ::ClientToScreen(m_parentView->GetWindow(), &target);
    RECT rect = GetItemScreenRect(bounding);
    for (HWND window : moved)
        OffsetWindow(window, target.x - rect.left, target.y - rect.top);
}
