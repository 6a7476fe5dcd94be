// The date picker "SysDateTimePick32": a date shown in the locale's short date (DTS_LONGDATEFORMAT:
// the long one), its day, month and year fields chosen with the left and right keys and stepped
// with up and down, and a drop-down month below the field (a click on its button, F4): arrows move
// a day or a week, Page Up and Page Down a month, Return or a click on a day picks, Escape leaves.
// What the user changes tells the parent DTN_DATETIMECHANGE; the drop-down tells DTN_DROPDOWN and
// DTN_CLOSEUP. DTM_SETSYSTEMTIME tells nobody.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/CommonControls.h"
#include "platform/win32/WindowImpl.h"

#define DATETIMEPICK_CLASSW L"SysDateTimePick32"

constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_RIGHTALIGN = 0x0020;

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;

constexpr LRESULT GDT_ERROR = -1;
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;

constexpr UINT DTN_FIRST2 = 0U - 753U;
constexpr UINT DTN_CLOSEUP = DTN_FIRST2;
constexpr UINT DTN_DROPDOWN = DTN_FIRST2 - 1;
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST2 - 6;

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;

template <class TBase> class CDateTimePickerCtrlT : public TBase {
public:
    CDateTimePickerCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CDateTimePickerCtrlT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return DATETIMEPICK_CLASSW; }

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }

    // GDT_VALID with the date, GDT_NONE when none is shown, GDT_ERROR for a null pointer.
    DWORD GetSystemTime(SYSTEMTIME* lpSysTime) const {
        return static_cast<DWORD>(
            this->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(lpSysTime)));
    }
    BOOL SetSystemTime(DWORD dwFlags, const SYSTEMTIME* lpSysTime) {
        return static_cast<BOOL>(
            this->SendMessage(DTM_SETSYSTEMTIME, dwFlags, reinterpret_cast<LPARAM>(lpSysTime)));
    }
};
using CDateTimePickerCtrl = CDateTimePickerCtrlT<CWindow>;
