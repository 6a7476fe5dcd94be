#include "platform/ui/Dialog.h"

#include "platform/ui/Controls.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"
#include "platform/win32/Input.h"

#include <map>
#include <mutex>

namespace {

constexpr wchar_t kFontProp[] = L"DtmDialogFont";
constexpr wchar_t kOwnsFontProp[] = L"DtmDialogOwnsFont";
constexpr wchar_t kBaseUnitsProp[] = L"DtmDialogBaseUnits";
constexpr wchar_t kDefIdProp[] = L"DtmDialogDefId";

// The dialog templates of each module, by id. lock guards the map.
struct CTemplates {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, int>, const ui::DialogTemplate*> byId;
};

CTemplates& Templates() {
    static CTemplates* templates = new CTemplates;
    return *templates;
}

// 6 x 13 for 8 points, in proportion for other sizes.
SIZE BaseUnits(WORD pointSize) {
    WORD pt = pointSize ? pointSize : 8;
    return SIZE{(6 * pt + 4) / 8, (13 * pt + 4) / 8};
}

RECT ToPixels(SIZE units, short x, short y, short cx, short cy) {
    auto mapX = [&](int v) { return (v * units.cx + (v >= 0 ? 2 : -2)) / 4; };
    auto mapY = [&](int v) { return (v * units.cy + (v >= 0 ? 4 : -4)) / 8; };
    return RECT{mapX(x), mapY(y), mapX(x + cx), mapY(y + cy)};
}

// The messages a dialog procedure answers directly instead of through DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
    return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) ||
           msg == WM_COMPAREITEM || msg == WM_QUERYDRAGICON || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM;
}

bool IsUsable(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

// Visible and enabled up to (not including) the dialog.
bool IsReachable(HWND dlg, HWND hwnd) {
    for (HWND h = hwnd; h && h != dlg; h = GetParent(h))
        if (!IsUsable(h))
            return false;
    return true;
}

// The tab order: child order, into WS_EX_CONTROLPARENT children instead of them.
void CollectTabOrder(HWND parent, std::vector<HWND>& out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            CollectTabOrder(c, out);
        else
            out.push_back(c);
    }
}

HWND Step(const std::vector<HWND>& order, HWND from, bool previous, bool (*eligible)(HWND, HWND), HWND dlg) {
    if (order.empty())
        return nullptr;
    auto it = std::find(order.begin(), order.end(), from);
    size_t n = order.size();
    size_t start = it == order.end() ? (previous ? 0 : n - 1) : size_t(it - order.begin());
    for (size_t k = 1; k <= n; ++k) {
        size_t i = previous ? (start + n - k) % n : (start + k) % n;
        if (eligible(dlg, order[i]))
            return order[i];
    }
    return it == order.end() ? nullptr : from;
}

bool IsTabStop(HWND dlg, HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP) && IsReachable(dlg, hwnd);
}

bool IsGroupMember(HWND dlg, HWND hwnd) {
    return IsReachable(dlg, hwnd);
}

HWND FocusWithin(HWND dlg) {
    HWND focus = GetFocus();
    return focus && (focus == dlg || IsChild(dlg, focus)) ? focus : nullptr;
}

void SendCommand(HWND dlg, int id) {
    HWND control = GetDlgItem(dlg, id);
    if (control && !IsWindowEnabled(control))
        return;
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

// The id Return stands for: the focused push button, else the default one, else IDOK.
int DefaultCommand(HWND dlg, HWND focus) {
    if (focus) {
        LRESULT code = SendMessageW(focus, WM_GETDLGCODE, 0, 0);
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            return GetDlgCtrlID(focus);
    }
    LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
    return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
}

void FocusControl(HWND control) {
    SetFocus(control);
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(hwnd, msg, wParam, lParam);
}

struct CDialogClass {
    CDialogClass() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = &DialogWindowProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = WC_DIALOG;
        RegisterClassExW(&wc);
    }
} g_dialogClass;

} // namespace

