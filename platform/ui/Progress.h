// The progress bar "msctls_progress32": a range (0 to 100 unless set), a position kept inside it,
// drawn as blocks or, with PBS_SMOOTH, as one bar; PBS_VERTICAL fills from the bottom.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/CommonControls.h"
#include "platform/win32/WindowImpl.h"

#define PROGRESS_CLASSW L"msctls_progress32"

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;

struct PBRANGE {
    int iLow;
    int iHigh;
};
using PPBRANGE = PBRANGE*;

template <class TBase> class CProgressBarCtrlT : public TBase {
public:
    CProgressBarCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CProgressBarCtrlT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return PROGRESS_CLASSW; }

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }

    DWORD SetRange(int nLower, int nUpper) {
        return static_cast<DWORD>(this->SendMessage(
            PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper))));
    }
    DWORD SetRange32(int nMin, int nMax) {
        return static_cast<DWORD>(this->SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nMin), nMax));
    }
    void GetRange(PBRANGE* pPBRange) const {
        this->SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(pPBRange));
    }
    int GetRangeLimit(BOOL bLowLimit) const {
        return static_cast<int>(this->SendMessage(PBM_GETRANGE, bLowLimit));
    }
    int SetPos(int nPos) {
        return static_cast<int>(static_cast<short>(this->SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos))));
    }
    int GetPos() const { return static_cast<int>(this->SendMessage(PBM_GETPOS)); }
    int OffsetPos(int nPos) {
        return static_cast<int>(this->SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(nPos)));
    }
    int SetStep(int nStep) {
        return static_cast<int>(this->SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep)));
    }
    int StepIt() { return static_cast<int>(this->SendMessage(PBM_STEPIT)); }
    COLORREF SetBarColor(COLORREF clr) {
        return static_cast<COLORREF>(this->SendMessage(PBM_SETBARCOLOR, 0, clr));
    }
    COLORREF SetBkColor(COLORREF clr) {
        return static_cast<COLORREF>(this->SendMessage(PBM_SETBKCOLOR, 0, clr));
    }
};
using CProgressBarCtrl = CProgressBarCtrlT<CWindow>;
