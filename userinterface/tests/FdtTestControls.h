// Controls for the tests of the control base, the factory and the views: a labelled edit field with
// a state icon, the factory that builds it for every element, and a view window that records what
// its controls tell it.
#pragma once

#include "userinterface/fdtcontrolfactory.h"
#include "userinterface/tests/ViewDouble.h"

#include "common/UserInterfaceIds.h"
#include "common/XMLComHelpers.h"
#include "platform/ui/Controls.h"
#include "platform/win32/WindowImpl.h"

#include <map>
#include <memory>
#include <string>
#include <algorithm>
#include <vector>

namespace uitest {

// A plain window standing for a view: its tooltips and the state changes its controls report.
class CFdtTestView : public CViewDouble,
                     public CWindowImpl<CFdtTestView, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE, 0>> {
public:
    DECLARE_WND_CLASS(L"DtmFdtTestView")
    BEGIN_MSG_MAP(CFdtTestView)
    END_MSG_MAP()

    explicit CFdtTestView(ULONG viewId = 1) : CViewDouble(viewId) {
        RECT frame{30, 40, 430, 340}; // off the screen origin, so that client and screen differ
        Create(nullptr, frame);
    }
    ~CFdtTestView() override {
        if (IsWindow())
            DestroyWindow();
    }

    HWND GetWindow() override { return m_hWnd; }
    void SetToolTip(HWND child, const std::wstring& text) override { toolTips[child] = text; }
    void RemoveToolTip(HWND child) override { toolTips.erase(child); }
    void UpdateViewState(ULONG controlId) override { stateReports.push_back(controlId); }

    // The tooltip of the child; "" when it has none.
    std::wstring ToolTipOf(HWND child) const {
        const auto found = toolTips.find(child);
        return found == toolTips.end() ? L"" : found->second;
    }

    std::map<HWND, std::wstring> toolTips;
    std::vector<ULONG> stateReports;
};

// Label, state icon and edit field in a row, the label as wide as the control was given.
class CFdtTestControl : public CFdtControlBase {
public:
    static constexpr int kIconSize = 16;
    static constexpr int kEditWidth = 80;

    CFdtTestControl(int controlId, IApplicationView* parentView, IUIController* controller, bool iconToolTips)
        : CFdtControlBase(controlId, parentView, controller, iconToolTips) {
        m_labelHeight = 20;
        m_labelGap = 4;
        m_iconGap = 4;
        m_controlWidth = kEditWidth;
        m_controlHeight = 20;
        Living().push_back(this);
    }
    // As a real control, deleting it leaves its windows to DestroyControl or to the view's window.
    ~CFdtTestControl() override { std::erase(Living(), this); }

    // The test controls that exist, in construction order.
    static std::vector<CFdtTestControl*>& Living() {
        static std::vector<CFdtTestControl*> controls;
        return controls;
    }
    IApplicationView* ParentView() const { return m_parentView; }
    void CreateControl() override {
        HWND parent = m_parentView->GetWindow();
        label = Child(parent, WC_STATICW, 0, 0, m_labelWidth, m_labelHeight);
        icon = Child(parent, WC_STATICW, m_labelWidth + m_labelGap, 2, kIconSize, kIconSize, SS_ICON);
        edit = Child(parent, WC_EDITW, m_labelWidth + m_labelGap + kIconSize + m_iconGap, 0, m_controlWidth,
                     m_controlHeight);
    }
    void DestroyControl() override {
        for (HWND* window : {&label, &icon, &edit}) {
            if (*window && ::IsWindow(*window))
                ::DestroyWindow(*window);
            *window = nullptr;
        }
    }
    void SetLabel(const std::wstring& text) override { SetWindowTextOf(label, text); }
    std::wstring GetControlType() override { return L"TestControl"; }
    void SetControlData(IXMLDOMNode* node) override {
        ReadModified(node);
        ReadAvailable(node);
        ReadRefreshing(node);
        ReadSemanticError(node);
        ReadLabel(node, label);
        ReadToolTip(node, edit);
        ShowControlState(StateFromFlags(), icon, GetSemanticErrorText());
    }
    void UpdateEnabledState() override { ::EnableWindow(edit, IsEnabled() && !IsReadOnly()); }

    SIZE GetSize() override { return GetItemSize({label, icon, edit}); }
    POINT GetPosition() override { return GetItemPosition({label, icon, edit}); }
    void MoveTo(int x, int y) override { MoveItemTo({label, icon, edit}, x, y); }

    int LabelWidth() const { return m_labelWidth; }
    int LabelHeight() const { return m_labelHeight; }
    int ControlWidth() const { return m_controlWidth; }
    int ControlHeight() const { return m_controlHeight; }

    HWND label = nullptr;
    HWND icon = nullptr;
    HWND edit = nullptr;

private:
    int StateFromFlags() const {
        if (HasSemanticError())
            return CONTROL_STATE_INVALID;
        if (!IsAvailable())
            return CONTROL_STATE_NOT_AVAILABLE;
        if (IsModified())
            return CONTROL_STATE_MODIFIED;
        return IsRefreshing() ? CONTROL_STATE_REFRESHING : CONTROL_STATE_NORMAL;
    }
    static HWND Child(HWND parent, const wchar_t* className, int x, int y, int width, int height,
                      DWORD style = 0) {
        return ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                 parent, nullptr, nullptr, nullptr);
    }
};

// Builds a test control for every element, configured as the standard controls are, and keeps
// the element names it was asked for.
class CFdtTestControlFactory : public ICustomFdtControlFactory {
public:
    std::unique_ptr<IFdtControl> CreateControl(IXMLDOMNode* element, IApplicationView* parentView,
                                               IUIController* controller) override {
        auto& factory = CFdtControlFactory::GetInstance();
        names.push_back(xmlcom::NodeName(element));
        auto control =
            std::make_unique<CFdtTestControl>(factory.ReadControlId(element), parentView, controller,
                                              CFdtControlFactory::ReadEnableIconTooltip(element));
        return CFdtControlFactory::CreateWindows(std::move(control), [element](CFdtTestControl& built) {
            const bool enabled = CFdtControlFactory::ReadEnabled(element);
            ::EnableWindow(built.edit, enabled);
            built.SetReadOnly(!enabled);
            built.SetLabel(CFdtControlFactory::ReadLabel(element));
            built.SetTag(CFdtControlFactory::ReadTag(element));
            CFdtControlFactory::ApplyPlacement(built, element);
        });
    }

    std::vector<std::wstring> names;
};

// The module's factory keeps the custom factory for good, so the tests share one that lives as long.
inline CFdtTestControlFactory& InstallFdtTestControlFactory() {
    static CFdtTestControlFactory factory;
    CFdtControlFactory::GetInstance().SetCustomControlFactory(&factory);
    factory.names.clear();
    return factory;
}

} // namespace uitest
