// What the area tests share: a plain top-level window to put an area in, looking at its children
// and its picture, and bitmap files to load.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/WindowImpl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace uitest {

class CAreaWindow : public CWindowImpl<CAreaWindow, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE, 0>> {
public:
    DECLARE_WND_CLASS(L"DtmAreaTestWindow")
    BEGIN_MSG_MAP(CAreaWindow)
    END_MSG_MAP()

    explicit CAreaWindow(SIZE size) {
        RECT r{0, 0, size.cx, size.cy};
        Create(nullptr, r);
    }
    ~CAreaWindow() override {
        if (IsWindow())
            DestroyWindow();
    }
};

// The child's rectangle in its parent's client area.
inline RECT ChildRect(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(::GetParent(child), &corners[0]);
    ::ScreenToClient(::GetParent(child), &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The children of the window in z-order.
inline std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

inline HWND ChildWithText(HWND window, const std::wstring& text) {
    for (HWND child : Children(window)) {
        wchar_t buffer[256] = {};
        ::GetWindowTextW(child, buffer, 256);
        if (text == buffer)
            return child;
    }
    return nullptr;
}

// The window as it paints now, read pixel by pixel.
class CPicture {
public:
    explicit CPicture(HWND window) : m_bitmap(ui::RenderWindow(window)) {
        m_dc.CreateCompatibleDC(nullptr);
        m_previous = m_dc.SelectBitmap(m_bitmap);
    }
    ~CPicture() { m_dc.SelectBitmap(m_previous); }
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }
    // How many pixels of the rectangle have the colour.
    int Count(const RECT& r, COLORREF colour) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += At(x, y) == colour;
        return count;
    }

private:
    CBitmap m_bitmap;
    CDC m_dc;
    HBITMAP m_previous = nullptr;
};

// A 24-bit BMP file of the size, each pixel from colour(x, y) with y from the top.
inline void WriteBmp(const std::string& path, int width, int height,
                     const std::function<COLORREF(int x, int y)>& colour) {
    const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> file{'B', 'M'};
    auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(54 + row * height, 4), put(0, 4), put(54, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2);
    put(0, 4), put(row * height, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            file.push_back(GetBValue(c)), file.push_back(GetGValue(c)), file.push_back(GetRValue(c));
        }
        file.insert(file.end(), row - width * 3, 0);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

} // namespace uitest
