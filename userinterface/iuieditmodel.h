// The application side of a user control as the hosting code and the controller drive it: what the
// control shows, how it answers events and notifications, and whether it may close.
#pragma once

#include "userinterface/iinternalupdateui.h"

#include "platform/fdt/FdtDtmObject.h"

#include <string>

class CUIEventBase;
class IUIController;
class ITextResource;

class IUIEditModel : public IInternalUpdateUI {
public:
    // The DTM is only asked for its interfaces, not kept.
    virtual void Initialize(IUIController* controller, ITextResource* textResource, IDtm* dtm,
                            const std::wstring& systemTag, const std::wstring& progId) = 0;
    // Builds the user interface; the controller knows the edit model by then.
    virtual void CreateUI() = 0;
    // Drops every DTM interface; once, when the control is released.
    virtual void ReleaseDtm() = 0;
    virtual bool HandleEvent(CUIEventBase* event) = 0;
    virtual void OnHelpRequest(int source, int helpContextId) = 0;
    virtual void SetFunctionCall(const std::wstring& functionCall) = 0;
    virtual void SetUserLevel(const std::wstring& userLevel) = 0;
    virtual bool IsEditingAllowed() = 0;
    // False keeps the control, its registration and the edit model.
    virtual bool CanClose() = 0;
    virtual void OnViewStateChanged(int viewId) = 0;
};
