// The toolbar control ("ToolbarWindow32") and its wrapper: a row of buttons with images from an
// image list, labels and tooltip texts from its string pool. A click on an enabled button toggles a
// check button first and then sends WM_COMMAND (the command id, code 0) to the parent; a disabled
// button ignores clicks. With TBSTYLE_TOOLTIPS the pointer resting on a button asks the parent for
// its tooltip text (WM_NOTIFY TTN_GETDISPINFOW, idFrom the command id). What the program sets is
// silent. The toolbar sizes itself to the top of its parent when created and on TB_AUTOSIZE unless
// CCS_NORESIZE.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/ImageList.h"
#include "platform/win32/WindowImpl.h"

#define TOOLBARCLASSNAMEW L"ToolbarWindow32"

// Window styles.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
constexpr DWORD TBSTYLE_ALTDRAG = 0x0400;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_CUSTOMERASE = 0x2000;
constexpr DWORD TBSTYLE_REGISTERDROP = 0x4000;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;

// Button styles.
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_GROUP = 0x04;
constexpr BYTE TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
constexpr BYTE TBSTYLE_NOPREFIX = 0x20;
constexpr BYTE BTNS_BUTTON = TBSTYLE_BUTTON;
constexpr BYTE BTNS_SEP = TBSTYLE_SEP;
constexpr BYTE BTNS_CHECK = TBSTYLE_CHECK;
constexpr BYTE BTNS_GROUP = TBSTYLE_GROUP;
constexpr BYTE BTNS_CHECKGROUP = TBSTYLE_CHECKGROUP;
constexpr BYTE BTNS_AUTOSIZE = TBSTYLE_AUTOSIZE;
constexpr BYTE BTNS_SHOWTEXT = 0x40;

// Button states.
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;
constexpr BYTE TBSTATE_WRAP = 0x20;

// Messages.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_ISBUTTONPRESSED = WM_USER + 11;
constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
constexpr UINT TB_AUTOSIZE = WM_USER + 33;
constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
constexpr UINT TB_GETRECT = WM_USER + 51;
constexpr UINT TB_SETSTYLE = WM_USER + 56;
constexpr UINT TB_GETSTYLE = WM_USER + 57;
constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;
constexpr UINT TB_INSERTBUTTONW = WM_USER + 67;
constexpr UINT TB_ADDBUTTONSW = WM_USER + 68;
constexpr UINT TB_HITTEST = WM_USER + 69;
constexpr UINT TB_ADDSTRINGW = WM_USER + 77;
constexpr UINT TB_SETEXTENDEDSTYLE = WM_USER + 84;
constexpr UINT TB_GETEXTENDEDSTYLE = WM_USER + 85;
constexpr UINT TB_GETSTRINGW = WM_USER + 91;
constexpr UINT TB_INSERTBUTTON = TB_INSERTBUTTONW;
constexpr UINT TB_ADDBUTTONS = TB_ADDBUTTONSW;
constexpr UINT TB_ADDSTRING = TB_ADDSTRINGW;
constexpr UINT TB_GETSTRING = TB_GETSTRINGW;

struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString; // a string pool index, -1 for none, or a string of the button's own
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;

// TB_BUTTONSTRUCTSIZE accepts this platform's size and that of the 32-bit structure; the array the
// add messages read is of this platform's TBBUTTON either way.
constexpr size_t kTbButton32Size = 20;

