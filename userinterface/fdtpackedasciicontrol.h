// A text control for the packed-ASCII data type: only its characters can be typed, letters show in
// upper case. Text from ControlData or the clipboard is not filtered.
#pragma once

#include "userinterface/fdttextcontrol.h"

class CFdtPackedAsciiControl : public CFdtTextControl {
public:
    BEGIN_MSG_MAP(CFdtPackedAsciiControl)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    CHAIN_MSG_MAP(CFdtTextControl)
    END_MSG_MAP()

    using CFdtTextControl::CFdtTextControl;

    std::wstring GetControlType() override { return L"FdtPackedAsciiControl"; }
    // Space to underscore, the lower-case letters and backspace.
    static bool IsAllowed(WPARAM character);

protected:
    DWORD ExtraEditStyle() const override { return ES_UPPERCASE; }

private:
    LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled);
};
