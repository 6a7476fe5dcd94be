// The button row at the bottom of a user control, as the edit models fill it.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"

#include <string>

// Where a button stands; any other value leaves it where it was created.
enum ActionButtonAlignment : int {
    kActionButtonRight = 0,
    kActionButtonLeft = 1,
};

// Action ids identify the buttons (common/UserInterfaceIds.h); a click fires a CActionEvent with the
// id. Operations on an id without a button answer false or do nothing.
class IActionArea {
public:
    virtual ~IActionArea() = default;
    virtual void EnableButton(int actionId, bool enable) = 0;
    virtual void EnableAllButtons(bool enable) = 0;
    // False, and no button, when one with the id exists already.
    virtual bool AddButtonEx(int actionId, const std::wstring& label, int alignment, const RECT& rect) = 0;
    // A 100 x 28 pixel button.
    virtual bool AddButton(int actionId, const std::wstring& label, int alignment) = 0;
    virtual bool RemoveButton(int actionId) = 0;
    // A bitmap file at the left end; false, and the logo unchanged, when it cannot be read.
    virtual bool SetLogo(const std::wstring& path) = 0;
    // A text in place of the logo; the font is copied, its height set to fit the area.
    virtual bool SetCaption(const std::wstring& text, const LOGFONTW& font, COLORREF colour) = 0;
    virtual void RemoveAllButtons() = 0;
    virtual bool SetButtonText(const std::wstring& label, int actionId) = 0;
};
