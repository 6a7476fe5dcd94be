// CUserControlViews: layouts, views and values for the user controls, their messages to the user
// and the observed parameters. Owns nothing, so needs no lock: each call is a thin forwarder to
// the device model's UI and observe services or to the frame. All on the frame's apartment thread,
// without state check or trace; a failure is logged under the DTM's tag and answers E_FAIL, the out
// values untouched.
#pragma once

#include "dtmbase/core/CoreInterfaces.h"

class IUIService;

class CUserControlViews {
public:
    explicit CUserControlViews(ICoreContext& context) : m_context(context) {}

    // IParameterAccess
    HRESULT _GetLayoutDescription(BSTR progId, LONG storeId, BSTR* layout);
    HRESULT _GetMenuViewData(BSTR progId, LONG storeId, LONG menuId, BSTR* viewData);
    HRESULT _GetViewData(LONG storeId, BSTR valueRequest, BSTR* viewData);
    // A null type pointer is the UI service's to answer.
    HRESULT _GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType, BSTR* controlData);
    // A null result pointer writes the value all the same.
    HRESULT _SetEngineeringValue(LONG storeId, LONG parameterId, BSTR value, BSTR* result);
    HRESULT _GetFunctionId(BSTR functionCall, LONG* value);
    HRESULT _GetMenuLayoutDescription(BSTR progId, LONG storeId, LONG menuId, BSTR* layout);
    // IUserInteraction: messages through the frame, which the calls wait for.
    HRESULT _ShowMessage(LONG messageType, BSTR title, BSTR text);
    HRESULT _ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                        LONG* result);
    // IWendrakeAccess
    HRESULT _GetObserveParameters(BSTR* parameters);

private:
    // The model's UI service; 528 once the base services are gone or before the model has one.
    IUIService& RequireUIService();

    ICoreContext& m_context;
};
