#include "Calderis/usercontrol.h"

HRESULT WriteControlKeys(const ControlIdentity& identity, bool doRegister, const std::wstring& modulePath) {
    return WriteUserControlKeys(
        {identity.clsid, identity.typeLibrary, identity.appId, identity.appIdName, identity.appIdModule},
        doRegister, modulePath);
}
