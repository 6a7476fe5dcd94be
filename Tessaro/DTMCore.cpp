#include "Tessaro/DTMCore.h"

#include "platform/com/ComModule.h"
#include "platform/win32/Module.h"

HRESULT CDTMCore::FinalConstruct() {
    // Asked of the object itself: an outer object does not know its part yet.
    CComPtr<IDtm> self;
    if (FAILED(InternalQueryInterface(IID_IDtm, reinterpret_cast<void**>(&self))))
        return E_FAIL;
    return m_core.Initialize(win32::ThisModule(), self) ? S_OK : E_FAIL;
}

void CDTMCore::FinalRelease() {
    m_core.Terminate();
}

void* CDTMCore::QueryInterfaceExtra(REFIID riid) {
    if (riid == IID_IDispatch)
        return static_cast<IDtm*>(this);
    // A frame asks the plain persistence interface for the class, to find the DTM's folder.
    if (riid == IID_IPersist)
        return static_cast<IPersistStreamInit*>(this);
    return nullptr;
}

HRESULT CDTMCore::GetTypeInfoCount(UINT* count) {
    if (count)
        *count = 0;
    return E_NOTIMPL;
}

HRESULT CDTMCore::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

namespace {

// The keys of the class beyond the standard ones, and the module's AppID.
HRESULT RegisterDTMCoreKeys(bool doRegister, const std::wstring&) {
    const std::wstring appId = GuidToString(APPID_Tessaro);
    if (!doRegister) {
        // The class key goes whole with the standard keys.
        const bool removed =
            com::DeleteClassesKey(L"AppID\\" + appId) && com::DeleteClassesKey(L"AppID\\Tessaro.DLL");
        return removed ? S_OK : SELFREG_E_CLASS;
    }
    const std::wstring clsidKey = L"CLSID\\" + GuidToString(CLSID_DTMCore);
    const bool written =
        com::WriteClassesKey(clsidKey + L"\\Programmable", nullptr) &&
        com::WriteClassesKey(clsidKey, nullptr, L"AppID", appId.c_str()) &&
        com::WriteClassesKey(clsidKey + L"\\TypeLib", GuidToString(LIBID_TessaroLib).c_str()) &&
        com::WriteClassesKey(L"AppID\\" + appId, L"Tessaro") &&
        com::WriteClassesKey(L"AppID\\Tessaro.DLL", nullptr, L"AppID", appId.c_str());
    return written ? S_OK : SELFREG_E_CLASS;
}

} // namespace

DTM_OBJECT_ENTRY({CLSID_DTMCore,
                  L"Tessaro.DTMCore.1",
                  L"Tessaro.DTMCore",
                  L"DTMCore Class",
                  L"Apartment",
                  {DTM_GUID("{036D1490-387B-11D4-86E1-00E0987270B9}"),
                   DTM_GUID("{036D1491-387B-11D4-86E1-00E0987270B9}")},
                  &com::CreateComInstance<CDTMCore>,
                  &RegisterDTMCoreKeys});

DTM_COM_SERVER_EXPORTS();
