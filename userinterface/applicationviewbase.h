// The base of the ordinary views: a child dialog holding controls that a layout manager places,
// scrolling when they need more room than the window has, with one tooltip for the controls.
#pragma once

#include "userinterface/globalutilities.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/ifdtcontrol.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/tooltipmanager.h"

#include "common/Conversions.h"
#include "common/XMLComHelpers.h"
#include "platform/ui/AxDialogImpl.h"
#include "platform/ui/ScrollImpl.h"
#include "platform/ui/ToolTip.h"
#include "platform/win32/Module.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ILayoutManager;
class ITextResource;

// A view as its layout manager sees it.
class IApplicationViewLayout {
public:
    virtual ~IApplicationViewLayout() = default;
    virtual ILayoutManager* GetLayoutManager() = 0;
    // The view owns the manager from then on.
    virtual void SetLayoutManager(ILayoutManager* manager) = 0;
    virtual void SetScrollSize(SIZE size) = 0;
};

class ILayoutManager {
public:
    virtual ~ILayoutManager() = default;
    // Not owned; a null item is not stored.
    virtual void AddItem(ILayoutItem* item) = 0;
    // Places the items in the order they came and tells the view its scroll size.
    virtual void DoLayout() = 0;
    virtual void SetView(IApplicationViewLayout* view) = 0;
};

namespace view_detail {

// The view state that the worst control state of a view stands for.
int ViewStateOf(int worstControlState);
// The first ControlData of each tag, for handing view data to controls.
std::map<std::wstring, CComPtr<IXMLDOMNode>> ControlDataByTag(IXMLDOMDocument2* document);
// "<ListOfControls id=".."><Control tag=".."/>...</ListOfControls>", the tags in the given order.
std::wstring ControlListOf(ULONG viewId, const std::vector<std::wstring>& tags);
// Balloon tips from major version 5 of the installed browser on, as users of it expect them.
DWORD ToolTipStyle();
// F1 in a view: the help of the view id with the context the help message carries.
void RequestHelp(IUIController* controller, ULONG viewId, LPARAM helpInfo);

} // namespace view_detail

