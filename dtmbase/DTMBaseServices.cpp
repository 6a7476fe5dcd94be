// The services the DTM's own user controls ask of the DTM object. None of them checks or changes
// the DTM state; without the base services every guarded one fails with 528.
#include "dtmbase/DTMBase.h"

#include "common/LanguageSupport.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/DTMBaseEntry.h"
#include "dtmbase/DTMStateMachine.h"
#include "fdtenums/FdtEnums.h"

#include <new>
#include <utility>

namespace {

const wchar_t kDTMInfoTemplate[] = L"<DTMInfo/>";

using com::BstrText;

// A new copy of the text for the caller; running out of memory is a result, never an exception.
template <class Produce> HRESULT CopyOut(BSTR* out, Produce&& produce) {
    try {
        *out = com::AllocBstr(std::forward<Produce>(produce)());
        return S_OK;
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

} // namespace

// The named items are asked too often for a trace.
#define DTM_UNTRACED_SERVICE(name) CEntryPoint(GetTag(), BaseStatus(), name, DTM_SOURCE_FILE, __LINE__, false)

HRESULT CDTMBase::_CloseRequest(BSTR invokeId) {
    // Whether the frame closes the control is not reported.
    DTM_ENTRY(L"CDTMBase::_CloseRequest").Logged(CEntryPoint::kNoStateCheck, [&] {
        GetUIManager().PostCloseRequest(BstrText(invokeId));
    });
    return S_OK;
}

HRESULT CDTMBase::_GetText(BSTR key, BSTR* text) {
    if (!text)
        return E_POINTER;
    return CopyOut(text, [&] { return GetText(BstrText(key)); });
}

HRESULT CDTMBase::_LockDataSet(VARIANT_BOOL* locked) {
    return DTM_ENTRY(L"CDTMBase::_LockDataSet").Boolean(locked, CEntryPoint::kNoStateCheck, [&] {
        return GetPersistenceManager().LockDataSet();
    });
}

HRESULT CDTMBase::_UnlockDataSet(VARIANT_BOOL* unlocked) {
    return DTM_ENTRY(L"CDTMBase::_UnlockDataSet").Boolean(unlocked, CEntryPoint::kNoStateCheck, [&] {
        return GetPersistenceManager().UnlockDataSet();
    });
}

HRESULT CDTMBase::_GetVersionInfo(BSTR* versionInfo) {
    DTM_ENTRY(L"CDTMBase::_GetVersionInfo");
    if (!versionInfo)
        return E_POINTER;
    return CopyOut(versionInfo, [&] { return GetVersionInfo(); });
}

HRESULT CDTMBase::_GetDTMInfo(BSTR* dtmInfo) {
    CEntryPoint entry = DTM_ENTRY(L"CDTMBase::_GetDTMInfo");
    if (!dtmInfo)
        return E_POINTER;
    std::wstring text;
    const HRESULT hr = entry.Collected(CEntryPoint::kNoStateCheck, [&] {
        const std::wstring tag = GetTag();
        const std::wstring state = CDTMStateMachine::GetStateName(GetState());
        const std::wstring dataSetState = fdtenums::DataSetStateToString(GetDataSetState());
        // Before the first device type there is no name to give.
        CDeviceType& deviceType = GetDeviceType();
        const std::wstring name = deviceType.HasDescription() ? deviceType.GetVerInfo_Name() : std::wstring();
        const std::wstring userLevel = fdtenums::UserLevelToString(m_pBase->GetUserInfo().GetUserLevel());

        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(kDTMInfoTemplate, false, CNullNamespaceManager());
        CComPtr<IXMLDOMElement> root;
        xmlcom::Check(document->get_documentElement(&root), document.p);
        if (!root)
            xmlcom::ThrowPointer();
        for (const auto& [attribute, value] : {std::pair{L"state", state},
                                               {L"dataSetState", dataSetState},
                                               {L"tag", tag},
                                               {L"name", name},
                                               {L"userLevel", userLevel}})
            CXMLUtilities::SetAttributeValue(root, L"", attribute, value);
        CXMLUtilities::SetAttributeValue(root, L"", L"isPrivateDialogEnabled",
                                         IsPrivateDialogEnabled() ? L"1" : L"0");
        CXMLUtilities::SetAttributeValue(root, L"", L"modifiedInDevice", IsModifiedInDevice() ? L"1" : L"0");
        CComBSTR xml;
        xmlcom::Check(document->get_xml(&xml), document.p);
        text = xml.str();
    });
    const HRESULT copied =
        CopyOut(dtmInfo, [&] { return FAILED(hr) ? std::wstring(kDTMInfoTemplate) : text; });
    return FAILED(copied) ? copied : hr;
}

HRESULT CDTMBase::_GetItem(BSTR name, VARIANT* value) {
    if (!value)
        return E_POINTER;
    CComVariant item;
    const HRESULT hr = DTM_UNTRACED_SERVICE(L"CDTMBase::_GetItem").Collected(CEntryPoint::kNoStateCheck, [&] {
        Callback_GetItem(BstrText(name), &item);
    });
    if (SUCCEEDED(hr)) {
        // An out argument: whatever it held is not the DTM's to free.
        static_cast<VARIANT&>(*value) = static_cast<VARIANT&>(item);
        item.vt = VT_EMPTY;
    }
    return hr;
}

HRESULT CDTMBase::_SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted) {
    if (!accepted)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    return DTM_UNTRACED_SERVICE(L"CDTMBase::_SetItem").Collected(CEntryPoint::kNoStateCheck, [&] {
        const CComVariant copy(value);
        if (Callback_SetItem(BstrText(name), copy))
            *accepted = VARIANT_TRUE;
    });
}

HRESULT CDTMBase::_RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                          VARIANT_BOOL* result) {
    CComPtr<IUnknown> held;
    held.Attach(control);
    return DTM_ENTRY(L"CDTMBase::_RegisterActiveXControl").Boolean(result, CEntryPoint::kNoStateCheck, [&] {
        GetUIManager().RegisterControl(BstrText(key), BstrText(invokeId), control);
        return lock != VARIANT_TRUE || GetPersistenceManager().LockDataSet();
    });
}

HRESULT CDTMBase::_UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) {
    return DTM_ENTRY(L"CDTMBase::_UnregisterActiveXControl").Boolean(result, CEntryPoint::kNoStateCheck, [&] {
        GetUIManager().UnregisterControl(BstrText(invokeId));
        return unlock != VARIANT_TRUE || GetPersistenceManager().UnlockDataSet();
    });
}
