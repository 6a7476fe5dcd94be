// Layouts, views and values for the user controls, their messages to the user and the observed
// parameters. All on the frame's apartment thread, without state check or trace.
#include "dtmbase/DTMCoreImpl.h"

#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "common/Conversions.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/DTMBaseEntry.h"
#include "dtmbase/UserDialog.h"

#include <utility>

namespace {

using com::BstrText;

// Every failure of work is logged under the tag and answers E_FAIL.
template <class Work> HRESULT Guarded(const std::wstring& tag, Work&& work) {
    try {
        std::forward<Work>(work)();
        return S_OK;
    } catch (...) {
        LogCaughtException(L"", DTM_SOURCE_FILE, __LINE__, tag);
    }
    return E_FAIL;
}

// The answer goes out only once the whole call has succeeded.
template <class Produce> HRESULT Answer(const std::wstring& tag, BSTR* out, Produce&& produce) {
    if (!out)
        return E_POINTER;
    BSTR answer = nullptr;
    const HRESULT hr = Guarded(tag, [&] { answer = com::AllocBstr(std::forward<Produce>(produce)()); });
    if (SUCCEEDED(hr))
        *out = answer;
    return hr;
}

} // namespace

IUIService& CDTMCoreImpl::RequireUIService() {
    IUIService* service = HasBaseServices() && m_pDeviceModel ? m_pDeviceModel->GetUIService() : nullptr;
    if (!service)
        throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::RequireUIService"), ERR_CLASS_NOT_INITIALIZED, L"");
    return *service;
}

HRESULT CDTMCoreImpl::_GetLayoutDescription(BSTR progId, LONG storeId, BSTR* layout) {
    return Answer(GetTag(), layout, [&] {
        IUIService& service = RequireUIService();
        return service.GetLayoutDescription(GetUserInfo(), BstrText(progId), storeId);
    });
}

HRESULT CDTMCoreImpl::_GetMenuViewData(BSTR progId, LONG storeId, LONG menuId, BSTR* viewData) {
    return Answer(GetTag(), viewData, [&] {
        IUIService& service = RequireUIService();
        return service.GetViewData(GetUserInfo(), BstrText(progId), storeId, menuId);
    });
}

HRESULT CDTMCoreImpl::_GetViewData(LONG storeId, BSTR valueRequest, BSTR* viewData) {
    return Answer(GetTag(), viewData,
                  [&] { return RequireUIService().GetViewData(storeId, BstrText(valueRequest)); });
}

HRESULT CDTMCoreImpl::_GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType,
                                               BSTR* controlData) {
    // The type is the service's to fill, even when the call fails later.
    return Answer(GetTag(), controlData, [&] {
        return RequireUIService().GetParameterDescription(storeId, parameterId, parameterType);
    });
}

HRESULT CDTMCoreImpl::_SetEngineeringValue(LONG storeId, LONG parameterId, BSTR value, BSTR* result) {
    BSTR answer = nullptr;
    const HRESULT hr = Guarded(GetTag(), [&] {
        const std::wstring refusal =
            RequireUIService().SetEngineeringValue(storeId, parameterId, BstrText(value));
        if (result)
            answer = com::AllocBstr(refusal);
    });
    if (SUCCEEDED(hr) && result)
        *result = answer;
    return hr;
}

HRESULT CDTMCoreImpl::_GetFunctionId(BSTR functionCall, LONG* value) {
    if (!value)
        return E_POINTER;
    return Guarded(GetTag(), [&] {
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
    });
}

HRESULT CDTMCoreImpl::_GetMenuLayoutDescription(BSTR progId, LONG storeId, LONG menuId, BSTR* layout) {
    return Answer(GetTag(), layout, [&] {
        IUIService& service = RequireUIService();
        return service.GetMenuLayoutDescription(GetUserInfo(), BstrText(progId), storeId, menuId);
    });
}

HRESULT CDTMCoreImpl::_ShowMessage(LONG messageType, BSTR title, BSTR text) {
    return Guarded(GetTag(), [&] {
        if (!HasBaseServices())
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_ShowMessage"), ERR_CLASS_NOT_INITIALIZED, L"");
        CUserDialog(this).ShowDialog(messageType, BstrText(title), BstrText(text));
    });
}

HRESULT CDTMCoreImpl::_ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                                  LONG* result) {
    if (!result)
        return E_POINTER;
    LONG pressed = 0;
    // Nothing the user could have answered: no button.
    Guarded(GetTag(), [&] {
        if (!HasBaseServices())
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_ShowDialog"), ERR_CLASS_NOT_INITIALIZED, L"");
        pressed = CUserDialog(this).ShowDialog(messageType, BstrText(title), BstrText(text), buttons,
                                               defaultButton);
    });
    *result = pressed;
    return S_OK;
}

HRESULT CDTMCoreImpl::_GetObserveParameters(BSTR* parameters) {
    return Answer(GetTag(), parameters, [&] {
        IObserveService* service =
            HasBaseServices() && m_pDeviceModel ? m_pDeviceModel->GetObserveService() : nullptr;
        if (!service)
            throw CBaseException(DTM_LOCATION(L"CDTMCoreImpl::_GetObserveParameters"),
                                 ERR_CLASS_NOT_INITIALIZED, L"");
        return service->GetParameterDocument();
    });
}
