// A library that registers a window class whose procedure lives in it.
#include "platform/win32/Window.h"

namespace {
LRESULT ModuleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
} // namespace

extern "C" __attribute__((visibility("default"))) ATOM RegisterModuleClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ModuleProc;
    wc.lpszClassName = L"DtmModuleClass";
    return RegisterClassExW(&wc);
}
