#include "userinterface/usercontrolregistration.h"

#include "platform/base/Guid.h"
#include "platform/com/ComModule.h"

HRESULT WriteUserControlKeys(const UserControlRegistration& control, bool doRegister,
                             const std::wstring& modulePath) {
    const std::wstring appId = GuidToString(control.appId);
    const std::wstring moduleKey = std::wstring(L"AppID\\") + control.appIdModule;
    if (!doRegister) {
        const bool removed = com::DeleteClassesKey(L"AppID\\" + appId) && com::DeleteClassesKey(moduleKey);
        return removed ? S_OK : SELFREG_E_CLASS;
    }
    const std::wstring clsidKey = L"CLSID\\" + GuidToString(control.clsid);
    const std::wstring toolbox = modulePath + L", " + std::to_wstring(kToolboxBitmapId);
    const std::wstring miscStatus = std::to_wstring(kControlMiscStatus);
    const bool written =
        com::WriteClassesKey(L"AppID\\" + appId, control.appIdName) &&
        com::WriteClassesKey(moduleKey, nullptr, L"AppID", appId.c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\Programmable", nullptr) &&
        com::WriteClassesKey(clsidKey, nullptr, L"AppID", appId.c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\Control", nullptr) &&
        com::WriteClassesKey(clsidKey + L"\\ToolboxBitmap32", toolbox.c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\MiscStatus", L"0") &&
        com::WriteClassesKey(clsidKey + L"\\MiscStatus\\1", miscStatus.c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\TypeLib", GuidToString(control.typeLibrary).c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\Version", L"1.0");
    return written ? S_OK : SELFREG_E_CLASS;
}
