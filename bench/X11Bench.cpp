// The X11 presentation backend: after a value changes, how long until the X window holds the new
// pixels (the paint, the put and the server's copy, seen by another client). Goal: within a frame,
// under 16 ms. Needs a display: start one with `Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24`
// and set DISPLAY to the number it prints; without DISPLAY the benchmark is skipped.
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/x11/X11Backend.h"
#include "platform/win32/Message.h"
#include "platform/win32/Time.h"

#include <benchmark/benchmark.h>

// After the benchmark library: Xlib's macros would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

HWND MakeWindow() {
    WNDCLASSEXW wc{};
    if (!GetClassInfoExW(nullptr, L"DtmX11BenchFrame", &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(5 + 1));
        wc.lpszClassName = L"DtmX11BenchFrame";
        RegisterClassExW(&wc);
    }
    HWND frame = CreateWindowExW(0, L"DtmX11BenchFrame", L"X11 bench", WS_POPUP, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, L"Edit", L"12.345 bar", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 200, 24,
                                frame, reinterpret_cast<HMENU>(100), nullptr, nullptr);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return frame;
}

// The other client's view: the edit's pixels in the X window.
std::vector<unsigned long> Shown(Display* display, Window window) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, 20, 20, 200, 24, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

Window FindWindow(Display* display, const char* name) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    XQueryTree(display, root, &root, &parent, &children, &n);
    for (unsigned int i = 0; i < n && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (std::string(title) == name)
                found = children[i];
            XFree(title);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void Pump() {
    ui::CRobot().PumpUntilIdle();
}

void BM_NewValueOnTheScreen(benchmark::State& state) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        state.SkipWithError(
            "needs an X display: DISPLAY=:<n> after Xvfb -displayfd 1 -nolisten tcp -screen 0 "
            "1024x768x24");
        return;
    }
    std::string error;
    auto backend = ui::x11::CX11Backend::Open(name, &error);
    Display* observer = XOpenDisplay(name);
    if (!backend || !observer) {
        state.SkipWithError(("cannot use the display: " + error).c_str());
        return;
    }
    ui::SetPresentationBackend(backend.get());
    HWND frame = MakeWindow();
    ShowWindow(frame, SW_SHOW);
    Window window = 0;
    for (DWORD start = GetTickCount(); !window && GetTickCount() - start < 10000;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        window = FindWindow(observer, "X11 bench");
    }
    HWND edit = GetDlgItem(frame, 100);
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<unsigned long> before = Shown(observer, window);
        state.ResumeTiming();
        SetWindowTextW(edit, (std::to_wstring(++value) + L".5 bar").c_str());
        Pump(); // the paint, and the put it makes
        const DWORD start = GetTickCount();
        while (Shown(observer, window) == before) {
            if (GetTickCount() - start > 1000) {
                state.SkipWithError("the new value did not reach the X window within a second");
                break;
            }
        }
    }
    state.counters["shared_memory"] = backend->UsesSharedMemory() ? 1 : 0;
    DestroyWindow(frame);
    ui::SetPresentationBackend(nullptr);
    XCloseDisplay(observer);
}
BENCHMARK(BM_NewValueOnTheScreen)->Unit(benchmark::kMillisecond);

} // namespace
