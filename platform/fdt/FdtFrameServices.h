// The frame application's services that a DTM asks of its container at each use: the audit-trail
// and scan-response event sinks, the explorer, the topology of DTMs, user interfaces and user
// dialogs. Their cross-apartment proxies are registered by this library as it is loaded.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

// Audit-trail transactions and events; a transaction counts only when the frame answers
// VARIANT_TRUE.
struct IDtmAuditTrailEvents : IDispatch {
    virtual HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent) = 0;
    virtual HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) = 0;

protected:
    ~IDtmAuditTrailEvents() = default;
};
DTM_INTERFACE_IID(IDtmAuditTrailEvents, "{036D1479-387B-11D4-86E1-00E0987270B9}");

// The answer to a topology scan of FDT 1.2.1 frames, when it is no DTMTopologyScanSchema document.
struct IDtmScanEvents : IDispatch {
    virtual HRESULT OnScanResult(BSTR invokeId, BSTR response) = 0;

protected:
    ~IDtmScanEvents() = default;
};
DTM_INTERFACE_IID(IDtmScanEvents, "{515590B9-5177-474A-9310-708A3E785B2B}");

// The frame's explorer view of the DTM. Each method takes two texts: what happened and the node it
// concerns; the DTM also hands the second text to its own explorer control.
struct IFdtExplorer : IDispatch {
    virtual HRESULT ExplorerMethod1(BSTR first, BSTR second) = 0;
    virtual HRESULT ExplorerMethod2(BSTR first, BSTR second) = 0;
    virtual HRESULT ExplorerMethod3(BSTR first, BSTR second) = 0;
    virtual HRESULT ExplorerMethod4(BSTR first, BSTR second) = 0;

protected:
    ~IFdtExplorer() = default;
};
DTM_INTERFACE_IID(IFdtExplorer, "{2357691C-E69A-4E0A-A8AA-EB7F1D080CEF}");

// The frame's topology of DTMs. Child lists are XML texts naming each child by
// "DtmSystemTag/@systemTag". Across apartments the DTM object handed out is itself a proxy, so the
// caller may use it from its own thread.
struct IFdtTopology : IDispatch {
    virtual HRESULT GetChildNodes(BSTR systemTag, BSTR channelPath, BSTR* childNodes) = 0;
    virtual HRESULT GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm) = 0;
    virtual HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released) = 0;
    virtual HRESULT CreateChild(BSTR child, BSTR channelPath, BSTR* systemTag) = 0;
    virtual HRESULT DeleteChild(BSTR systemTag, BSTR channelPath, VARIANT_BOOL* deleted) = 0;

protected:
    ~IFdtTopology() = default;
};
DTM_INTERFACE_IID(IFdtTopology, "{036D147A-387B-11D4-86E1-00E0987270B9}");

// Opening and closing the DTM's user interfaces in the frame; VARIANT_TRUE when the frame agreed.
struct IFdtActiveX : IDispatch {
    virtual HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) = 0;
    virtual HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) = 0;

protected:
    ~IFdtActiveX() = default;
};
DTM_INTERFACE_IID(IFdtActiveX, "{5959F485-2C51-4A55-80A7-DD3C45D8BAF2}");

// A user message shown by the frame; the call returns the user's answer document once given.
struct IFdtDialog : IDispatch {
    virtual HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) = 0;

protected:
    ~IFdtDialog() = default;
};
DTM_INTERFACE_IID(IFdtDialog, "{15C19931-6161-11D4-A0A9-005004011A04}");
