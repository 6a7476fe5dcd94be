#include "Wendrake/uictrl.h"

#include "userinterface/usercontrolregistration.h"

#include "platform/com/ComModule.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Dialog.h"
#include "platform/win32/Module.h"

#include <string>

namespace {

const ui::DialogTemplate kTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 423, 477, L"", 8, L"MS Sans Serif", {}};

// No type library is built: the key names its id, as the DTM's registration does.
const UserControlRegistration kRegistration{CLSID_WendrakeUICtrl, LIBID_WendrakeLib, APPID_Wendrake,
                                            L"Wendrake", L"Wendrake.DLL"};

HRESULT RegisterControlKeys(bool doRegister, const std::wstring& modulePath) {
    return WriteUserControlKeys(kRegistration, doRegister, modulePath);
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
