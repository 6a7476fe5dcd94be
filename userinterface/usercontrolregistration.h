// The registry keys every user control's class carries beyond the standard ones of its server's
// class table: the control keys, its type library's id, and the module's AppID.
#pragma once

#include "platform/base/Guid.h"
#include "platform/base/HResult.h"
#include "platform/base/Types.h"

#include <string>

// The bitmap resource a user control's class names as its toolbox picture.
constexpr int kToolboxBitmapId = 102;
// OLE misc status of a user control: recompose on resize, can't link inside, inside-out, activate
// when visible, set client site first.
constexpr DWORD kControlMiscStatus = 0x20191;

struct UserControlRegistration {
    CLSID clsid;
    GUID typeLibrary; // named by the class's "TypeLib" key
    GUID appId;
    const wchar_t* appIdName;   // default value of HKCR\AppID\{appId}
    const wchar_t* appIdModule; // HKCR\AppID\<appIdModule> names the AppID
};

// Registration writes "Programmable", "Control", "ToolboxBitmap32" (the module and 102),
// "MiscStatus" ("0", with "1" the misc status in decimal), "TypeLib", "Version" "1.0" and the AppID
// value under the class key, and the two AppID keys; unregistration removes the AppID keys (the
// class key goes with the standard keys) and keeps HKCR\AppID. For a com::ClassRegistryHook.
HRESULT WriteUserControlKeys(const UserControlRegistration& control, bool doRegister,
                             const std::wstring& modulePath);