namespace ui {

void RegisterDialogTemplate(HINSTANCE module, int id, const DialogTemplate* dialogTemplate) {
    std::lock_guard<std::mutex> g(Templates().lock);
    Templates().byId[{module, id}] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(HINSTANCE module, int id) {
    std::lock_guard<std::mutex> g(Templates().lock);
    auto it = Templates().byId.find({module, id});
    return it == Templates().byId.end() ? nullptr : it->second;
}

SIZE DialogTemplateExtent(const DialogTemplate& t) {
    RECT r = ToPixels(BaseUnits((t.style & DS_SETFONT) ? t.pointSize : 8), 0, 0, t.cx, t.cy);
    return SIZE{r.right, r.bottom};
}

HWND CreateDialogFromTemplate(HINSTANCE hInstance, const DialogTemplate& t, HWND hWndParent,
                              DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    for (const DialogItem& item : t.items) {
        WNDCLASSEXW wc{};
        if (!GetClassInfoExW(hInstance, item.className, &wc)) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
    }
    SIZE units = BaseUnits((t.style & DS_SETFONT) ? t.pointSize : 8);
    RECT r = ToPixels(units, t.x, t.y, t.cx, t.cy);
    HWND dlg = CreateWindowExW(t.exStyle | WS_EX_CONTROLPARENT, WC_DIALOG, t.title ? t.title : L"",
                               t.style & ~WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               hWndParent, nullptr, hInstance, nullptr);
    if (!dlg)
        return nullptr;
    SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(lpDialogFunc));
    SetPropW(dlg, kBaseUnitsProp,
             reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(MAKELONG(units.cx, units.cy))));
    HFONT font = nullptr;
    if (t.style & DS_SETFONT) {
        font = CreateFontW(-((t.pointSize ? t.pointSize : 8) * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0,
                           DEFAULT_CHARSET, 0, 0, 0, 0, t.typeface ? t.typeface : L"MS Shell Dlg");
        SetPropW(dlg, kFontProp, font);
        SetPropW(dlg, kOwnsFontProp, reinterpret_cast<HANDLE>(1));
        SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    for (const DialogItem& item : t.items) {
        RECT ir = ToPixels(units, item.x, item.y, item.cx, item.cy);
        HWND control =
            CreateWindowExW(item.exStyle, item.className, item.text ? item.text : L"", item.style | WS_CHILD,
                            ir.left, ir.top, ir.right - ir.left, ir.bottom - ir.top, dlg,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), hInstance, nullptr);
        if (!control) {
            DestroyWindow(dlg);
            return nullptr;
        }
        if (font)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    if (SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), dwInitParam) && first &&
        IsWindow(first))
        FocusControl(first);
    if (IsWindow(dlg) && (t.style & WS_VISIBLE))
        ShowWindow(dlg, SW_SHOW);
    return IsWindow(dlg) ? dlg : nullptr;
}

} // namespace ui

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    const ui::DialogTemplate* t =
        IS_INTRESOURCE(lpTemplateName)
            ? ui::FindDialogTemplate(hInstance, int(reinterpret_cast<ULONG_PTR>(lpTemplateName)))
            : nullptr;
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return ui::CreateDialogFromTemplate(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam);
}

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC))) {
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        if (AnswersDirectly(Msg) && (handled || Msg == WM_INITDIALOG))
            return handled;
        if (handled)
            return GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
    }
    switch (Msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_SETFONT:
        SetPropW(hDlg, kFontProp, reinterpret_cast<HANDLE>(wParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetPropW(hDlg, kFontProp));
    case WM_CLOSE:
        SendCommand(hDlg, IDCANCEL);
        return 0;
    case DM_GETDEFID: {
        auto id = reinterpret_cast<ULONG_PTR>(GetPropW(hDlg, kDefIdProp));
        if (id)
            return MAKELRESULT(static_cast<WORD>(id), DC_HASDEFID);
        for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                return MAKELRESULT(static_cast<WORD>(GetDlgCtrlID(c)), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID:
        SetPropW(hDlg, kDefIdProp, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(wParam)));
        return TRUE;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(hDlg, &client);
        auto hdc = reinterpret_cast<HDC>(wParam);
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        FillRect(hdc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_NCDESTROY:
        if (GetPropW(hDlg, kOwnsFontProp))
            DeleteObject(GetPropW(hDlg, kFontProp));
        return DefWindowProcW(hDlg, Msg, wParam, lParam);
    default:
        return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    auto packed = reinterpret_cast<ULONG_PTR>(GetPropW(hDlg, kBaseUnitsProp));
    if (!packed || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SIZE units{LOWORD(packed), HIWORD(packed)};
    *lpRect = ToPixels(units, static_cast<short>(lpRect->left), static_cast<short>(lpRect->top),
                       static_cast<short>(lpRect->right - lpRect->left),
                       static_cast<short>(lpRect->bottom - lpRect->top));
    return TRUE;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> order;
    CollectTabOrder(hDlg, order);
    // A window inside a control (a field of an address control) steps from that control.
    while (hCtl && hCtl != hDlg && std::find(order.begin(), order.end(), hCtl) == order.end() &&
           IsChild(hDlg, GetParent(hCtl)))
        hCtl = GetParent(hCtl);
    return Step(order, hCtl, bPrevious != FALSE, &IsTabStop, hDlg);
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    if (!hCtl || !IsChild(hDlg, hCtl))
        return nullptr;
    // The group: back to its WS_GROUP window, on to before the next one, among the siblings.
    HWND start = hCtl;
    while (!(GetWindowLongW(start, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(start, GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    std::vector<HWND> group{start};
    for (HWND c = GetWindow(start, GW_HWNDNEXT); c && !(GetWindowLongW(c, GWL_STYLE) & WS_GROUP);
         c = GetWindow(c, GW_HWNDNEXT))
        group.push_back(c);
    return Step(group, hCtl, bPrevious != FALSE, &IsGroupMember, hDlg);
}

BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !hDlg || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)))
        return FALSE;
    if (lpMsg->message == WM_KEYDOWN) {
        HWND focus = FocusWithin(hDlg);
        LRESULT code =
            focus ? SendMessageW(focus, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg)) : 0;
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            switch (lpMsg->wParam) {
            case VK_TAB:
                if (code & DLGC_WANTTAB)
                    break;
                if (HWND next = GetNextDlgTabItem(hDlg, focus, GetKeyState(VK_SHIFT) < 0))
                    FocusControl(next);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if ((code & DLGC_WANTARROWS) || !focus)
                    break;
                bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
                HWND next = GetNextDlgGroupItem(hDlg, focus, back);
                if (next && next != focus) {
                    SetFocus(next);
                    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                        SendMessageW(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            case VK_RETURN:
                SendCommand(hDlg, DefaultCommand(hDlg, focus));
                return TRUE;
            case VK_ESCAPE:
                SendCommand(hDlg, IDCANCEL);
                return TRUE;
            default:
                break;
            }
        }
    }
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) {
        if (lpString && cchMax > 0)
            lpString[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}
