// The status bar "msctls_statusbar32": up to 256 parts given by their right edges (-1 to the end),
// a text, an icon and a tip text per part. It keeps itself at the bottom of its parent, as wide as
// the parent's client area, unless CCS_NOPARENTALIGN or CCS_NORESIZE. WTL's multi-pane status bar
// names its parts by pane ids.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/CommonControls.h"
#include "platform/win32/WindowImpl.h"

#include <string>
#include <vector>

#define STATUSCLASSNAMEW L"msctls_statusbar32"

constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr DWORD SBARS_TOOLTIPS = 0x0800;
constexpr DWORD SBT_TOOLTIPS = 0x0800;

constexpr UINT SB_SETTEXTW = WM_USER + 11;
constexpr UINT SB_GETTEXTW = WM_USER + 13;
constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_GETBORDERS = WM_USER + 7;
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9;
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_ISSIMPLE = WM_USER + 14;
constexpr UINT SB_SETICON = WM_USER + 15;
constexpr UINT SB_SETTIPTEXTW = WM_USER + 17;
constexpr UINT SB_GETTIPTEXTW = WM_USER + 19;
constexpr UINT SB_GETICON = WM_USER + 20;
constexpr UINT SB_SETTEXT = SB_SETTEXTW;
constexpr UINT SB_GETTEXT = SB_GETTEXTW;
constexpr UINT SB_GETTEXTLENGTH = SB_GETTEXTLENGTHW;
constexpr UINT SB_SETTIPTEXT = SB_SETTIPTEXTW;
constexpr UINT SB_GETTIPTEXT = SB_GETTIPTEXTW;
// The part index of the simple mode's single part.
constexpr WPARAM SB_SIMPLEID = 0x00FF;

// Drawing types, in the high byte of SB_SETTEXT's index.
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
constexpr UINT SBT_RTLREADING = 0x0400;
constexpr UINT SBT_NOTABPARSING = 0x0800;
constexpr UINT SBT_OWNERDRAW = 0x1000;

// The id WTL gives its status bar.
constexpr UINT ATL_IDW_STATUS_BAR = 0xE801;
// The pane of WTL's multi-pane status bar that takes the width left over.
constexpr int ID_DEFAULT_PANE = 0;

template <class TBase> class CStatusBarCtrlT : public TBase {
public:
    CStatusBarCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CStatusBarCtrlT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return STATUSCLASSNAMEW; }

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }

    int GetParts(int nParts, int* pParts) const {
        return static_cast<int>(
            this->SendMessage(SB_GETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pParts)));
    }
    BOOL SetParts(int nParts, const int* pWidths) {
        return static_cast<BOOL>(
            this->SendMessage(SB_SETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pWidths)));
    }
    // The text's length; the drawing type in *pType.
    int GetText(int nPane, LPWSTR lpszText, int* pType = nullptr) const {
        DWORD r = static_cast<DWORD>(
            this->SendMessage(SB_GETTEXTW, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpszText)));
        if (pType)
            *pType = static_cast<int>(HIWORD(r));
        return static_cast<int>(LOWORD(r));
    }
    int GetTextLength(int nPane, int* pType = nullptr) const {
        DWORD r = static_cast<DWORD>(this->SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(nPane)));
        if (pType)
            *pType = static_cast<int>(HIWORD(r));
        return static_cast<int>(LOWORD(r));
    }
    BOOL SetText(int nPane, LPCWSTR lpszText, int nType = 0) {
        return static_cast<BOOL>(this->SendMessage(SB_SETTEXTW, static_cast<WPARAM>((nPane & 0xFF) | nType),
                                                   reinterpret_cast<LPARAM>(lpszText)));
    }
    BOOL GetRect(int nPane, LPRECT lpRect) const {
        return static_cast<BOOL>(
            this->SendMessage(SB_GETRECT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpRect)));
    }
    // Horizontal and vertical border widths and the gap between parts.
    BOOL GetBorders(int* pBorders) const {
        return static_cast<BOOL>(this->SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(pBorders)));
    }
    BOOL GetBorders(int& nHorz, int& nVert, int& nSpacing) const {
        int borders[3] = {};
        BOOL r = GetBorders(borders);
        nHorz = borders[0];
        nVert = borders[1];
        nSpacing = borders[2];
        return r;
    }
    void SetMinHeight(int nMin) { this->SendMessage(SB_SETMINHEIGHT, static_cast<WPARAM>(nMin)); }
    BOOL SetSimple(BOOL bSimple = TRUE) {
        return static_cast<BOOL>(this->SendMessage(SB_SIMPLE, static_cast<WPARAM>(bSimple)));
    }
    BOOL IsSimple() const { return static_cast<BOOL>(this->SendMessage(SB_ISSIMPLE)); }
    HICON GetIcon(int nIndex) const {
        return reinterpret_cast<HICON>(this->SendMessage(SB_GETICON, static_cast<WPARAM>(nIndex)));
    }
    BOOL SetIcon(int nIndex, HICON hIcon) {
        return static_cast<BOOL>(
            this->SendMessage(SB_SETICON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(hIcon)));
    }
    void GetTipText(int nIndex, LPWSTR lpstrText, int nSize) const {
        this->SendMessage(SB_GETTIPTEXTW, MAKEWPARAM(static_cast<WORD>(nIndex), static_cast<WORD>(nSize)),
                          reinterpret_cast<LPARAM>(lpstrText));
    }
    void SetTipText(int nIndex, LPCWSTR lpstrText) {
        this->SendMessage(SB_SETTIPTEXTW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpstrText));
    }
};
using CStatusBarCtrl = CStatusBarCtrlT<CWindow>;

// A status bar whose parts are named by pane ids; the pane with ID_DEFAULT_PANE takes the width
// the others leave.
class CMultiPaneStatusBarCtrl : public CStatusBarCtrl {
public:
    CMultiPaneStatusBarCtrl(HWND hWnd = nullptr) : CStatusBarCtrl(hWnd) {}

    HWND Create(HWND hWndParent, LPCWSTR lpstrText,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | SBARS_SIZEGRIP,
                UINT nID = ATL_IDW_STATUS_BAR) {
        return CStatusBarCtrl::Create(hWndParent, nullptr, lpstrText, dwStyle, 0, nID);
    }
    HWND Create(HWND hWndParent,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | SBARS_SIZEGRIP,
                UINT nID = ATL_IDW_STATUS_BAR) {
        return Create(hWndParent, L"", dwStyle, nID);
    }

    // One part per id, each as wide as its text (the string resource of its id with bSetText) and the
    // default pane filling the rest; FALSE for no panes or more than 256.
    BOOL SetPanes(const int* pPanes, int nPanes, bool bSetText = true);
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    // The index of the pane, -1 for an unknown id.
    int GetPaneIndexFromID(int nPaneID) const;
    BOOL GetPaneRect(int nPaneID, LPRECT lpRect) const;
    BOOL SetPaneWidth(int nPaneID, int cxWidth);
    BOOL GetPaneText(int nPaneID, LPWSTR lpstrText, int* pcchLength = nullptr, int* pnType = nullptr) const;
    BOOL SetPaneText(int nPaneID, LPCWSTR lpstrText, int nType = 0);
    BOOL SetPaneIcon(int nPaneID, HICON hIcon);
    HICON GetPaneIcon(int nPaneID) const;
    BOOL SetPaneTipText(int nPaneID, LPCWSTR lpstrText);

private:
    BOOL Layout(const std::vector<int>& widths);
    std::vector<int> Widths() const;

    std::vector<int> m_panes;
};
