// The hub of one user control as controls, views, areas and edit models see it: the registry of
// views, the shown view, events to the edit model, the frame areas and the control's settings.
#pragma once

#include "platform/base/Types.h"

#include <string>

class CUIEventBase;
class IApplicationView;
class IIdentificationArea;
class IActionArea;
class IStatusArea;
class IToolbarArea;
class INavigationArea;
class ITextResource;

// Missing pieces (no edit model, no area, no view of an id) make the operations do nothing.
class IUIController {
public:
    virtual ~IUIController() = default;
    // The edit model's answer; false without an edit model.
    virtual bool FireEvent(CUIEventBase* event) = 0;
    // Asks the edit model for a view it does not have yet.
    virtual void ActivateView(int viewId) = 0;
    virtual void UpdateView(int viewId, const std::wstring& data) = 0;
    virtual void SetViewData(int viewId, const std::wstring& data) = 0;
    virtual void SetLayoutDescription(const std::wstring& layout) = 0;
    // Takes the view, unless the id is registered already (false: the caller keeps it).
    virtual bool RegisterView(int viewId, IApplicationView* view) = 0;
    // The parent of the views' windows.
    virtual HWND GetApplicationAreaWindow() = 0;
    virtual void RemoveAllViews() = 0;
    // Destroys the window and the view; the registry is left as it is.
    virtual void DestroyView(IApplicationView* view) = 0;
    virtual void RemoveView(int viewId) = 0;
    // -1 before the first activation.
    virtual int GetActiveViewId() = 0;
    virtual IIdentificationArea* GetIdentificationArea() = 0;
    virtual IActionArea* GetActionArea() = 0;
    virtual IStatusArea* GetStatusArea() = 0;
    virtual IToolbarArea* GetToolbarArea() = 0;
    virtual INavigationArea* GetNavigationArea() = 0;
    virtual IApplicationView* GetView(int viewId) = 0;
    virtual void HideActionArea(bool hide) = 0;
    virtual void HideToolbarArea(bool hide) = 0;
    virtual void HideNavigationArea(bool hide) = 0;
    virtual bool IsNavigationAreaHidden() = 0;
    // Whether the DTM accepted the control's registration.
    virtual bool IsEditingEnabled() = 0;
    virtual void EnableEditing(bool enable) = 0;
    virtual bool IsPrivateDialogEnabled() = 0;
    virtual void SetPrivateDialogEnabled(bool enabled) = 0;
    virtual void SetNavigationAreaWidth(int pixels) = 0;
    // Other than 0.0 it wins over the width.
    virtual void SetNavigationAreaProportion(double proportion) = 0;
    // source: a control id, -1 the action area, -2 the navigation area.
    virtual void OnHelpRequest(int source, int helpContextId) = 0;
    virtual void SetUserLevel(const std::wstring& userLevel) = 0;
    virtual std::wstring GetUserLevel() = 0;
    virtual bool IsEditingAllowed() = 0;
    virtual void NotifyUserLevelChanged() = 0;
    virtual void SetProgId(const std::wstring& progId) = 0;
    virtual std::wstring GetProgId() = 0;
    virtual void OnViewStateChanged(int viewId) = 0;
    virtual void SetTextResource(ITextResource* textResource) = 0;
    virtual ITextResource* GetTextResource() = 0;
    virtual void SetNotifyAllViews(bool notifyAll) = 0;
    // True while an event is handled: notifications arriving meanwhile are queued.
    virtual bool IsBusy() = 0;
};
