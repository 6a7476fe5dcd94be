// Finding the windows of a hosted about control by their ids, as a frame's tests see them.
#pragma once

#include "platform/win32/Window.h"

#include <string>

namespace lumivextest {

// The first descendant of root with the id (and the class, when given).
inline HWND FindChild(HWND root, int id, const wchar_t* className = nullptr) {
    for (HWND child = ::GetWindow(root, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        ::GetClassNameW(child, name, 64);
        if (::GetDlgCtrlID(child) == id && (!className || std::wstring(name) == className))
            return child;
        if (HWND found = FindChild(child, id, className))
            return found;
    }
    return nullptr;
}

inline std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    if (window)
        ::GetWindowTextW(window, text, 512);
    return text;
}

} // namespace lumivextest
