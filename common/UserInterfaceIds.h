// The numbers every user interface of the DTM shares: the framework's own view ids, the action ids
// of the action and toolbar areas, the state codes of a control and a view and the shared icons that
// show them.
// All other view ids come from the layout descriptions.
#pragma once

#include "platform/base/Types.h"

// Views the framework adds itself.
constexpr LONG VIEW_OBSERVE = 0;
constexpr LONG VIEW_METHOD_PAGE = 999999;
constexpr LONG VIEW_ONLINE_PROGRESS = 99999;
constexpr LONG VIEW_ABOUT = 1000;

// Buttons of the action and toolbar areas. A method page's buttons must use none of them.
constexpr LONG ACTION_OK = 100; // Close in the observe user interface
constexpr LONG ACTION_CANCEL = 200;
constexpr LONG ACTION_APPLY = 300;
constexpr LONG ACTION_CLOSE_ONLINE = 400;
constexpr LONG ACTION_TOGGLE_NAVIGATION = 10;
constexpr LONG ACTION_PRINT = 11;

// A control's state; a view's state is derived from its controls' and shown as a state icon.
enum ControlState : LONG {
    CONTROL_STATE_NORMAL = 0,
    CONTROL_STATE_MODIFIED = 1,
    CONTROL_STATE_REFRESHING = 2,
    CONTROL_STATE_NOT_AVAILABLE = 3,
    CONTROL_STATE_INVALID = 4, // invalid value or semantic error
};

// A view's state, worst last: derived from its controls' states and shown by its navigation item.
enum ViewState : LONG {
    VIEW_STATE_NORMAL = 0,
    VIEW_STATE_NOT_AVAILABLE = 1,
    VIEW_STATE_REFRESHING = 2,
    VIEW_STATE_MODIFIED = 3,
    VIEW_STATE_INVALID = 4,
};

// The states' icons in the shared 16x16 icon set (ids 1 to 37).
constexpr LONG ICON_REFRESHING = 16;
constexpr LONG ICON_NOT_AVAILABLE = 29;
constexpr LONG ICON_INVALID = 30;
constexpr LONG ICON_MODIFIED = 31;
constexpr LONG ICON_NORMAL = 34;
