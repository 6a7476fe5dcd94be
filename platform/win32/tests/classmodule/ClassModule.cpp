// A library that registers a window class whose procedure lives in it.
#include "platform/win32/Window.h"
#include "platform/win32/WindowImpl.h"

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

namespace {
class CSharedImpl : public CWindowImpl<CSharedImpl> {
public:
    DECLARE_WND_CLASS(L"DtmSharedImpl")
    BEGIN_MSG_MAP(CSharedImpl)
    END_MSG_MAP()
};
} // namespace

// Registers the implementation class (by making and ending one window of it).
extern "C" __attribute__((visibility("default"))) BOOL MakeSharedImplWindow() {
    CSharedImpl w;
    RECT r{0, 0, 10, 10};
    if (!w.Create(HWND_MESSAGE, r))
        return FALSE;
    return w.DestroyWindow();
}
