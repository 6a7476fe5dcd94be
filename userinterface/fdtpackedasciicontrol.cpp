#include "userinterface/fdtpackedasciicontrol.h"

bool CFdtPackedAsciiControl::IsAllowed(WPARAM character) {
    return (character >= 32 && character <= 95) || (character >= 97 && character <= 122) || character == 8;
}

LRESULT CFdtPackedAsciiControl::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // A refused character is swallowed; an allowed one goes on to the edit.
    handled = !IsAllowed(wParam);
    return 0;
}
