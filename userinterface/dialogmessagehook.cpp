#include "userinterface/dialogmessagehook.h"

#include "platform/ui/Dialog.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Module.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <algorithm>
#include <array>
#include <map>

namespace {

// The keyboard messages dialog handling takes: key down to WM_SYSDEADCHAR.
constexpr UINT kLastDialogKeyMessage = 0x108;

using CSlot = std::array<HWND, CDialogMessageHook::kSlotCount>;

struct CKeyboardHookState {
    std::map<const CDialogMessageHook*, CSlot> registry;
    HHOOK hook = nullptr;
};

CKeyboardHookState& State() {
    thread_local CKeyboardHookState state;
    return state;
}

struct CTabStops {
    HWND first = nullptr;
    HWND last = nullptr;
};

// A window with no tab stop inside (a tree) stands for itself.
CTabStops TabStopsOf(HWND window) {
    CTabStops stops;
    stops.first = GetNextDlgTabItem(window, nullptr, FALSE);
    if (!stops.first) {
        stops.first = stops.last = window;
        return stops;
    }
    stops.last = GetNextDlgTabItem(window, stops.first, TRUE);
    if (!stops.last)
        stops.last = stops.first;
    return stops;
}

bool IsUsableTabStop(HWND window) {
    return window && IsWindowVisible(window) && IsWindowEnabled(window) &&
           (GetWindowLongW(window, GWL_STYLE) & WS_TABSTOP);
}

bool Qualifies(HWND window) {
    if (!IsWindow(window) || !IsWindowVisible(window))
        return false;
    CTabStops stops = TabStopsOf(window);
    return IsUsableTabStop(stops.first) || IsUsableTabStop(stops.last);
}

// The next qualifying slot after index in that direction, cycling and ending with index itself;
// -1 when none qualifies.
int NextQualifying(const CSlot& slot, int index, bool backwards) {
    constexpr int n = CDialogMessageHook::kSlotCount;
    for (int k = 1; k <= n; ++k) {
        int i = backwards ? (index - k + n) % n : (index + k) % n;
        if (Qualifies(slot[i]))
            return i;
    }
    return -1;
}

// A control made of windows (an address with its fields) is left from any of them.
bool IsWithin(HWND stop, HWND window) {
    return window == stop || IsChild(stop, window);
}

// Tab on the last tab stop (Shift+Tab on the first) moves to the neighbouring slot; true when
// it did.
bool MoveAcrossSlots(const CSlot& slot, int index, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || GetKeyState(VK_CONTROL) < 0)
        return false;
    bool backwards = GetKeyState(VK_SHIFT) < 0;
    CTabStops stops = TabStopsOf(slot[index]);
    if (!IsWithin(backwards ? stops.first : stops.last, msg.hwnd))
        return false;
    int to = NextQualifying(slot, index, backwards);
    if (to < 0)
        return false;
    HWND target = slot[to];
    SetFocus(target);
    CTabStops targetStops = TabStopsOf(target);
    SetFocus(backwards ? targetStops.last : targetStops.first);
    return true;
}

void Clear(MSG& msg) {
    msg.hwnd = nullptr;
    msg.message = WM_NULL;
    msg.wParam = 0;
    msg.lParam = 0;
}

// The first registered window the key is aimed at handles it. Handling runs window code that may
// change the registry, so the walk ends there; nothing after it would see the cleared message.
void Route(MSG& msg) {
    for (const auto& [owner, registered] : State().registry) {
        for (int i = 0; i < CDialogMessageHook::kSlotCount; ++i) {
            HWND window = registered[i];
            if (!IsWindow(window) || !IsWithin(window, msg.hwnd))
                continue;
            CSlot slot = registered;
            if (MoveAcrossSlots(slot, i, msg) || IsDialogMessageW(window, &msg)) {
                Clear(msg);
                return;
            }
        }
    }
}

void RemoveHookWhenUnused(CKeyboardHookState& state) {
    if (state.registry.empty() && state.hook) {
        UnhookWindowsHookEx(state.hook);
        state.hook = nullptr;
    }
}

} // namespace

CDialogMessageHook::~CDialogMessageHook() {
    auto& state = State();
    if (state.registry.erase(this))
        RemoveHookWhenUnused(state);
}

bool CDialogMessageHook::Register(int index, HWND window) {
    if (index < 0 || index >= kSlotCount)
        return false;
    auto& state = State();
    if (!state.hook) {
        state.hook = SetWindowsHookExW(WH_GETMESSAGE, &HookProc, win32::ThisModule(), GetCurrentThreadId());
        if (!state.hook)
            return false;
    }
    state.registry[this][index] = window;
    return true;
}

void CDialogMessageHook::Unregister(int index) {
    auto& state = State();
    auto entry = state.registry.find(this);
    if (index < 0 || index >= kSlotCount || entry == state.registry.end())
        return;
    CSlot& slot = entry->second;
    slot[index] = nullptr;
    if (std::none_of(slot.begin(), slot.end(), [](HWND w) { return IsWindow(w) != FALSE; })) {
        state.registry.erase(entry);
        RemoveHookWhenUnused(state);
    }
}

bool CDialogMessageHook::IsInstalled() {
    return State().hook != nullptr;
}

LRESULT CDialogMessageHook::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    // Taken first: handling the key may remove the hook.
    HHOOK self = State().hook;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && msg && msg->message >= WM_KEYDOWN &&
        msg->message <= kLastDialogKeyMessage)
        Route(*msg);
    return CallNextHookEx(self, code, wParam, lParam);
}
