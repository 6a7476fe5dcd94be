// Input for windows from outside: what a presentation backend's user does, and the robot tests
// drive user interfaces with. Both go through the input queue of the window's thread, so hooks and
// the dialog manager see it as they see a user's.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TreeView.h"

#include <string>

namespace ui {

struct InputEvent {
    enum class Kind {
        PointerMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        KeyDown,
        KeyUp,
        FocusGained,
        FocusLost,
        Resize,
        Close
    };
    Kind kind = Kind::PointerMove;
    POINT point{0, 0};    // client coordinates of the top-level window (pointer kinds)
    int button = 0;       // 0 left, 1 right, 2 middle
    short wheelDelta = 0; // multiples of WHEEL_DELTA
    WORD virtualKey = 0;  // key kinds
    WCHAR character = 0;  // what a key down types, 0 for none
    SIZE size{0, 0};      // Resize: the new size
};

// From any thread. FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is not a top-level one.
BOOL PostInput(HWND topLevel, const InputEvent& event);

// The input robot: what a user does, through PostInput, and pumping the calling thread (the
// windows' thread) until nothing is left to do.
class CRobot {
public:
    // A left click in the middle of the window (or at a point of its client area).
    void Click(HWND window);
    void ClickAt(HWND window, POINT client);
    // Key presses for the focus window of the window's thread.
    void Press(HWND window, WORD virtualKey, bool shift = false);
    void Type(HWND window, const std::wstring& text);
    // Retrieves and dispatches (through IsDialogMessageW for a dialog given) until the queue is
    // empty; false when it did not get there within the given number of messages.
    bool PumpUntilIdle(HWND dialog = nullptr, int maxMessages = 10000);

    // --- Trees, toolbars and popup menus.
    // A right click on the item's label, scrolled into view first.
    void RightClickTreeItem(HWND tree, HTREEITEM item);
    // A click in the middle of the toolbar button of the command (nothing without one).
    void ClickToolbarButton(HWND toolbar, int commandId);
    // The pointer moves onto the button and rests there for the hover time.
    void RestOnToolbarButton(HWND toolbar, int commandId);
    // What the next popup menu of this thread answers: the command, or 0 for none (the menu is
    // dismissed). One choice serves one menu.
    void ChoosePopupCommand(UINT commandId);

    // The common controls, as a user works them; each pumps until idle.
    // Opens the combo box with a click and clicks the item in its list.
    void PickComboItem(HWND combo, int index);
    // Clicks the check box of a list-view row, scrolled into view first.
    void TickListRow(HWND list, int item);
    void ClickTab(HWND tabs, int index);
    // Opens the date picker's month and walks to the date with the keys, then Return.
    void PickDate(HWND picker, const SYSTEMTIME& date);
    // Clicks field 0 to 3 of an address control (which selects it) and types the text.
    void TypeAddressField(HWND address, int field, const std::wstring& text);
};

} // namespace ui
