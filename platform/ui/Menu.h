// Popup menus and their wrapper. There is no screen to open a menu on: TrackPopupMenu answers with
// the choice scripted for the next menu (ui::SetNextPopupChoice, the robot's ChoosePopupCommand),
// or none, and delivers a chosen command as WM_COMMAND (the id, code 0) posted to the owner, so it
// arrives after TrackPopupMenu has returned; with TPM_RETURNCMD the command is returned instead.
// A scripted command the menu does not have as an enabled item counts as none. Menus are
// process-wide; handles are never reused.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Window.h"

#include <string>

// AppendMenuW flags.
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_DEFAULT = 0x00001000;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreatePopupMenu();
// Destroys the menu and the submenus it holds (MF_POPUP items).
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// MF_STRING with a text, MF_SEPARATOR, or MF_POPUP with the submenu as uIDNewItem; MF_GRAYED or
// MF_DISABLED and MF_CHECKED may go with them.
BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
int GetMenuItemCount(HMENU hMenu);
// The command of the item at the position; -1 for a submenu or a bad position, 0 for a separator.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// The item's text (MF_BYPOSITION or MF_BYCOMMAND) into the buffer; its length, 0 when there is none.
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
// The previous state (MF_GRAYED, MF_DISABLED), -1 for no such item.
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// Without TPM_RETURNCMD: TRUE, and the chosen command (if any) posted to hWnd as WM_COMMAND; with
// it: the command chosen, 0 for none. FALSE (0) with ERROR_INVALID_MENU_HANDLE or
// ERROR_INVALID_WINDOW_HANDLE for a bad menu or owner.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);

inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCWSTR s) {
    return AppendMenuW(m, f, id, s);
}

namespace ui {
// What the next menu TrackPopupMenu shows answers: a command id, or 0 to dismiss it. Choices queue,
// one per menu; without one a menu is dismissed.
void SetNextPopupChoice(UINT command);
// Where and for whom the last menu was shown (screen coordinates); false when none was.
bool LastPopupMenu(POINT* at, HWND* owner);
} // namespace ui

// A menu handle; CMenu destroys its menu with itself, CMenuHandle does not.
template <bool t_bManaged> class CMenuT {
public:
    HMENU m_hMenu;

    explicit CMenuT(HMENU hMenu = nullptr) : m_hMenu(hMenu) {}
    ~CMenuT() {
        if (t_bManaged && m_hMenu)
            ::DestroyMenu(m_hMenu);
    }
    CMenuT(const CMenuT& other) requires(!t_bManaged) : m_hMenu(other.m_hMenu) {}
    CMenuT& operator=(const CMenuT&) = delete;
    operator HMENU() const { return m_hMenu; }
    bool IsNull() const { return m_hMenu == nullptr; }
    BOOL IsMenu() const { return ::IsMenu(m_hMenu); }

    void Attach(HMENU hMenu) {
        if (t_bManaged && m_hMenu && m_hMenu != hMenu)
            ::DestroyMenu(m_hMenu);
        m_hMenu = hMenu;
    }
    HMENU Detach() {
        HMENU h = m_hMenu;
        m_hMenu = nullptr;
        return h;
    }

    BOOL CreatePopupMenu() {
        Attach(::CreatePopupMenu());
        return m_hMenu != nullptr;
    }
    BOOL DestroyMenu() {
        if (!m_hMenu)
            return FALSE;
        BOOL done = ::DestroyMenu(m_hMenu);
        m_hMenu = nullptr;
        return done;
    }
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr) {
        return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    int GetMenuString(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const {
        return ::GetMenuStringW(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
    }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
        return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
    }
    // A point on no monitor has its x moved into the work area of the nearest monitor first.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, HWND hWnd, const RECT* lpRect = nullptr) {
        return ::TrackPopupMenu(m_hMenu, nFlags, OnScreenX(x, y), y, 0, hWnd, lpRect);
    }

private:
    static int OnScreenX(int x, int y) {
        POINT pt{x, y};
        if (::MonitorFromPoint(pt, MONITOR_DEFAULTTONULL))
            return x;
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        HMONITOR nearest = ::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
        if (!nearest || !::GetMonitorInfoW(nearest, &mi))
            return x;
        return x < mi.rcWork.left ? mi.rcWork.left : x > mi.rcWork.right ? mi.rcWork.right : x;
    }
};
using CMenu = CMenuT<true>;
using CMenuHandle = CMenuT<false>;
