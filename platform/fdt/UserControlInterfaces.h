// The private interfaces through which the DTM's own user controls reach the DTM object: its
// services (state, texts, named items, data-set lock, registration for notifications), the views
// and values of its data sets and their edit sessions, messages for the user, and the list of
// observed parameters. Methods in slot order; every out argument is the call's result. The
// controls call them on the DTM object's own apartment thread, so there are no proxies.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// State document, language texts, named items, the data-set lock and the registration of a control
// for notifications.
struct IDTMBaseServices : IDispatch {
    virtual HRESULT CloseRequest(BSTR invokeId) = 0;
    virtual HRESULT GetText(BSTR key, BSTR* text) = 0;
    virtual HRESULT LockDataSet(VARIANT_BOOL* locked) = 0;
    virtual HRESULT UnlockDataSet(VARIANT_BOOL* unlocked) = 0;
    virtual HRESULT GetVersionInfo(BSTR* versionInfo) = 0;
    virtual HRESULT GetDTMInfo(BSTR* dtmInfo) = 0;
    virtual HRESULT GetItem(BSTR name, VARIANT* value) = 0;
    virtual HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                           VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) = 0;

protected:
    ~IDTMBaseServices() = default;
};
DTM_INTERFACE_IID(IDTMBaseServices, "{70ebb744-50d3-41de-a132-2e4a967d6b4a}");

// The framework's own services interface that a user control asks its DTM for before
// IDTMBaseServices: the same operations with the same arguments, in slots 7, 8, 10 and 14. The slots
// between are reserved and answer E_NOTIMPL. This system's DTM does not implement it.
struct IFrameworkDtmServices : IDispatch {
    virtual HRESULT RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                           VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) = 0;
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT GetText(BSTR key, BSTR* text) = 0;
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT GetDTMInfo(BSTR* dtmInfo) = 0;

protected:
    ~IFrameworkDtmServices() = default;
};
DTM_INTERFACE_IID(IFrameworkDtmServices, "{eb452898-962e-4299-bfc4-98f4c258df3d}");

// A further framework interface of the DTM: an edit model keeps the answer to its query and calls
// nothing on it. This system's DTM does not implement it.
struct IFrameworkDtmExtension : IUnknown {
protected:
    ~IFrameworkDtmExtension() = default;
};
DTM_INTERFACE_IID(IFrameworkDtmExtension, "{6563a3bc-9dce-4d6c-8435-b9c4932192a7}");

// Layouts, views and values of a data set (store id 1 offline, 2 online) and the edit sessions of
// the controls on them (mode 1 offline, 2 online). The ProgID is the calling control's.
struct IParameterAccess : IDispatch {
    virtual HRESULT GetLayoutDescription(BSTR progId, LONG storeId, BSTR* layout) = 0;
    virtual HRESULT GetMenuViewData(BSTR progId, LONG storeId, LONG menuId, BSTR* viewData) = 0;
    virtual HRESULT GetViewData(LONG storeId, BSTR valueRequest, BSTR* viewData) = 0;
    virtual HRESULT GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType,
                                            BSTR* controlData) = 0;
    // A null result pointer writes the value all the same.
    virtual HRESULT SetEngineeringValue(LONG storeId, LONG parameterId, BSTR value, BSTR* result) = 0;
    virtual HRESULT ExecutePreEditAction(LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front,
                                         VARIANT_BOOL* result) = 0;
    virtual HRESULT ExecutePostEditAction(LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front,
                                          VARIANT_BOOL* result) = 0;
    virtual HRESULT CancelPreEditAction(BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result) = 0;
    virtual HRESULT CancelPostEditAction(BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result) = 0;
    virtual HRESULT ManageEditSession(LONG mode, LONG action, BSTR data, VARIANT_BOOL* result) = 0;
    // The data set that a DTMFunctionCall works on; other functions leave the value as it is.
    virtual HRESULT GetFunctionId(BSTR functionCall, LONG* value) = 0;
    virtual HRESULT GetMenuLayoutDescription(BSTR progId, LONG storeId, LONG menuId, BSTR* layout) = 0;

protected:
    ~IParameterAccess() = default;
};
DTM_INTERFACE_IID(IParameterAccess, "{da3367b7-d428-4ec1-b193-ade5705dcc33}");

// Messages and questions for the user through the frame; types, buttons and answers are the user
// dialog's numbers.
struct IUserInteraction : IDispatch {
    virtual HRESULT ShowMessage(LONG messageType, BSTR title, BSTR text) = 0;
    virtual HRESULT ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                               LONG* result) = 0;

protected:
    ~IUserInteraction() = default;
};
DTM_INTERFACE_IID(IUserInteraction, "{784ad341-6d8d-40be-8d35-60954412b711}");

// The observe user interface's list of observed parameters.
struct IWendrakeAccess : IDispatch {
    virtual HRESULT GetObserveParameters(BSTR* parameters) = 0;

protected:
    ~IWendrakeAccess() = default;
};
DTM_INTERFACE_IID(IWendrakeAccess, "{e8647fb8-7acd-4bab-ab1d-3d625a3c2be0}");
