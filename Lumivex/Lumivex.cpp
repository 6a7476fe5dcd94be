// The about control's COM server: its class, the control's registry keys and the exports.
#include "Lumivex/dtminformationview.h"

#include "userinterface/usercontrolregistration.h"

#include "platform/com/ComModule.h"

namespace {

constexpr UserControlRegistration kRegistration{CLSID_DTMInformationView, LIBID_LumivexLib, APPID_Lumivex,
                                                L"Lumivex", L"Lumivex.DLL"};

HRESULT RegisterControlKeys(bool doRegister, const std::wstring& modulePath) {
    return WriteUserControlKeys(kRegistration, doRegister, modulePath);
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
