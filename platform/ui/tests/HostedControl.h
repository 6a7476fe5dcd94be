// Tests of the hosted stand-ins: a top-level window of the test's own class, the control created by
// CLSID or ProgID and made to create its window in it, and the rendered picture.
#pragma once

#include "platform/com/Activation.h"
#include "platform/ui/InPlaceControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemInfo.h"

#include <gtest/gtest.h>

#include <functional>

namespace test {

class CHostedControl {
public:
    CHostedControl(REFCLSID clsid, SIZE size) {
        WNDCLASSEXW wc{};
        if (!GetClassInfoExW(nullptr, L"DtmTestControlHost", &wc)) {
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &DefWindowProcW;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
            wc.lpszClassName = L"DtmTestControlHost";
            RegisterClassExW(&wc);
        }
        top = CreateWindowExW(0, L"DtmTestControlHost", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, size.cx,
                              size.cy, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                         reinterpret_cast<void**>(&control)));
        if (!control)
            return;
        EXPECT_EQ(S_OK, control->QueryInterface(&inPlace));
        RECT r{0, 0, size.cx, size.cy};
        EXPECT_EQ(S_OK, inPlace->CreateControlWindow(top, &r, &window));
    }
    ~CHostedControl() {
        if (inPlace)
            inPlace->DestroyControlWindow();
        DestroyWindow(top);
    }

    template <class Q> CComPtr<Q> As() {
        CComPtr<Q> q;
        if (control)
            control->QueryInterface(&q);
        return q;
    }

    // Calls `look` with a memory DC holding the rendered window.
    void Look(const std::function<void(HDC)>& look) {
        HBITMAP shot = ui::RenderWindow(top);
        ASSERT_NE(nullptr, shot);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, shot);
        look(dc);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(shot);
    }
    static int Count(HDC dc, const RECT& r, COLORREF color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += GetPixel(dc, x, y) == color;
        return n;
    }

    HWND top = nullptr;
    HWND window = nullptr;
    CComPtr<IUnknown> control;
    CComPtr<IInPlaceControl> inPlace;
};

} // namespace test