// A toolbar window handle with the toolbar messages as members; it owns nothing.
template <class TBase> class CToolBarCtrlT : public TBase {
public:
    CToolBarCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CToolBarCtrlT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return TOOLBARCLASSNAMEW; }

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }

    void SetButtonStructSize(int nSize = sizeof(TBBUTTON)) { Send(TB_BUTTONSTRUCTSIZE, nSize, 0); }
    HIMAGELIST SetImageList(HIMAGELIST hImageList, int nIndex = 0) {
        return reinterpret_cast<HIMAGELIST>(Send(TB_SETIMAGELIST, nIndex, hImageList));
    }
    HIMAGELIST GetImageList(int nIndex = 0) const {
        return reinterpret_cast<HIMAGELIST>(Send(TB_GETIMAGELIST, nIndex, 0));
    }
    // The pool index of the first string, -1 on failure. lpstrStrings: strings ending in a double zero.
    int AddStrings(LPCWSTR lpszStrings) { return static_cast<int>(Send(TB_ADDSTRINGW, 0, lpszStrings)); }
    int GetString(int nString, LPWSTR lpstrString, int cchMaxLen) const {
        return static_cast<int>(Send(TB_GETSTRINGW,
                                     MAKEWPARAM(static_cast<WORD>(cchMaxLen), static_cast<WORD>(nString)),
                                     lpstrString));
    }
    BOOL AddButtons(int nNumButtons, LPCTBBUTTON lpButtons) {
        return static_cast<BOOL>(Send(TB_ADDBUTTONSW, nNumButtons, lpButtons));
    }
    BOOL InsertButton(int nIndex, LPCTBBUTTON lpButton) {
        return static_cast<BOOL>(Send(TB_INSERTBUTTONW, nIndex, lpButton));
    }
    BOOL DeleteButton(int nIndex) { return static_cast<BOOL>(Send(TB_DELETEBUTTON, nIndex, 0)); }
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const {
        return static_cast<BOOL>(Send(TB_GETBUTTON, nIndex, lpButton));
    }
    int GetButtonCount() const { return static_cast<int>(Send(TB_BUTTONCOUNT, 0, 0)); }
    int CommandToIndex(UINT nID) const { return static_cast<int>(Send(TB_COMMANDTOINDEX, nID, 0)); }
    BOOL EnableButton(int nID, BOOL bEnable = TRUE) {
        return static_cast<BOOL>(Send(TB_ENABLEBUTTON, nID, MAKELPARAM(bEnable ? 1 : 0, 0)));
    }
    BOOL CheckButton(int nID, BOOL bCheck = TRUE) {
        return static_cast<BOOL>(Send(TB_CHECKBUTTON, nID, MAKELPARAM(bCheck ? 1 : 0, 0)));
    }
    BOOL PressButton(int nID, BOOL bPress = TRUE) {
        return static_cast<BOOL>(Send(TB_PRESSBUTTON, nID, MAKELPARAM(bPress ? 1 : 0, 0)));
    }
    BOOL HideButton(int nID, BOOL bHide = TRUE) {
        return static_cast<BOOL>(Send(TB_HIDEBUTTON, nID, MAKELPARAM(bHide ? 1 : 0, 0)));
    }
    BOOL IsButtonEnabled(int nID) const { return Send(TB_ISBUTTONENABLED, nID, 0) != 0; }
    BOOL IsButtonChecked(int nID) const { return Send(TB_ISBUTTONCHECKED, nID, 0) != 0; }
    BOOL IsButtonPressed(int nID) const { return Send(TB_ISBUTTONPRESSED, nID, 0) != 0; }
    BOOL IsButtonHidden(int nID) const { return Send(TB_ISBUTTONHIDDEN, nID, 0) != 0; }
    int GetState(int nID) const { return static_cast<int>(Send(TB_GETSTATE, nID, 0)); }
    BOOL SetState(int nID, UINT nState) {
        return static_cast<BOOL>(Send(TB_SETSTATE, nID, MAKELPARAM(nState, 0)));
    }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const {
        return static_cast<BOOL>(Send(TB_GETITEMRECT, nIndex, lpRect));
    }
    BOOL GetRect(int nID, LPRECT lpRect) const { return static_cast<BOOL>(Send(TB_GETRECT, nID, lpRect)); }
    BOOL SetBitmapSize(int cx, int cy) {
        return static_cast<BOOL>(
            Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy))));
    }
    BOOL SetButtonSize(int cx, int cy) {
        return static_cast<BOOL>(
            Send(TB_SETBUTTONSIZE, 0, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy))));
    }
    SIZE GetButtonSize() const {
        DWORD size = static_cast<DWORD>(Send(TB_GETBUTTONSIZE, 0, 0));
        return SIZE{LOWORD(size), HIWORD(size)};
    }
    void AutoSize() { Send(TB_AUTOSIZE, 0, 0); }
    // The index of the button at the point, -1 for none or a separator.
    int HitTest(POINT* pPoint) const { return static_cast<int>(Send(TB_HITTEST, 0, pPoint)); }
    HWND GetToolTips() const { return reinterpret_cast<HWND>(Send(TB_GETTOOLTIPS, 0, 0)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(Send(TB_GETEXTENDEDSTYLE, 0, 0)); }
    DWORD SetExtendedStyle(DWORD dwStyle) {
        return static_cast<DWORD>(Send(TB_SETEXTENDEDSTYLE, 0, dwStyle));
    }

private:
    template <class W, class L> LRESULT Send(UINT msg, W wParam, L lParam) const {
        return ::SendMessageW(this->m_hWnd, msg, static_cast<WPARAM>(ui::ToParam(wParam)),
                              ui::ToParam(lParam));
    }
};
using CToolBarCtrl = CToolBarCtrlT<CWindow>;
