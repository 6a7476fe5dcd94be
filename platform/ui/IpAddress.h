// The address control "SysIPAddress32": four edit fields of 0 to 255, field 1 the most significant
// byte. The fields are edit controls, children of the address window, so they tell it EN_SETFOCUS,
// EN_CHANGE and EN_KILLFOCUS, whichever field gets the focus next; the address window tells its
// own parent EN_CHANGE for what the user types and EN_SETFOCUS and EN_KILLFOCUS when the focus
// enters or leaves the control. "." or a space moves to the next field, so does a third digit; a
// value above the field's range is cut to it when the field is left. IPM_SETADDRESS and
// IPM_CLEARADDRESS tell nobody.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/CommonControls.h"
#include "platform/win32/WindowImpl.h"

#define WC_IPADDRESSW L"SysIPAddress32"

constexpr UINT IPM_CLEARADDRESS = WM_USER + 100;
constexpr UINT IPM_SETADDRESS = WM_USER + 101;
constexpr UINT IPM_GETADDRESS = WM_USER + 102;
constexpr UINT IPM_SETRANGE = WM_USER + 103;
constexpr UINT IPM_SETFOCUS = WM_USER + 104;
constexpr UINT IPM_ISBLANK = WM_USER + 105;

constexpr LPARAM MAKEIPRANGE(BYTE low, BYTE high) {
    return static_cast<LPARAM>((static_cast<WORD>(high) << 8) + low);
}
constexpr DWORD MAKEIPADDRESS(BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
    return (static_cast<DWORD>(b1) << 24) + (static_cast<DWORD>(b2) << 16) + (static_cast<DWORD>(b3) << 8) +
           b4;
}
constexpr BYTE FIRST_IPADDRESS(DWORD x) {
    return static_cast<BYTE>((x >> 24) & 0xFF);
}
constexpr BYTE SECOND_IPADDRESS(DWORD x) {
    return static_cast<BYTE>((x >> 16) & 0xFF);
}
constexpr BYTE THIRD_IPADDRESS(DWORD x) {
    return static_cast<BYTE>((x >> 8) & 0xFF);
}
constexpr BYTE FOURTH_IPADDRESS(DWORD x) {
    return static_cast<BYTE>(x & 0xFF);
}

template <class TBase> class CIPAddressCtrlT : public TBase {
public:
    CIPAddressCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CIPAddressCtrlT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return WC_IPADDRESSW; }

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }

    BOOL IsBlank() const { return static_cast<BOOL>(this->SendMessage(IPM_ISBLANK)); }
    void ClearAddress() { this->SendMessage(IPM_CLEARADDRESS); }
    // The number of fields that are not blank; blank ones count as 0.
    int GetAddress(DWORD* lpdwAddress) const {
        return static_cast<int>(this->SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(lpdwAddress)));
    }
    void SetAddress(DWORD dwAddress) { this->SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(dwAddress)); }
    void SetRange(int nField, WORD wRange) {
        this->SendMessage(IPM_SETRANGE, static_cast<WPARAM>(nField), wRange);
    }
    void SetRange(int nField, BYTE nMin, BYTE nMax) {
        this->SendMessage(IPM_SETRANGE, static_cast<WPARAM>(nField), MAKEIPRANGE(nMin, nMax));
    }
    void SetFocus(int nField) { this->SendMessage(IPM_SETFOCUS, static_cast<WPARAM>(nField)); }
};
using CIPAddressCtrl = CIPAddressCtrlT<CWindow>;
