// Layouts, views and values for the user controls, their messages to the user and the observed
// parameters. All on the frame's apartment thread, without state check or trace; a failure is
// logged under the DTM's tag and answers E_FAIL.
#include "dtmbase/core/DTMCoreImpl.h"

#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "common/Conversions.h"
#include "common/ErrorCode.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/DTMBaseEntry.h"
#include "dtmbase/UserDialog.h"

using com::BstrText;

IUIService& CDTMCoreImpl::RequireUIService() {
    IUIService* service = HasBaseServices() && m_pDeviceModel ? m_pDeviceModel->GetUIService() : nullptr;
    if (!service)
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::RequireUIService"), ERR_CLASS_NOT_INITIALIZED, L"");
    return *service;
}

HRESULT CDTMCoreImpl::_GetLayoutDescription(BSTR progId, LONG storeId, BSTR* layout) {
    return DTM_UNCHECKED_ENTRY(L"").Produced(layout, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        IUIService& service = RequireUIService();
        return service.GetLayoutDescription(GetUserInfo(), BstrText(progId), storeId);
    });
}

HRESULT CDTMCoreImpl::_GetMenuViewData(BSTR progId, LONG storeId, LONG menuId, BSTR* viewData) {
    return DTM_UNCHECKED_ENTRY(L"").Produced(viewData, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        IUIService& service = RequireUIService();
        return service.GetViewData(GetUserInfo(), BstrText(progId), storeId, menuId);
    });
}

HRESULT CDTMCoreImpl::_GetViewData(LONG storeId, BSTR valueRequest, BSTR* viewData) {
    return DTM_UNCHECKED_ENTRY(L"").Produced(viewData, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        return RequireUIService().GetViewData(storeId, BstrText(valueRequest));
    });
}

HRESULT CDTMCoreImpl::_GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType,
                                               BSTR* controlData) {
    // The type is the service's to fill, even when the call fails later.
    return DTM_UNCHECKED_ENTRY(L"").Produced(controlData, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        return RequireUIService().GetParameterDescription(storeId, parameterId, parameterType);
    });
}

HRESULT CDTMCoreImpl::_SetEngineeringValue(LONG storeId, LONG parameterId, BSTR value, BSTR* result) {
    BSTR answer = nullptr;
    const HRESULT hr = DTM_UNCHECKED_ENTRY(L"").Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        const std::wstring refusal =
            RequireUIService().SetEngineeringValue(storeId, parameterId, BstrText(value));
        if (result)
            answer = com::AllocBstr(refusal);
        return S_OK;
    });
    if (SUCCEEDED(hr) && result)
        *result = answer;
    return hr;
}

HRESULT CDTMCoreImpl::_GetFunctionId(BSTR functionCall, LONG* value) {
    if (!value)
        return E_POINTER;
    return DTM_UNCHECKED_ENTRY(L"").Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(BstrText(functionCall), false, CNullNamespaceManager());
        xmlcom::Check(document->setProperty(CComBSTR(L"SelectionNamespaces"),
                                            CComVariant(L"xmlns:func='x-schema:DTMFunctionsSchema.xml'")),
                      document.p);
        // The online parameterisation works on the online data set, the offline one on the offline set.
        switch (CConversions::to_long(CXMLUtilities::GetNodeValue(document, L"//@func:functionId", false))) {
        case 3:
            *value = 2;
            break;
        case 2:
            *value = 1;
            break;
        default:
            break;
        }
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_GetMenuLayoutDescription(BSTR progId, LONG storeId, LONG menuId, BSTR* layout) {
    return DTM_UNCHECKED_ENTRY(L"").Produced(layout, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        IUIService& service = RequireUIService();
        return service.GetMenuLayoutDescription(GetUserInfo(), BstrText(progId), storeId, menuId);
    });
}

HRESULT CDTMCoreImpl::_ShowMessage(LONG messageType, BSTR title, BSTR text) {
    return DTM_UNCHECKED_ENTRY(L"").Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        if (!HasBaseServices())
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_ShowMessage"), ERR_CLASS_NOT_INITIALIZED, L"");
        CUserDialog(this).ShowDialog(messageType, BstrText(title), BstrText(text));
        return S_OK;
    });
}

HRESULT CDTMCoreImpl::_ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                                  LONG* result) {
    if (!result)
        return E_POINTER;
    LONG pressed = 0;
    // Nothing the user could have answered: no button.
    DTM_UNCHECKED_ENTRY(L"").Logged(CEntryPoint::kNoStateCheck, [&] {
        if (!HasBaseServices())
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_ShowDialog"), ERR_CLASS_NOT_INITIALIZED, L"");
        pressed = CUserDialog(this).ShowDialog(messageType, BstrText(title), BstrText(text), buttons,
                                               defaultButton);
    });
    *result = pressed;
    return S_OK;
}

HRESULT CDTMCoreImpl::_GetObserveParameters(BSTR* parameters) {
    return DTM_UNCHECKED_ENTRY(L"").Produced(parameters, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        IObserveService* service =
            HasBaseServices() && m_pDeviceModel ? m_pDeviceModel->GetObserveService() : nullptr;
        if (!service)
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetObserveParameters"),
                                 ERR_CLASS_NOT_INITIALIZED, L"");
        return service->GetParameterDocument();
    });
}
