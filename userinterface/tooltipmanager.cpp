#include "userinterface/tooltipmanager.h"

#include "platform/ui/ToolTip.h"
#include "platform/win32/Message.h"
#include "platform/win32/Module.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <map>

namespace {

// The mouse messages a tooltip follows: WM_MOUSEMOVE to WM_XBUTTONDBLCLK.
constexpr UINT kLastRelayedMouseMessage = 0x20D;

struct CMouseHookState {
    std::map<const CWindow*, HWND> registry; // tooltip -> the window whose children it serves
    HHOOK hook = nullptr;
    int users = 0;
};

CMouseHookState& State() {
    thread_local CMouseHookState state;
    return state;
}

// Relaying runs the tooltip's code, so the walk ends there.
void Relay(MSG* msg) {
    for (const auto& [toolTip, window] : State().registry) {
        if (IsWindow(window) && msg->hwnd != window && IsChild(window, msg->hwnd)) {
            SendMessageW(toolTip->m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
            return;
        }
    }
}

} // namespace

bool CToolTipManager::Install() {
    auto& state = State();
    if (!state.hook)
        state.hook = SetWindowsHookExW(WH_GETMESSAGE, &HookProc, win32::ThisModule(), GetCurrentThreadId());
    if (!state.hook)
        return false;
    ++state.users;
    return true;
}

void CToolTipManager::Uninstall() {
    auto& state = State();
    if (state.users > 0)
        --state.users;
    if (state.users > 0)
        return;
    if (state.hook)
        UnhookWindowsHookEx(state.hook);
    state.hook = nullptr;
    state.registry.clear();
}

bool CToolTipManager::RegisterToolTip(HWND window, const CWindow* toolTip) {
    return toolTip && State().registry.emplace(toolTip, window).second;
}

bool CToolTipManager::UnregisterToolTip(const CWindow* toolTip) {
    return State().registry.erase(toolTip) > 0;
}

bool CToolTipManager::IsInstalled() {
    return State().hook != nullptr;
}

LRESULT CToolTipManager::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    HHOOK self = State().hook;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && msg && msg->message >= WM_MOUSEMOVE &&
        msg->message <= kLastRelayedMouseMessage)
        Relay(msg);
    return CallNextHookEx(self, code, wParam, lParam);
}
