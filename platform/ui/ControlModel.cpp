#include "platform/ui/ControlModel.h"

#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>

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

namespace {

SIZE Measure(HWND hwnd, HFONT font, const std::wstring& text) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    size.cy = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size;
}

} // namespace

int FontHeight(HWND hwnd, HFONT font) {
    return Measure(hwnd, font, {}).cy;
}

int TextWidth(HWND hwnd, HFONT font, const std::wstring& text) {
    return Measure(hwnd, font, text).cx;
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

void DropButton(HDC hdc, const RECT& r, bool pushed, bool enabled) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
    Edge3d(hdc, r, pushed);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(hdc, pen);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2 - 1;
    for (int k = 0; k < 4; ++k) {
        MoveToEx(hdc, cx - 3 + k, cy + k, nullptr);
        LineTo(hdc, cx + 4 - k, cy + k);
    }
    SelectObject(hdc, old);
    DeleteObject(pen);
}

LRESULT CopyTruncated(const std::wstring& text, LPWSTR buffer, size_t size) {
    if (!buffer || size == 0)
        return 0;
    size_t n = std::min(text.size(), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = L'\0';
    return static_cast<LRESULT>(n);
}

bool StepForKey(int vk, int current, int count, int* next) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        *next = current < 0 ? 0 : current - 1;
        return true;
    case VK_DOWN:
    case VK_RIGHT:
        *next = current + 1;
        return true;
    case VK_HOME:
        *next = 0;
        return true;
    case VK_END:
        *next = count - 1;
        return true;
    default:
        return false;
    }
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
