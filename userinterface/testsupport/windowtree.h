// Finding the windows of a hosted user interface as a user sees them: by text, by the label of
// their row, the items of its navigation tree.
#pragma once

#include "platform/ui/TreeView.h"
#include "platform/win32/Window.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

// The windows below root, depth first.
inline std::vector<HWND> ChildWindows(HWND root) {
    std::vector<HWND> windows;
    EnumChildWindows(
        root,
        [](HWND window, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

inline std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The first visible window below root that answers the test.
inline HWND FindVisible(HWND root, const std::function<bool(HWND)>& test) {
    for (HWND window : ChildWindows(root))
        if (IsWindowVisible(window) && test(window))
            return window;
    return nullptr;
}

inline HWND WithText(HWND root, const std::wstring& text) {
    return FindVisible(root, [&](HWND window) { return TextOf(window) == text; });
}

// The edit of the row with the label: label, state icon, edit.
inline HWND EditOf(HWND root, const std::wstring& label) {
    const std::vector<HWND> windows = ChildWindows(root);
    const auto row = std::find_if(windows.begin(), windows.end(), [&](HWND window) {
        return IsWindowVisible(window) && ClassOf(window) == L"Static" && TextOf(window) == label;
    });
    return windows.end() - row > 2 ? row[2] : nullptr;
}

// The first visible tree below root.
inline HWND TreeOf(HWND root) {
    return FindVisible(root, [](HWND window) { return SendMessageW(window, TVM_GETCOUNT, 0, 0) > 0; });
}

// The items in display order, with their labels.
inline std::vector<std::pair<HTREEITEM, std::wstring>> TreeItems(HWND tree) {
    std::vector<std::pair<HTREEITEM, std::wstring>> items;
    const auto next = [tree](UINT relation, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    };
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
        for (; item; item = next(TVGN_NEXT, item)) {
            wchar_t label[128] = {};
            TVITEMW info{};
            info.mask = TVIF_TEXT;
            info.hItem = item;
            info.pszText = label;
            info.cchTextMax = 128;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
            items.emplace_back(item, label);
            walk(next(TVGN_CHILD, item));
        }
    };
    if (tree)
        walk(next(TVGN_ROOT, nullptr));
    return items;
}

// Selects the item as a user does; false without one of that label.
inline bool SelectTreeItem(HWND tree, const std::wstring& label) {
    for (const auto& [item, text] : TreeItems(tree))
        if (text == label) {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            return true;
        }
    return false;
}

} // namespace uitest
