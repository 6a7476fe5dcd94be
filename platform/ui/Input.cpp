#include "platform/ui/Input.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabControl.h"
#include "platform/win32/Error.h"
#include "platform/win32/Input.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cstdlib>

namespace {

UINT ButtonMessage(int button, bool down) {
    switch (button) {
    case 1:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case 2:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
}

// A move to the point of the window's client area, then the button down and up there.
void PostClick(HWND window, POINT client, int button) {
    HWND top = GetAncestor(window, GA_ROOT);
    MapWindowPoints(window, top, &client, 1);
    ui::InputEvent e;
    e.point = client;
    e.button = button;
    for (auto kind : {ui::InputEvent::Kind::PointerMove, ui::InputEvent::Kind::ButtonDown,
                      ui::InputEvent::Kind::ButtonUp}) {
        e.kind = kind;
        ui::PostInput(top, e);
    }
}

POINT Middle(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The middle of the toolbar button of the command; false without one.
bool ButtonMiddle(HWND toolbar, int commandId, POINT* at) {
    RECT r{};
    if (!CToolBarCtrl(toolbar).GetRect(commandId, &r))
        return false;
    *at = Middle(r);
    return true;
}

} // namespace

namespace ui {

BOOL PostInput(HWND topLevel, const InputEvent& event) {
    if (!IsWindow(topLevel) || GetAncestor(topLevel, GA_ROOT) != topLevel) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    POINT screen = event.point;
    ClientToScreen(topLevel, &screen);
    using Kind = InputEvent::Kind;
    switch (event.kind) {
    case Kind::PointerMove:
        return win32::InjectMouse(WM_MOUSEMOVE, screen);
    case Kind::ButtonDown:
    case Kind::ButtonUp:
        return win32::InjectMouse(ButtonMessage(event.button, event.kind == Kind::ButtonDown), screen);
    case Kind::Wheel:
        return win32::InjectMouse(WM_MOUSEWHEEL, screen, event.wheelDelta);
    case Kind::KeyDown:
    case Kind::KeyUp:
        return win32::InjectKey(topLevel, event.kind == Kind::KeyDown ? WM_KEYDOWN : WM_KEYUP,
                                event.virtualKey, event.character);
    case Kind::FocusGained:
    case Kind::FocusLost:
        return PostMessageW(topLevel, WM_ACTIVATE, event.kind == Kind::FocusGained ? WA_ACTIVE : WA_INACTIVE,
                            0);
    case Kind::Resize:
        return PostMessageW(topLevel, WM_SYSCOMMAND, SC_SIZE,
                            MAKELPARAM(static_cast<WORD>(event.size.cx), static_cast<WORD>(event.size.cy)));
    case Kind::Close:
        return PostMessageW(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

void CRobot::Click(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    ClickAt(window, POINT{r.right / 2, r.bottom / 2});
}

void CRobot::ClickAt(HWND window, POINT client) {
    PostClick(window, client, 0);
}

void CRobot::Press(HWND window, WORD virtualKey, bool shift) {
    HWND top = GetAncestor(window, GA_ROOT);
    InputEvent e;
    auto key = [&](InputEvent::Kind kind, WORD vk) {
        e.kind = kind;
        e.virtualKey = vk;
        PostInput(top, e);
    };
    if (shift)
        key(InputEvent::Kind::KeyDown, VK_SHIFT);
    key(InputEvent::Kind::KeyDown, virtualKey);
    key(InputEvent::Kind::KeyUp, virtualKey);
    if (shift)
        key(InputEvent::Kind::KeyUp, VK_SHIFT);
}

void CRobot::Type(HWND window, const std::wstring& text) {
    HWND top = GetAncestor(window, GA_ROOT);
    for (wchar_t c : text) {
        // The key does not matter: the character goes with it.
        WORD vk = (c >= L'a' && c <= L'z')                               ? WORD(c - L'a' + 'A')
                  : (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') ? WORD(c)
                                                                         : WORD(VK_SPACE);
        InputEvent down;
        down.kind = InputEvent::Kind::KeyDown;
        down.virtualKey = vk;
        down.character = c;
        PostInput(top, down);
        InputEvent up = down;
        up.kind = InputEvent::Kind::KeyUp;
        up.character = 0;
        PostInput(top, up);
    }
}

bool CRobot::PumpUntilIdle(HWND dialog, int maxMessages) {
    MSG msg{};
    for (int i = 0; i < maxMessages; ++i) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            return true;
        if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return false;
}

void CRobot::RightClickTreeItem(HWND tree, HTREEITEM item) {
    CTreeViewCtrl view(tree);
    view.EnsureVisible(item);
    RECT label{};
    if (view.GetItemRect(item, &label, TRUE))
        PostClick(tree, Middle(label), 1);
}

void CRobot::ClickToolbarButton(HWND toolbar, int commandId) {
    POINT at{};
    if (ButtonMiddle(toolbar, commandId, &at))
        PostClick(toolbar, at, 0);
}

void CRobot::RestOnToolbarButton(HWND toolbar, int commandId) {
    POINT at{};
    if (!ButtonMiddle(toolbar, commandId, &at))
        return;
    HWND top = GetAncestor(toolbar, GA_ROOT);
    InputEvent e;
    e.point = at;
    MapWindowPoints(toolbar, top, &e.point, 1);
    PostInput(top, e);
    // The hover time has passed.
    PostMessageW(toolbar, WM_MOUSEHOVER, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

void CRobot::ChoosePopupCommand(UINT commandId) {
    SetNextPopupChoice(commandId);
}

void CRobot::PickComboItem(HWND combo, int index) {
    if (SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) {
        Press(combo, VK_ESCAPE);
        PumpUntilIdle();
    }
    // The list begins under the closed box, inside a one-pixel frame.
    RECT closed{};
    GetWindowRect(combo, &closed);
    Click(combo);
    PumpUntilIdle();
    RECT dropped{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    int itemHeight = std::max(1, static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)));
    int listTop = static_cast<int>(closed.bottom - closed.top) + 1;
    int visible = std::max(1, (static_cast<int>(dropped.bottom - dropped.top) - 1 - listTop) / itemHeight);
    // Scrolling the list to the item, as the wheel would.
    int top = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
    if (index < top || index >= top + visible) {
        top = std::max(0, index - visible + 1);
        SendMessageW(combo, CB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    }
    ClickAt(combo,
            POINT{(dropped.right - dropped.left) / 2, listTop + (index - top) * itemHeight + itemHeight / 2});
    PumpUntilIdle();
}

void CRobot::TickListRow(HWND list, int item) {
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
    RECT row{};
    row.left = LVIR_BOUNDS;
    if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row)))
        return;
    // The box is the first thing of the row.
    ClickAt(list, POINT{row.left + 8, (row.top + row.bottom) / 2});
    PumpUntilIdle();
}

void CRobot::ClickTab(HWND tabs, int index) {
    RECT r{};
    if (!SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
        return;
    ClickAt(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    PumpUntilIdle();
}

void CRobot::PickDate(HWND picker, const SYSTEMTIME& date) {
    SYSTEMTIME from{};
    if (SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&from)) != GDT_VALID)
        GetLocalTime(&from);
    RECT client{};
    GetClientRect(picker, &client);
    ClickAt(picker, POINT{client.right - 4, client.bottom / 2}); // the drop-down button
    PumpUntilIdle();
    int months = (date.wYear * 12 + date.wMonth) - (from.wYear * 12 + from.wMonth);
    for (int i = 0; i < std::abs(months); ++i)
        Press(picker, months < 0 ? VK_PRIOR : VK_NEXT);
    // Each month step keeps the day inside the month it reaches.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = from.wDay;
    int index = from.wYear * 12 + from.wMonth - 1;
    for (int i = 0; i < std::abs(months); ++i) {
        index += months < 0 ? -1 : 1;
        int year = index / 12, month = index % 12 + 1;
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        day = std::min(day, month == 2 && leap ? 29 : kDays[month - 1]);
    }
    int days = date.wDay - day;
    for (int i = 0; i < std::abs(days); ++i)
        Press(picker, days < 0 ? VK_LEFT : VK_RIGHT);
    Press(picker, VK_RETURN);
    PumpUntilIdle();
}

void CRobot::TypeAddressField(HWND address, int field, const std::wstring& text) {
    HWND f = GetWindow(address, GW_CHILD);
    for (int i = 0; f && i < field; ++i)
        f = GetWindow(f, GW_HWNDNEXT);
    if (!f)
        return;
    Click(f);
    PumpUntilIdle();
    // One key at a time: a key goes to the window that has the focus when it is posted, and the
    // fields pass the focus on as they fill.
    for (wchar_t c : text) {
        Type(f, std::wstring(1, c));
        PumpUntilIdle();
    }
}

} // namespace ui
