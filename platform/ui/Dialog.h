// Dialogs: templates held as C++ data and registered as resources of their module, modeless
// dialogs made from them, the dialog manager's keyboard handling and tab order.
//
// Sizes in a template are dialog units: a quarter of the font's base width and an eighth of its
// base height. The base units of an 8-point template font are 6 x 13 pixels whatever font draws the
// text (MapDialogRect); other sizes scale with the point size. A dialog is created hidden, gets
// WM_SETFONT (DS_SETFONT), its children (each with the dialog font), WM_INITDIALOG once, and is
// shown last when its style has WS_VISIBLE.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"

#include <vector>

using DLGPROC = INT_PTR (*)(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_FIXEDSYS = 0x08;
constexpr DWORD DS_NOFAILCREATE = 0x10;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// Command ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDC_STATIC = -1;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// The window extra bytes a dialog class needs (DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER).
constexpr int DLGWINDOWEXTRA = 32;
// The class of dialogs.
#define WC_DIALOG L"#32770"

namespace ui {

// A control of a template. className: a registered class ("Button", "Edit", "Static", ...).
struct DialogItem {
    LPCWSTR className;
    LPCWSTR text;
    int id;
    DWORD style; // WS_CHILD is implied
    DWORD exStyle;
    short x, y, cx, cy; // dialog units
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy; // dialog units; the size is the client area's
    LPCWSTR title;
    WORD pointSize;   // DS_SETFONT
    LPCWSTR typeface; // DS_SETFONT
    std::vector<DialogItem> items;
};

// Makes the template the module's dialog resource id (replacing one of the same id). The template
// must outlive its use.
void RegisterDialogTemplate(HINSTANCE module, int id, const DialogTemplate* dialogTemplate);
const DialogTemplate* FindDialogTemplate(HINSTANCE module, int id);
// The client size in pixels a dialog made from the template gets.
SIZE DialogTemplateExtent(const DialogTemplate& dialogTemplate);

// A modeless dialog: child of hWndParent for WS_CHILD templates, else owned by it. Null when a
// control's class is missing (ERROR_CANNOT_FIND_WND_CLASS) or the window cannot be made.
HWND CreateDialogFromTemplate(HINSTANCE hInstance, const DialogTemplate& dialogTemplate, HWND hWndParent,
                              DLGPROC lpDialogFunc, LPARAM dwInitParam);

} // namespace ui

// lpTemplateName: MAKEINTRESOURCE of an id registered for hInstance; null with
// ERROR_RESOURCE_NAME_NOT_FOUND otherwise.
HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// The dialog window procedure: the dialog procedure first (TRUE: handled, the result in
// DWLP_MSGRESULT), then the defaults: the dialog font (WM_GETFONT), WM_CLOSE as IDCANCEL, the
// default button (DM_GETDEFID, DM_SETDEFID), the 3D face background.
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels with the dialog's base units.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// The keyboard of a dialog: Tab and Shift+Tab move through the tab stops, the arrows through a
// group (clicking auto radio buttons), Return gives the default button's command, Escape IDCANCEL,
// unless WM_GETDLGCODE of the focus wants the key. TRUE when the message was for the dialog (it has
// been handled or dispatched), FALSE otherwise.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
// The WS_TABSTOP windows under the dialog in z-order, into WS_EX_CONTROLPARENT children, past
// hidden and disabled ones, wrapping around. hCtl null: the first (or last).
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// The next (previous) visible and enabled control of hCtl's group (from a WS_GROUP window to the
// next one), wrapping around.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);

inline HWND CreateDialogParam(HINSTANCE i, LPCWSTR t, HWND p, DLGPROC f, LPARAM l) {
    return CreateDialogParamW(i, t, p, f, l);
}
inline LRESULT DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefDlgProcW(h, m, w, l);
}
inline BOOL IsDialogMessage(HWND h, LPMSG m) {
    return IsDialogMessageW(h, m);
}
