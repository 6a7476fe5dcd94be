#include "platform/ui/Input.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/win32/Error.h"
#include "platform/win32/Input.h"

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

} // namespace ui
