// The about control's COM server: its class, the control's registry keys and the exports.
#include "Lumivex/dtminformationview.h"

#include "platform/com/ComModule.h"

namespace {

// What a container reads before it makes the control: recompose on resize, no linking inside,
// inside-out, active when visible, the client site first.
constexpr wchar_t kOleMisc[] = L"131473";

HRESULT RegisterControlKeys(bool doRegister, const std::wstring& modulePath) {
    const std::wstring appId = GuidToString(APPID_Lumivex);
    if (!doRegister) {
        // The class key goes whole with the standard keys; HKCR\AppID stays.
        const bool removed =
            com::DeleteClassesKey(L"AppID\\" + appId) && com::DeleteClassesKey(L"AppID\\Lumivex.DLL");
        return removed ? S_OK : SELFREG_E_CLASS;
    }
    const std::wstring clsidKey = L"CLSID\\" + GuidToString(CLSID_DTMInformationView);
    const std::wstring bitmap = modulePath + L", 102";
    const bool written =
        com::WriteClassesKey(clsidKey, nullptr, L"AppID", appId.c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\Programmable", nullptr) &&
        com::WriteClassesKey(clsidKey + L"\\Control", nullptr) &&
        com::WriteClassesKey(clsidKey + L"\\ToolboxBitmap32", bitmap.c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\MiscStatus", L"0") &&
        com::WriteClassesKey(clsidKey + L"\\MiscStatus\\1", kOleMisc) &&
        com::WriteClassesKey(clsidKey + L"\\TypeLib", GuidToString(LIBID_LumivexLib).c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\Version", L"1.0") &&
        com::WriteClassesKey(L"AppID\\" + appId, L"Lumivex") &&
        com::WriteClassesKey(L"AppID\\Lumivex.DLL", nullptr, L"AppID", appId.c_str());
    return written ? S_OK : SELFREG_E_CLASS;
}

} // namespace

DTM_OBJECT_ENTRY({CLSID_DTMInformationView,
                  L"Lumivex.DTMInformationView.1",
                  L"Lumivex.DTMInformationView",
                  L"DTMInformationView Class",
                  L"Apartment",
                  {},
                  &com::CreateComInstance<CDTMInformationView>,
                  &RegisterControlKeys});

DTM_COM_SERVER_EXPORTS();
