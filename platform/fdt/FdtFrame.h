// The FDT interfaces between a DTM and its frame application and user controls: the frame's
// container and event sinks, and the user-control interfaces the DTM reaches through the global
// interface table. Their cross-apartment proxies are registered by this library as it is loaded.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

struct IDtm;

// A user control as the frame and the DTM see it. Init's first argument is the control's invoke
// id; the result of each call is VARIANT_TRUE when the control agreed.
struct IDtmActiveXControl : IDispatch {
    virtual HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;

protected:
    ~IDtmActiveXControl() = default;
};
DTM_INTERFACE_IID(IDtmActiveXControl, "{036D1486-387B-11D4-86E1-00E0987270B9}");

// The DTM's notifications to one of its user controls; the data is a VT_BSTR text.
struct IUpdateUI : IDispatch {
    virtual HRESULT UpdateUI(LONG notificationId, VARIANT data) = 0;

protected:
    ~IUpdateUI() = default;
};
DTM_INTERFACE_IID(IUpdateUI, "{B8464836-297A-4AD8-9862-E5A5B78FBB18}");

// The frame application's container of a DTM. Each answer is VARIANT_TRUE when the frame agreed.
struct IFdtContainer : IDispatch {
    virtual HRESULT GetXMLSchemaPath(BSTR systemTag, BSTR* path) = 0;
    virtual HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted) = 0;
    virtual HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* locked) = 0;
    virtual HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked) = 0;

protected:
    ~IFdtContainer() = default;
};
DTM_INTERFACE_IID(IFdtContainer, "{036D1487-387B-11D4-86E1-00E0987270B9}");

// The DTM's events to the frame; the texts are FDT XML documents where they are not tags or ids.
struct IDtmEvents : IDispatch {
    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR parameters) = 0;
    virtual HRESULT OnErrorMessage(BSTR systemTag, BSTR message) = 0;
    virtual HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percent, VARIANT_BOOL show) = 0;
    virtual HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnApplicationClosed(BSTR invokeId) = 0;
    virtual HRESULT OnFunctionChanged(BSTR systemTag) = 0;
    virtual HRESULT OnPrint(BSTR systemTag, BSTR functionCall) = 0;
    virtual HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) = 0;
    virtual HRESULT OnPreparedToRelease(BSTR systemTag) = 0;
    virtual HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) = 0;
    virtual HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) = 0;
    virtual HRESULT OnScanResponse(BSTR invokeId, BSTR response) = 0;

protected:
    ~IDtmEvents() = default;
};
DTM_INTERFACE_IID(IDtmEvents, "{F15BA42E-BBF1-42ED-8009-7F664A002CFB}");

// The state-transition event of FDT 1.2.1 frames: a DTMStateSchema document.
struct IDtmEvents2 : IDispatch {
    virtual HRESULT OnStateChanged(BSTR systemTag, BSTR stateTransition) = 0;

protected:
    ~IDtmEvents2() = default;
};
DTM_INTERFACE_IID(IDtmEvents2, "{494FFD2B-6E58-4E42-80DB-85EBDF6E2CF5}");
