// The hub of one user control: the views by id, the shown view in the right pane of the frame's
// splitter, events to the edit model, DTM notifications fanned out to the areas, the edit model and
// the views, and the control's settings. The hosting code owns it and wires the frame into it.
#pragma once

#include "userinterface/iactionarea.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iidentificationarea.h"
#include "userinterface/iinternalupdateui.h"
#include "userinterface/inavigationarea.h"
#include "userinterface/istatusarea.h"
#include "userinterface/itoolbararea.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/iwindowvisibility.h"

#include "platform/win32/WindowImpl.h"

#include <type_traits>

#include <map>
#include <memory>
#include <string>

class CDialogMessageHook;
class CFdtSplitterWindow;
class IUIEditModel;

// Owns the registered views; the frame, the areas, the edit model, the hook and the text resource
// are the hosting code's. User-interface thread only.
class CUIController : public IUIController {
public:
    CUIController() = default;
    ~CUIController() override = default;
    CUIController(const CUIController&) = delete;
    CUIController& operator=(const CUIController&) = delete;

    bool FireEvent(CUIEventBase* event) override;
    void ActivateView(int viewId) override;
    void UpdateView(int viewId, const std::wstring& data) override;
    void SetViewData(int viewId, const std::wstring& data) override;
    void SetLayoutDescription(const std::wstring& layout) override;
    // A null view is refused.
    bool RegisterView(int viewId, IApplicationView* view) override;
    HWND GetApplicationAreaWindow() override;
    void RemoveAllViews() override;
    // Destroys the window and the view; a registered view leaves the registry too, so that no entry
    // outlives its view.
    void DestroyView(IApplicationView* view) override;
    void RemoveView(int viewId) override;
    int GetActiveViewId() override { return m_activeViewId; }
    IIdentificationArea* GetIdentificationArea() override { return m_identificationArea; }
    IActionArea* GetActionArea() override { return m_actionArea; }
    IStatusArea* GetStatusArea() override { return m_statusArea; }
    IToolbarArea* GetToolbarArea() override { return m_toolbarArea; }
    INavigationArea* GetNavigationArea() override { return m_navigationArea; }
    IApplicationView* GetView(int viewId) override;
    void HideActionArea(bool hide) override;
    void HideToolbarArea(bool hide) override;
    // Only once the edit model is set.
    void HideNavigationArea(bool hide) override;
    bool IsNavigationAreaHidden() override;
    bool IsEditingEnabled() override { return m_editingEnabled; }
    void EnableEditing(bool enable) override { m_editingEnabled = enable; }
    bool IsPrivateDialogEnabled() override { return m_privateDialogEnabled; }
    void SetPrivateDialogEnabled(bool enabled) override { m_privateDialogEnabled = enabled; }
    void SetNavigationAreaWidth(int pixels) override { m_navigationAreaWidth = pixels; }
    void SetNavigationAreaProportion(double proportion) override { m_navigationAreaProportion = proportion; }
    void OnHelpRequest(int source, int helpContextId) override;
    // Case-sensitive: only a different text tells the views.
    void SetUserLevel(const std::wstring& userLevel) override;
    std::wstring GetUserLevel() override { return m_userLevel; }
    bool IsEditingAllowed() override;
    void NotifyUserLevelChanged() override;
    void SetProgId(const std::wstring& progId) override { m_progId = progId; }
    std::wstring GetProgId() override { return m_progId; }
    void OnViewStateChanged(int viewId) override;
    void SetTextResource(ITextResource* textResource) override { m_textResource = textResource; }
    ITextResource* GetTextResource() override { return m_textResource; }
    void SetNotifyAllViews(bool notifyAll) override { m_notifyAllViews = notifyAll; }
    bool IsBusy() override { return m_busy; }

    // The hosting code's wiring. An area is any object with the interfaces the controller uses of
    // it; null unwires it.
    void SetDialogMessageHook(CDialogMessageHook* hook) { m_dialogMessageHook = hook; }
    void SetFrameWindow(CFdtSplitterWindow* frame) { m_frame = frame; }
    template <class Area> void SetActionArea(Area* area) {
        m_actionArea = area;
        m_actionUpdates = area;
        m_actionVisibility = area;
        m_actionWindow = area;
    }
    template <class Area> void SetIdentificationArea(Area* area) {
        m_identificationArea = area;
        m_identificationUpdates = area;
    }
    template <class Area> void SetStatusArea(Area* area) {
        m_statusArea = area;
        m_statusUpdates = area;
    }
    template <class Area> void SetToolbarArea(Area* area) {
        m_toolbarArea = area;
        m_toolbarUpdates = area;
        m_toolbarVisibility = area;
    }
    // A window area (the real tree) also gets the focus after a layout rebuilds it.
    template <class Area> void SetNavigationArea(Area* area) {
        m_navigationArea = area;
        if constexpr (std::is_base_of_v<CWindow, Area>)
            m_navigationWindow = area;
        else
            m_navigationWindow = nullptr;
    }
    void SetEditModel(IUIEditModel* editModel) { m_editModel = editModel; }

    // -1: the splitter's middle.
    int GetNavigationAreaWidth() const { return m_navigationAreaWidth; }
    // 0.0: the width decides.
    double GetNavigationAreaProportion() const { return m_navigationAreaProportion; }

    // Every DTM notification. For id 1 (the DTM information document) data that is not a
    // well-formed document raises _com_error before anyone is told.
    void OnUpdateUI(int id, const std::wstring& data);
    // When the control's window goes: the views are destroyed, one that throws does not stop the
    // others, and the wiring is dropped.
    void Release();
    // With several, the one with the highest id.
    IApplicationView* FindViewByWindow(HWND window);

private:
    // The view in the right pane is deactivated and hidden.
    void HideShownView();
    static void DestroyWindowOf(IApplicationView* view);
    // Lays the control's frame out again.
    void RequestLayout();
    void DropWiring();

    CDialogMessageHook* m_dialogMessageHook = nullptr;
    int m_navigationAreaWidth = -1;
    double m_navigationAreaProportion = 0.0;
    std::map<int, std::unique_ptr<IApplicationView>> m_views;
    CFdtSplitterWindow* m_frame = nullptr;
    IActionArea* m_actionArea = nullptr;
    IInternalUpdateUI* m_actionUpdates = nullptr;
    IWindowVisibility* m_actionVisibility = nullptr;
    CWindow* m_actionWindow = nullptr;
    IIdentificationArea* m_identificationArea = nullptr;
    IInternalUpdateUI* m_identificationUpdates = nullptr;
    IStatusArea* m_statusArea = nullptr;
    IInternalUpdateUI* m_statusUpdates = nullptr;
    INavigationArea* m_navigationArea = nullptr;
    const CWindow* m_navigationWindow = nullptr;
    IToolbarArea* m_toolbarArea = nullptr;
    IInternalUpdateUI* m_toolbarUpdates = nullptr;
    IWindowVisibility* m_toolbarVisibility = nullptr;
    IUIEditModel* m_editModel = nullptr;
    bool m_editingEnabled = false;
    bool m_privateDialogEnabled = false;
    int m_activeViewId = -1;
    ITextResource* m_textResource = nullptr;
    std::wstring m_userLevel;
    std::wstring m_progId;
    bool m_notifyAllViews = false;
    bool m_busy = false;
};