// T: the concrete view; Id: its dialog template. User-interface thread.
template <class T, int Id>
class CApplicationViewBase : public CAxDialogImpl<T>,
                             public CScrollImpl<T>,
                             public IApplicationView,
                             public IApplicationViewLayout {
public:
    enum { IDD = Id };

    CApplicationViewBase() = default;
    CApplicationViewBase(const CApplicationViewBase&) = delete;
    CApplicationViewBase& operator=(const CApplicationViewBase&) = delete;
    ~CApplicationViewBase() override {
        // The tooltip manager must never keep the address of a tooltip that is gone.
        Deactivate();
        if (m_toolTip.IsWindow())
            m_toolTip.DestroyWindow();
        while (!m_controls.empty())
            m_controls.erase(m_controls.begin());
        m_layoutManager.reset();
        if (this->m_hWnd && ::IsWindow(this->m_hWnd))
            this->DestroyWindow();
    }

    virtual void SetViewId(ULONG viewId) { m_viewId = viewId; }
    void SetTextResource(ITextResource* textResource) { m_textResource = textResource; }

    // Takes the control unless it is null or one of its id is there already (false: the caller
    // keeps it).
    bool AddControl(IFdtControl* control) {
        if (!control)
            return false;
        const auto [slot, inserted] = m_controls.try_emplace(static_cast<ULONG>(control->GetControlId()));
        if (!inserted)
            return false;
        slot->second.reset(control);
        if (m_layoutManager)
            m_layoutManager->AddItem(dynamic_cast<ILayoutItem*>(control));
        control->SetContextValue(static_cast<int>(m_viewId));
        return true;
    }

    // The view's controls in id order, which is the order they were built in; still the view's.
    std::vector<IFdtControl*> GetControls() const {
        std::vector<IFdtControl*> controls;
        controls.reserve(m_controls.size());
        for (const auto& [id, control] : m_controls)
            controls.push_back(control.get());
        return controls;
    }

    ULONG GetViewId() override { return m_viewId; }
    HWND GetWindow() override { return this->m_hWnd; }
    bool IsActivated() override { return m_activated; }
    void Activate() override {
        if (m_activated)
            return;
        m_activated = true;
        CToolTipManager::RegisterToolTip(this->m_hWnd, &m_toolTip);
    }
    void Deactivate() override {
        if (!m_activated)
            return;
        CToolTipManager::UnregisterToolTip(&m_toolTip);
        m_activated = false;
    }

    void SetViewData(const std::wstring& xml) override {
        CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(xml);
        if (!document)
            return;
        const auto byTag = view_detail::ControlDataByTag(document);
        for (const auto& [id, control] : m_controls) {
            const auto found = byTag.find(control->GetTag());
            if (found != byTag.end())
                control->SetControlData(found->second);
        }
    }
    void SetController(IUIController* controller) override { m_controller = controller; }

    void SetToolTip(HWND child, const std::wstring& text) override {
        if (!::IsWindow(child) || !m_toolTip.IsWindow())
            return;
        m_toolTip.DelTool(child);
        CToolInfo info(0, child, 0, nullptr, const_cast<LPWSTR>(text.c_str()));
        info.hinst = win32::ThisModule();
        info.cbSize = std::min<UINT>(sizeof(TTTOOLINFOW), m_toolInfoSize);
        m_toolTip.AddTool(&info);
        m_toolTip.SetMaxTipWidth(kMaxTipWidth);
    }
    void RemoveToolTip(HWND child) override {
        if (!::IsWindow(child) || !m_toolTip.IsWindow())
            return;
        SetToolTip(child, L"");
        m_toolTip.DelTool(child);
    }

    void UpdateViewState(ULONG) override {
        if (!m_controller)
            return;
        int worst = 0;
        for (const auto& [id, control] : m_controls)
            worst = std::max(worst, control->GetControlState());
        const int state = view_detail::ViewStateOf(worst);
        if (state == m_viewState)
            return;
        m_viewState = state;
        m_controller->OnViewStateChanged(static_cast<int>(m_viewId));
    }
    int GetViewState() override { return m_viewState; }
    void OnUpdateUI(int, const std::wstring&) override {}
    std::wstring GetControlList() override {
        std::vector<std::wstring> tags;
        tags.reserve(m_controls.size());
        for (const auto& [id, control] : m_controls)
            tags.push_back(control->GetTag());
        return view_detail::ControlListOf(m_viewId, tags);
    }
    void OnUserLevelChanged() override {
        for (const auto& [id, control] : m_controls)
            control->UpdateEnabledState();
    }

    ILayoutManager* GetLayoutManager() override { return m_layoutManager.get(); }
    void SetLayoutManager(ILayoutManager* manager) override { m_layoutManager.reset(manager); }
    void SetScrollSize(SIZE size) override {
        this->SetScrollOffset(0, 0, TRUE);
        CScrollImpl<T>::SetScrollSize(size, TRUE, true);
    }

    BEGIN_MSG_MAP(CApplicationViewBase)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    CHAIN_MSG_MAP(CAxDialogImpl<T>)
    CHAIN_MSG_MAP(CScrollImpl<T>)
    END_MSG_MAP()

protected:
    IUIController* m_controller = nullptr;
    ITextResource* m_textResource = nullptr;

private:
    static constexpr UINT kToolInfoSize = 44;
    static constexpr int kMaxTipWidth = 300;

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        this->AdviseSinkMap(true);
        m_toolInfoSize = kToolInfoSize;
        if (!m_toolTip.IsWindow() && this->IsWindow()) {
            m_toolTip.Create(this->m_hWnd, nullptr, nullptr, view_detail::ToolTipStyle());
            m_toolTip.Activate(TRUE);
        }
        return FALSE; // the focus stays where it is
    }
    LRESULT OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&) {
        view_detail::RequestHelp(m_controller, m_viewId, lParam);
        return TRUE;
    }

    ULONG m_viewId = 0;
    std::unique_ptr<ILayoutManager> m_layoutManager;
    std::map<ULONG, std::unique_ptr<IFdtControl>> m_controls;
    CToolTipCtrl m_toolTip;
    bool m_activated = false;
    int m_viewState = 0;
    UINT m_toolInfoSize = 0;
};
