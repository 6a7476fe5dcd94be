#include "platform/ui/Menu.h"

#include "platform/win32/Error.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

struct CMenuItem {
    UINT flags = 0;
    UINT_PTR id = 0; // the command, or the submenu of an MF_POPUP item
    std::wstring text;
};

struct CPopup {
    POINT at;
    HWND owner;
};

class CMenus {
public:
    HMENU Add() {
        std::lock_guard<std::mutex> g(m_lock);
        m_next += 4;
        m_menus.emplace(m_next, std::vector<CMenuItem>());
        return reinterpret_cast<HMENU>(m_next);
    }
    // Runs f on the menu's items under the lock; false (ERROR_INVALID_MENU_HANDLE) for an unknown
    // handle.
    template <class F> bool With(HMENU menu, F&& f) {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_menus.find(reinterpret_cast<ULONG_PTR>(menu));
        if (it == m_menus.end()) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        f(it->second);
        return true;
    }
    // The menu and its submenus.
    bool Remove(HMENU menu) {
        std::vector<CMenuItem> items;
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_menus.find(reinterpret_cast<ULONG_PTR>(menu));
            if (it == m_menus.end())
                return false;
            items = std::move(it->second);
            m_menus.erase(it);
        }
        for (const CMenuItem& item : items)
            if (item.flags & MF_POPUP)
                Remove(reinterpret_cast<HMENU>(item.id));
        return true;
    }

    void Choose(UINT command) {
        std::lock_guard<std::mutex> g(m_lock);
        m_choices.push_back(command);
    }
    // The next scripted choice (0 without one), and where the menu was shown.
    UINT Shown(POINT at, HWND owner) {
        std::lock_guard<std::mutex> g(m_lock);
        m_last = CPopup{at, owner};
        if (m_choices.empty())
            return 0;
        UINT choice = m_choices.front();
        m_choices.pop_front();
        return choice;
    }
    std::optional<CPopup> Last() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_last;
    }

private:
    std::mutex m_lock;
    std::unordered_map<ULONG_PTR, std::vector<CMenuItem>> m_menus; // guarded by m_lock
    ULONG_PTR m_next = 0x60000;                                    // guarded by m_lock
    std::deque<UINT> m_choices;                                    // guarded by m_lock
    std::optional<CPopup> m_last;                                  // guarded by m_lock
};

CMenus& Menus() {
    static CMenus menus;
    return menus;
}

// The item by position or by command; null when there is none.
CMenuItem* Locate(std::vector<CMenuItem>& items, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION)
        return item < items.size() ? &items[item] : nullptr;
    for (CMenuItem& i : items)
        if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == item)
            return &i;
    return nullptr;
}

// Whether the command is an enabled item of the menu or of one of its submenus.
bool Offers(HMENU menu, UINT command, int depth = 0) {
    std::vector<CMenuItem> items;
    if (depth > 8 || !Menus().With(menu, [&](std::vector<CMenuItem>& m) { items = m; }))
        return false;
    for (const CMenuItem& i : items) {
        if (i.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
            continue;
        if ((i.flags & MF_POPUP) ? Offers(reinterpret_cast<HMENU>(i.id), command, depth + 1)
                                 : i.id == command)
            return true;
    }
    return false;
}

} // namespace

HMENU CreatePopupMenu() {
    return Menus().Add();
}

BOOL DestroyMenu(HMENU hMenu) {
    if (!Menus().Remove(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
    return Menus().With(hMenu, [](std::vector<CMenuItem>&) {}) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    if ((uFlags & MF_POPUP) &&
        (!IsMenu(reinterpret_cast<HMENU>(uIDNewItem)) || reinterpret_cast<HMENU>(uIDNewItem) == hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    CMenuItem item;
    item.flags = uFlags;
    item.id = (uFlags & MF_SEPARATOR) ? 0 : uIDNewItem;
    if (!(uFlags & MF_SEPARATOR) && lpNewItem)
        item.text = lpNewItem;
    return Menus().With(hMenu, [&](std::vector<CMenuItem>& items) { items.push_back(std::move(item)); });
}

int GetMenuItemCount(HMENU hMenu) {
    int n = -1;
    Menus().With(hMenu, [&](std::vector<CMenuItem>& items) { n = static_cast<int>(items.size()); });
    return n;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    UINT id = static_cast<UINT>(-1);
    Menus().With(hMenu, [&](std::vector<CMenuItem>& items) {
        if (nPos >= 0 && size_t(nPos) < items.size() && !(items[size_t(nPos)].flags & MF_POPUP))
            id = static_cast<UINT>(items[size_t(nPos)].id);
    });
    return id;
}

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
    int n = 0;
    Menus().With(hMenu, [&](std::vector<CMenuItem>& items) {
        const CMenuItem* item = Locate(items, uIDItem, flags);
        if (!item)
            return;
        n = static_cast<int>(item->text.size());
        if (lpString && cchMax > 0) {
            n = std::min(n, cchMax - 1);
            std::copy_n(item->text.data(), n, lpString);
            lpString[n] = L'\0';
        }
    });
    return n;
}

UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    UINT previous = static_cast<UINT>(-1);
    Menus().With(hMenu, [&](std::vector<CMenuItem>& items) {
        CMenuItem* item = Locate(items, uIDEnableItem, uEnable);
        if (!item)
            return;
        previous = item->flags & (MF_GRAYED | MF_DISABLED);
        item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    });
    return previous;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    if (!IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    UINT choice = Menus().Shown(POINT{x, y}, hWnd);
    if (choice && !Offers(hMenu, choice))
        choice = 0;
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(choice);
    if (choice)
        PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(choice), 0), 0);
    return TRUE;
}

namespace ui {

void SetNextPopupChoice(UINT command) {
    Menus().Choose(command);
}

bool LastPopupMenu(POINT* at, HWND* owner) {
    auto last = Menus().Last();
    if (!last)
        return false;
    if (at)
        *at = last->at;
    if (owner)
        *owner = last->owner;
    return true;
}

} // namespace ui
