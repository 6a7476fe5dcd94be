// The FDT interfaces of the DTM object itself, as the frame application calls them: its life
// cycle, its functions, user controls, information, events, channels and documentation. Methods in
// slot order; every out argument is the call's result.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/fdt/FdtFrame.h"

// The default interface of the DTM's class; no methods of its own.
struct IDTMCore : IDispatch {
protected:
    ~IDTMCore() = default;
};
DTM_INTERFACE_IID(IDTMCore, "{f4e8c3ad-ca70-4fed-9116-5a07c1dbca12}");

// The life cycle of a DTM: its environment, device type, user, communication, language, functions
// and release.
struct IDtm : IDispatch {
    virtual HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) = 0;
    virtual HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) = 0;
    virtual HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) = 0;
    virtual HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) = 0;
    virtual HRESULT ReleaseCommunication(VARIANT_BOOL* result) = 0;
    virtual HRESULT PrepareToDelete(VARIANT_BOOL* result) = 0;
    virtual HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) = 0;
    virtual HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) = 0;
    virtual HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) = 0;

protected:
    ~IDtm() = default;
};
DTM_INTERFACE_IID(IDtm, "{036D1481-387B-11D4-86E1-00E0987270B9}");

struct IDtm2 : IDispatch {
    virtual HRESULT Environment2(BSTR systemTag, IFdtContainer* container, BSTR fdtVersion,
                                 VARIANT_BOOL* result) = 0;
    virtual HRESULT SetSystemGuiLabel(BSTR label, VARIANT_BOOL* result) = 0;

protected:
    ~IDtm2() = default;
};
DTM_INTERFACE_IID(IDtm2, "{51e1f44b-d6a1-423d-b11f-ad38ede78047}");

// The user control of a function: its class id (without braces) or its ProgID.
struct IDtmActiveXInformation : IDispatch {
    virtual HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classId) = 0;
    virtual HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) = 0;

protected:
    ~IDtmActiveXInformation() = default;
};
DTM_INTERFACE_IID(IDtmActiveXInformation, "{036D1480-387B-11D4-86E1-00E0987270B9}");

struct IDtmInformation : IDispatch {
    virtual HRESULT GetInformation(BSTR* information) = 0;

protected:
    ~IDtmInformation() = default;
};
DTM_INTERFACE_IID(IDtmInformation, "{036D147F-387B-11D4-86E1-00E0987270B9}");

struct IDtmInformation2 : IDispatch {
    virtual HRESULT GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId,
                                                       BSTR* identification) = 0;

protected:
    ~IDtmInformation2() = default;
};
DTM_INTERFACE_IID(IDtmInformation2, "{c2934cc6-b72d-4611-890f-1c6531d1f8eb}");

// What the frame tells a DTM about its own and its children's data sets.
struct IFdtEvents : IDispatch {
    virtual HRESULT OnChildParameterChanged(BSTR systemTag) = 0;
    virtual HRESULT OnParameterChanged(BSTR systemTag, BSTR parameterPath) = 0;
    virtual HRESULT OnLockDataSet(BSTR systemTag, BSTR lockedBy) = 0;
    virtual HRESULT OnUnlockDataSet(BSTR systemTag, BSTR unlockedBy, VARIANT_BOOL* result) = 0;

protected:
    ~IFdtEvents() = default;
};
DTM_INTERFACE_IID(IFdtEvents, "{036D1478-387B-11D4-86E1-00E0987270B9}");

// The DTM's channel objects, as an IChannelCollection.
struct IDtmChannel : IDispatch {
    virtual HRESULT GetChannels(IDispatch** channels) = 0;

protected:
    ~IDtmChannel() = default;
};
DTM_INTERFACE_IID(IDtmChannel, "{036D1489-387B-11D4-86E1-00E0987270B9}");

struct IDtmDocumentation : IDispatch {
    virtual HRESULT GetDocumentation(BSTR functionCall, BSTR* documentation) = 0;

protected:
    ~IDtmDocumentation() = default;
};
DTM_INTERFACE_IID(IDtmDocumentation, "{036D147C-387B-11D4-86E1-00E0987270B9}");
