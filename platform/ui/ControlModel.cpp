#include "platform/ui/ControlModel.h"

#include "platform/ui/SystemInfo.h"

namespace {

constexpr wchar_t kModelProp[] = L"DtmControlModel";

} // namespace

namespace ui {

void Notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

LRESULT NotifyParent(HWND hwnd, UINT code, NMHDR* header) {
    header->hwndFrom = hwnd;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    header->code = code;
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

HBRUSH ControlBrush(HWND hwnd, HDC hdc, UINT msg) {
    HWND parent = GetParent(hwnd);
    LRESULT brush =
        parent ? SendMessageW(parent, msg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)) : 0;
    if (brush)
        return reinterpret_cast<HBRUSH>(brush);
    return GetSysColorBrush(msg == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_3DFACE);
}

void Edge3d(HDC hdc, RECT r, bool sunken) {
    HBRUSH light = GetSysColorBrush(sunken ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT);
    HBRUSH dark = GetSysColorBrush(sunken ? COLOR_3DHIGHLIGHT : COLOR_3DDKSHADOW);
    RECT top{r.left, r.top, r.right, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom};
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(hdc, &top, light);
    FillRect(hdc, &left, light);
    FillRect(hdc, &bottom, dark);
    FillRect(hdc, &right, dark);
}

void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style, LPCWSTR cursor) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorW(nullptr, cursor);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

CControlModel* ModelOf(HWND hwnd) {
    return static_cast<CControlModel*>(GetPropW(hwnd, kModelProp));
}

void AttachModel(HWND hwnd, CControlModel* model) {
    SetPropW(hwnd, kModelProp, model);
}

void DetachModel(HWND hwnd) {
    RemovePropW(hwnd, kModelProp);
}

} // namespace ui
