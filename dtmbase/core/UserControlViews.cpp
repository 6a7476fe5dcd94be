#include "dtmbase/core/UserControlViews.h"

#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "common/Conversions.h"
#include "common/ErrorCode.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/UserDialog.h"
#include "platform/com/Bstr.h"

using com::BstrText;

IUIService& CUserControlViews::RequireUIService() {
    IDeviceModel* model = m_context.DeviceModel();
    IUIService* service = m_context.Dtm().HasBaseServices() && model ? model->GetUIService() : nullptr;
    if (!service)
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::RequireUIService"), ERR_CLASS_NOT_INITIALIZED, L"");
    return *service;
}

HRESULT CUserControlViews::_GetLayoutDescription(BSTR progId, LONG storeId, BSTR* layout) {
    return CORE_UNCHECKED_ENTRY(m_context, L"").Produced(layout, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        IUIService& service = RequireUIService();
        return service.GetLayoutDescription(m_context.Dtm().GetUserInfo(), BstrText(progId), storeId);
    });
}

HRESULT CUserControlViews::_GetMenuViewData(BSTR progId, LONG storeId, LONG menuId, BSTR* viewData) {
    return CORE_UNCHECKED_ENTRY(m_context, L"").Produced(viewData, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        IUIService& service = RequireUIService();
        return service.GetViewData(m_context.Dtm().GetUserInfo(), BstrText(progId), storeId, menuId);
    });
}

HRESULT CUserControlViews::_GetViewData(LONG storeId, BSTR valueRequest, BSTR* viewData) {
    return CORE_UNCHECKED_ENTRY(m_context, L"").Produced(viewData, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        return RequireUIService().GetViewData(storeId, BstrText(valueRequest));
    });
}

HRESULT CUserControlViews::_GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType,
                                                    BSTR* controlData) {
    // The type is the service's to fill, even when the call fails later.
    return CORE_UNCHECKED_ENTRY(m_context, L"")
        .Produced(controlData, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
            return RequireUIService().GetParameterDescription(storeId, parameterId, parameterType);
        });
}

HRESULT CUserControlViews::_SetEngineeringValue(LONG storeId, LONG parameterId, BSTR value, BSTR* result) {
    BSTR answer = nullptr;
    const HRESULT hr = CORE_UNCHECKED_ENTRY(m_context, L"").Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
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

HRESULT CUserControlViews::_GetFunctionId(BSTR functionCall, LONG* value) {
    if (!value)
        return E_POINTER;
    return CORE_UNCHECKED_ENTRY(m_context, L"").Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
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

HRESULT CUserControlViews::_GetMenuLayoutDescription(BSTR progId, LONG storeId, LONG menuId, BSTR* layout) {
    return CORE_UNCHECKED_ENTRY(m_context, L"").Produced(layout, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        IUIService& service = RequireUIService();
        return service.GetMenuLayoutDescription(m_context.Dtm().GetUserInfo(), BstrText(progId), storeId,
                                                menuId);
    });
}

HRESULT CUserControlViews::_ShowMessage(LONG messageType, BSTR title, BSTR text) {
    return CORE_UNCHECKED_ENTRY(m_context, L"").Answer(E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        if (!m_context.Dtm().HasBaseServices())
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_ShowMessage"), ERR_CLASS_NOT_INITIALIZED, L"");
        CUserDialog(&m_context.Dtm()).ShowDialog(messageType, BstrText(title), BstrText(text));
        return S_OK;
    });
}

HRESULT CUserControlViews::_ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons,
                                       LONG defaultButton, LONG* result) {
    if (!result)
        return E_POINTER;
    LONG pressed = 0;
    // Nothing the user could have answered: no button.
    CORE_UNCHECKED_ENTRY(m_context, L"").Logged(CEntryPoint::kNoStateCheck, [&] {
        if (!m_context.Dtm().HasBaseServices())
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_ShowDialog"), ERR_CLASS_NOT_INITIALIZED, L"");
        pressed = CUserDialog(&m_context.Dtm())
                      .ShowDialog(messageType, BstrText(title), BstrText(text), buttons, defaultButton);
    });
    *result = pressed;
    return S_OK;
}

HRESULT CUserControlViews::_GetObserveParameters(BSTR* parameters) {
    return CORE_UNCHECKED_ENTRY(m_context, L"").Produced(parameters, E_FAIL, CEntryPoint::kNoStateCheck, [&] {
        IDeviceModel* model = m_context.DeviceModel();
        IObserveService* service =
            m_context.Dtm().HasBaseServices() && model ? model->GetObserveService() : nullptr;
        if (!service)
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetObserveParameters"),
                                 ERR_CLASS_NOT_INITIALIZED, L"");
        return service->GetParameterDocument();
    });
}
