// What a control looks like from outside: where its windows are inside it, their pixels as they
// paint, the tooltip its view gives a window, its icon.
#pragma once

#include "userinterface/ifdtcontrol.h"

#include "platform/ui/Controls.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/ToolTip.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <string>

namespace customtest {

inline std::string Text(RECT rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
           std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// The window's rectangle relative to the top-left corner of the control that holds it.
inline RECT RectInItem(ILayoutItem& item, HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    const POINT origin = item.GetPosition();
    ::OffsetRect(&rect, -origin.x, -origin.y);
    return rect;
}

inline DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
}

inline std::wstring TextOf(HWND window) {
    wchar_t text[256] = L"";
    ::GetWindowTextW(window, text, 256);
    return text;
}

inline HICON IconOf(HWND window) {
    return reinterpret_cast<HICON>(::SendMessageW(window, STM_GETICON, 0, 0));
}

// The window as it paints, read pixel by pixel.
class CRendered {
public:
    explicit CRendered(HWND window) {
        m_bitmap.Attach(ui::RenderWindow(window));
        m_dc.CreateCompatibleDC();
        m_previous = m_dc.SelectObject(m_bitmap);
    }
    ~CRendered() { m_dc.SelectObject(m_previous); }
    COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }

private:
    CBitmap m_bitmap;
    CDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

// The text of the tool some tooltip of the thread has for the child; "" without one. Each view has
// its own tooltip, and only the child's view knows the child.
inline std::wstring ToolTipOf(HWND child) {
    struct Search {
        HWND child;
        std::wstring text;
    } search{child, {}};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto* found = reinterpret_cast<Search*>(param);
            wchar_t name[64] = L"";
            ::GetClassNameW(window, name, 64);
            if (std::wstring(name) != TOOLTIPS_CLASSW)
                return TRUE;
            wchar_t text[256] = L"";
            CToolInfo info(0, found->child, 0, nullptr, text);
            CToolTipCtrl tip(window);
            if (!tip.GetToolInfo(&info))
                return TRUE;
            info.lpszText = text;
            tip.GetText(&info, 256);
            found->text = text;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

} // namespace customtest
