// The row of small icon buttons at the top of a user control.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/CommonControls.h"

#include <string>

// How a button is added; any other value adds a disabled push button.
enum ToolbarButtonState : int {
    kToolbarCheckedButton = 0,
    kToolbarUncheckedButton = 1,
    kToolbarPushButton = 2,
};

// A click fires a CActionEvent with the command id and the check state: 1 for a check button that
// was released, 0 for one that was pressed, 2 for a push button. Tooltips longer than 255 characters
// are cut and end in "...".
class IToolbarArea {
public:
    virtual ~IToolbarArea() = default;
    // The caller keeps its icon; a null icon adds nothing.
    virtual void AddButton(int commandId, HICON icon, int state, const std::wstring& toolTip) = 0;
    // A 16 x 15 bitmap resource of the user control's own module.
    virtual void AddButtonFromResource(int commandId, UINT resourceId, int state,
                                       const std::wstring& toolTip) = 0;
    // A 16 x 15 bitmap file; black is transparent.
    virtual void AddButtonFromFile(int commandId, const std::wstring& path, int state,
                                   const std::wstring& toolTip) = 0;
    virtual void RemoveButton(int commandId) = 0;
    virtual void EnableButton(int commandId, bool enable) = 0;
    virtual void AddSeparator() = 0;
    // Answers a TTN_GETDISPINFOW of the toolbar's tooltip: the button's text, or the "disabled" text
    // for a disabled or unknown button. The text stays valid until the next call.
    virtual bool GetToolTipText(int commandId, NMTTDISPINFOW* info) = 0;
};
