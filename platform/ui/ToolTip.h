// The tooltip control "tooltips_class32": tools named by a window (TTF_IDISHWND) or by an owner
// and an id with a rectangle, each with a text. The mouse messages relayed to it (TTM_RELAYEVENT)
// tell it where the pointer is; when the pointer rests on a tool for the initial delay (timers of
// the tooltip's own window, so a manual clock drives them), the tip shows that tool's text as its
// window text, next to the pointer, wrapped at the maximum width. A click or leaving the tool
// hides it. Tool records of 44 bytes (the older record, without the reserved pointer) are taken
// as well as this platform's own; others are refused.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/CommonControls.h"
#include "platform/win32/WindowImpl.h"

#define TOOLTIPS_CLASSW L"tooltips_class32"

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;
constexpr DWORD TTS_CLOSE = 0x80;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_PARSELINKS = 0x1000;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;
constexpr UINT TTM_SETTOOLINFOW = WM_USER + 54;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
constexpr UINT TTM_ENUMTOOLSW = WM_USER + 58;
constexpr UINT TTM_GETCURRENTTOOLW = WM_USER + 59;
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLW;
constexpr UINT TTM_DELTOOL = TTM_DELTOOLW;
constexpr UINT TTM_GETTEXT = TTM_GETTEXTW;
constexpr UINT TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTW;

// TTM_SETDELAYTIME's kinds.
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

struct TTTOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
using TOOLINFOW = TTTOOLINFOW;
using TOOLINFO = TTTOOLINFOW;
using LPTOOLINFO = TTTOOLINFOW*;
using LPTTTOOLINFOW = TTTOOLINFOW*;

// A tool record filled in from its parts.
class CToolInfo : public TTTOOLINFOW {
public:
    CToolInfo(UINT nFlags, HWND hWnd, UINT_PTR nIDTool = 0, LPRECT lpRect = nullptr,
              LPWSTR lpstrText = nullptr, LPARAM lUserParam = 0)
        : TTTOOLINFOW{} {
        cbSize = sizeof(TTTOOLINFOW);
        uFlags = nFlags;
        if (nIDTool == 0) {
            hwnd = ::GetParent(hWnd);
            uFlags |= TTF_IDISHWND;
            uId = reinterpret_cast<UINT_PTR>(hWnd);
        } else {
            hwnd = hWnd;
            uId = nIDTool;
        }
        if (lpRect)
            rect = *lpRect;
        lpszText = lpstrText;
        lParam = lUserParam;
    }
    operator LPTOOLINFO() { return this; }
};

template <class TBase> class CToolTipCtrlT : public TBase {
public:
    CToolTipCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CToolTipCtrlT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return TOOLTIPS_CLASSW; }

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr,
                DWORD dwStyle = WS_POPUP | TTS_ALWAYSTIP, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U,
                LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle | WS_POPUP, dwExStyle,
                             MenuOrID, lpCreateParam);
    }

    void Activate(BOOL bActivate) { this->SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(bActivate)); }
    BOOL AddTool(LPTOOLINFO lpToolInfo) {
        return static_cast<BOOL>(this->SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo)));
    }
    // A tool for a child window, the tip's owner being its parent.
    BOOL AddTool(HWND hWnd, LPCWSTR text, UINT nFlags = 0) {
        CToolInfo ti(nFlags, hWnd, 0, nullptr, const_cast<LPWSTR>(text));
        return AddTool(&ti);
    }
    void DelTool(LPTOOLINFO lpToolInfo) {
        this->SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void DelTool(HWND hWnd, UINT_PTR nIDTool = 0) {
        CToolInfo ti(0, hWnd, nIDTool);
        DelTool(&ti);
    }
    BOOL GetToolInfo(LPTOOLINFO lpToolInfo) const {
        return static_cast<BOOL>(
            this->SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(lpToolInfo)));
    }
    void SetToolInfo(LPTOOLINFO lpToolInfo) {
        this->SendMessage(TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void SetToolRect(LPTOOLINFO lpToolInfo) {
        this->SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    int GetToolCount() const { return static_cast<int>(this->SendMessage(TTM_GETTOOLCOUNT)); }
    // The text of the tool into lpToolInfo->lpszText, a buffer of cchMax characters.
    void GetText(LPTOOLINFO lpToolInfo, int cchMax = 80) const {
        this->SendMessage(TTM_GETTEXTW, static_cast<WPARAM>(cchMax), reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void UpdateTipText(LPTOOLINFO lpToolInfo) {
        this->SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void UpdateTipText(LPCWSTR text, HWND hWnd, UINT_PTR nIDTool = 0) {
        CToolInfo ti(0, hWnd, nIDTool, nullptr, const_cast<LPWSTR>(text));
        UpdateTipText(&ti);
    }
    BOOL GetCurrentTool(LPTOOLINFO lpToolInfo) const {
        return static_cast<BOOL>(
            this->SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo)));
    }
    void RelayEvent(LPMSG lpMsg) { this->SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    int SetMaxTipWidth(int nWidth) {
        return static_cast<int>(this->SendMessage(TTM_SETMAXTIPWIDTH, 0, nWidth));
    }
    int GetMaxTipWidth() const { return static_cast<int>(this->SendMessage(TTM_GETMAXTIPWIDTH)); }
    void SetDelayTime(DWORD dwType, int nTime) {
        this->SendMessage(TTM_SETDELAYTIME, dwType, MAKELPARAM(static_cast<WORD>(nTime), 0));
    }
    int GetDelayTime(DWORD dwType) const {
        return static_cast<int>(this->SendMessage(TTM_GETDELAYTIME, dwType));
    }
    void Pop() { this->SendMessage(TTM_POP); }
};
using CToolTipCtrl = CToolTipCtrlT<CWindow>;
