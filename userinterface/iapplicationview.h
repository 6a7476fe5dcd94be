// One page of a control's application area as the controller, the areas and the controls see it.
#pragma once

#include "platform/base/Types.h"

#include <string>

class IUIController;

class IApplicationView {
public:
    virtual ~IApplicationView() = default;
    virtual ULONG GetViewId() = 0;
    virtual HWND GetWindow() = 0;
    virtual bool IsActivated() = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    // View data or a ControlData document; each control takes the ControlData with its tag.
    virtual void SetViewData(const std::wstring& xml) = 0;
    virtual void SetController(IUIController* controller) = 0;
    virtual void SetToolTip(HWND child, const std::wstring& text) = 0;
    virtual void RemoveToolTip(HWND child) = 0;
    // Called by a control whose state changed; controlId is that control's.
    virtual void UpdateViewState(ULONG controlId) = 0;
    // A ViewState (common/UserInterfaceIds.h).
    virtual int GetViewState() = 0;
    virtual void OnUpdateUI(int id, const std::wstring& data) = 0;
    // The value request: "ListOfControls" with the view id and one "Control" per tag.
    virtual std::wstring GetControlList() = 0;
    virtual void OnUserLevelChanged() = 0;
};
