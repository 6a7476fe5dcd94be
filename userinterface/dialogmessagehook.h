// Dialog keyboard handling inside a user control. The container that hosts the control knows
// nothing of its inner windows, so Tab, Shift+Tab, Return and Escape would reach them as plain
// keys. A keyboard hook on the user-interface thread runs the dialog handling of the registered
// window the key is aimed at, and moves the focus on to the next registered window of the same
// control when Tab leaves the last tab stop of one (Shift+Tab the first).
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Hook.h"

// One per user control; its address names the control's five slots: 0 the navigation tree, 1 the
// shown view, 2 the action area, 3 and 4 free. A registered window without tab stops of its own
// inside (the tree) is its own single tab stop.
//
// The slots and the hook belong to the calling thread: the hook is installed with the first
// registration and removed with the last. Owners unregister their windows before they go; a hook
// object that goes away still holding some drops them. User-interface thread only.
class CDialogMessageHook {
public:
    static constexpr int kSlotCount = 5;
    static constexpr int kSlotNavigationTree = 0;
    static constexpr int kSlotShownView = 1;
    static constexpr int kSlotActionArea = 2;

    CDialogMessageHook() = default;
    ~CDialogMessageHook();
    CDialogMessageHook(const CDialogMessageHook&) = delete;
    CDialogMessageHook& operator=(const CDialogMessageHook&) = delete;

    // False for an index outside 0 to 4, or when the hook cannot be installed. Replaces the
    // window the slot held.
    bool Register(int index, HWND window);
    // Clears the slot; once none of this object's slots holds a live window they are dropped, and
    // with the last of the thread the hook goes. An index outside 0 to 4 does nothing.
    void Unregister(int index);

    // Whether the calling thread's keyboard hook is installed.
    static bool IsInstalled();

private:
    static LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam);
};
