#include "Wendrake/uictrl.h"

#include "platform/com/ComModule.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Dialog.h"
#include "platform/win32/Module.h"

#include <string>

namespace {

const ui::DialogTemplate kTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 423, 477, L"", 8, L"MS Sans Serif", {}};

// RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST.
constexpr wchar_t kMiscStatus[] = L"131473";
constexpr int kToolboxBitmap = 102;

// The control keys beyond the standard ones, and the module's AppID. No type library is built: the
// key names its id, as the DTM's registration does.
HRESULT RegisterControlKeys(bool doRegister, const std::wstring& modulePath) {
    const std::wstring appId = GuidToString(APPID_Wendrake);
    if (!doRegister) {
        // The class key goes whole with the standard keys.
        const bool removed =
            com::DeleteClassesKey(L"AppID\\" + appId) && com::DeleteClassesKey(L"AppID\\Wendrake.DLL");
        return removed ? S_OK : SELFREG_E_CLASS;
    }
    const std::wstring clsidKey = L"CLSID\\" + GuidToString(CLSID_WendrakeUICtrl);
    const std::wstring bitmap = modulePath + L", " + std::to_wstring(kToolboxBitmap);
    const bool written =
        com::WriteClassesKey(clsidKey + L"\\Programmable", nullptr) &&
        com::WriteClassesKey(clsidKey + L"\\Control", nullptr) &&
        com::WriteClassesKey(clsidKey + L"\\ToolboxBitmap32", bitmap.c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\MiscStatus", L"0") &&
        com::WriteClassesKey(clsidKey + L"\\MiscStatus\\1", kMiscStatus) &&
        com::WriteClassesKey(clsidKey + L"\\TypeLib", GuidToString(LIBID_WendrakeLib).c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\Version", L"1.0") &&
        com::WriteClassesKey(clsidKey, nullptr, L"AppID", appId.c_str()) &&
        com::WriteClassesKey(L"AppID\\" + appId, L"Wendrake") &&
        com::WriteClassesKey(L"AppID\\Wendrake.DLL", nullptr, L"AppID", appId.c_str());
    return written ? S_OK : SELFREG_E_CLASS;
}

} // namespace

HRESULT CUICtrl::FinalConstruct() {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    SetDeferUpdates(true);
    SetProgId(CObserveEditModel::kProgId);
    SetEditModel(&m_editModel);
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    return S_OK;
}

void CUICtrl::FinalRelease() {
    CComCompositeControl::FinalRelease();
}

// IDispatch is the notification interface's, as every user control of the DTM answers it.
void* CUICtrl::QueryInterfaceExtra(REFIID riid) {
    if (riid == IID_IDispatch)
        return static_cast<IUpdateUI*>(this);
    return nullptr;
}

DTM_OBJECT_ENTRY({CLSID_WendrakeUICtrl,
                  L"Wendrake.UICtrl.1",
                  L"Wendrake.UICtrl",
                  L"Wendrake.UICtrl Class",
                  L"Apartment",
                  {},
                  &com::CreateComInstance<CUICtrl>,
                  &RegisterControlKeys});

DTM_COM_SERVER_EXPORTS();
