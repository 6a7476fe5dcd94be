// CDTMCore: the DTM's COM class, as the frame application creates it. It gives the DTM its COM
// identity and its interfaces; every method hands its arguments unchanged to the embedded core
// and answers what the core answers.
#pragma once

#include "dtmbase/core/DTMCoreImpl.h"
#include "platform/com/ComObject.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/fdt/MethodInteraction.h"
#include "platform/fdt/UserControlInterfaces.h"

inline constexpr CLSID CLSID_DTMCore = DTM_GUID("{8aa83eda-82ab-441f-abbe-b5676ad5b43d}");
inline constexpr GUID LIBID_TessaroLib = DTM_GUID("{0808005e-9acb-4955-b8ef-c3653b6c44e7}");
inline constexpr GUID APPID_Tessaro = DTM_GUID("{f936eaf9-2137-4c37-91bf-4778c8acb741}");

// The calls the COM object hands to the core, in the order of the interface list below:
// X(interface, method, receiver, parameters, arguments). The receiver is the core or the part of it
// that answers; each method hands its arguments on unchanged but for the interface arguments, which
// go over as references of the core's own (Counted), released before the call returns.
// clang-format off
#define DTM_CORE_CALLS(X) \
    X(IDtm, Environment, m_core, (BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result), (systemTag, Counted(container), result)) \
    X(IDtm, InitNew, m_core, (BSTR deviceType, VARIANT_BOOL* result), (deviceType, result)) \
    X(IDtm, Config, m_core, (BSTR userInformation, VARIANT_BOOL* result), (userInformation, result)) \
    X(IDtm, SetCommunication, m_core, (IFdtCommunication* communication, VARIANT_BOOL* result), (Counted(communication), result)) \
    X(IDtm, PrepareToRelease, m_core, (VARIANT_BOOL* result), (result)) \
    X(IDtm, PrepareToReleaseCommunication, m_core, (VARIANT_BOOL* result), (result)) \
    X(IDtm, ReleaseCommunication, m_core, (VARIANT_BOOL* result), (result)) \
    X(IDtm, PrepareToDelete, m_core, (VARIANT_BOOL* result), (result)) \
    X(IDtm, SetLanguage, m_core, (LONG languageId, VARIANT_BOOL* result), (languageId, result)) \
    X(IDtm, GetFunctions, m_core, (BSTR operationPhase, BSTR* functions), (operationPhase, functions)) \
    X(IDtm, InvokeFunctionRequest, m_core, (BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result), (invokeId, functionCall, result)) \
    X(IDtm, PrivateDialogEnabled, m_core, (VARIANT_BOOL enabled, VARIANT_BOOL* result), (enabled, result)) \
    X(IDtm2, Environment2, m_core, (BSTR systemTag, IFdtContainer* container, BSTR fdtVersion, VARIANT_BOOL* result), (systemTag, Counted(container), fdtVersion, result)) \
    X(IDtm2, SetSystemGuiLabel, m_core, (BSTR label, VARIANT_BOOL* result), (label, result)) \
    X(IDtmActiveXInformation, GetActiveXGuid, m_core, (BSTR functionCall, BSTR* classId), (functionCall, classId)) \
    X(IDtmActiveXInformation, GetActiveXProgId, m_core, (BSTR functionCall, BSTR* progId), (functionCall, progId)) \
    X(IDTMBaseServices, CloseRequest, m_core, (BSTR invokeId), (invokeId)) \
    X(IDTMBaseServices, GetText, m_core, (BSTR key, BSTR* text), (key, text)) \
    X(IDTMBaseServices, LockDataSet, m_core, (VARIANT_BOOL* locked), (locked)) \
    X(IDTMBaseServices, UnlockDataSet, m_core, (VARIANT_BOOL* unlocked), (unlocked)) \
    X(IDTMBaseServices, GetVersionInfo, m_core, (BSTR* versionInfo), (versionInfo)) \
    X(IDTMBaseServices, GetDTMInfo, m_core, (BSTR* dtmInfo), (dtmInfo)) \
    X(IDTMBaseServices, GetItem, m_core, (BSTR name, VARIANT* value), (name, value)) \
    X(IDTMBaseServices, SetItem, m_core, (BSTR name, VARIANT value, VARIANT_BOOL* accepted), (name, value, accepted)) \
    X(IDTMBaseServices, RegisterActiveXControl, m_core, (BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock, VARIANT_BOOL* result), (key, invokeId, Counted(control), lock, result)) \
    X(IDTMBaseServices, UnregisterActiveXControl, m_core, (BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result), (invokeId, unlock, result)) \
    X(IDtmInformation, GetInformation, m_core, (BSTR* information), (information)) \
    X(IDtmParameter, GetParameters, m_core, (BSTR parameterPath, BSTR* document), (parameterPath, document)) \
    X(IDtmParameter, SetParameters, m_core, (BSTR parameterPath, BSTR document, VARIANT_BOOL* result), (parameterPath, document, result)) \
    X(IFdtEvents, OnChildParameterChanged, m_core, (BSTR systemTag), (systemTag)) \
    X(IFdtEvents, OnParameterChanged, m_core, (BSTR systemTag, BSTR parameterPath), (systemTag, parameterPath)) \
    X(IFdtEvents, OnLockDataSet, m_core, (BSTR systemTag, BSTR lockedBy), (systemTag, lockedBy)) \
    X(IFdtEvents, OnUnlockDataSet, m_core, (BSTR systemTag, BSTR unlockedBy, VARIANT_BOOL* result), (systemTag, unlockedBy, result)) \
    X(IPersistStreamInit, GetClassID, m_core, (CLSID* classId), (classId)) \
    X(IPersistStreamInit, IsDirty, m_core, (), ()) \
    X(IPersistStreamInit, Load, m_core, (IStream* stream), (stream)) \
    X(IPersistStreamInit, Save, m_core, (IStream* stream, BOOL clearDirty), (stream, clearDirty)) \
    X(IPersistStreamInit, GetSizeMax, m_core, (ULARGE_INTEGER* size), (size)) \
    X(IPersistStreamInit, InitNew, m_core, (), ()) \
    X(IDtmChannel, GetChannels, m_core, (IDispatch** channels), (channels)) \
    X(IDtmDocumentation, GetDocumentation, m_core, (BSTR functionCall, BSTR* documentation), (functionCall, documentation)) \
    X(IParameterAccess, GetLayoutDescription, m_core.Views(), (BSTR progId, LONG storeId, BSTR* layout), (progId, storeId, layout)) \
    X(IParameterAccess, GetMenuViewData, m_core.Views(), (BSTR progId, LONG storeId, LONG menuId, BSTR* viewData), (progId, storeId, menuId, viewData)) \
    X(IParameterAccess, GetViewData, m_core.Views(), (LONG storeId, BSTR valueRequest, BSTR* viewData), (storeId, valueRequest, viewData)) \
    X(IParameterAccess, GetParameterDescription, m_core.Views(), (LONG storeId, LONG parameterId, LONG* parameterType, BSTR* controlData), (storeId, parameterId, parameterType, controlData)) \
    X(IParameterAccess, SetEngineeringValue, m_core.Views(), (LONG storeId, LONG parameterId, BSTR value, BSTR* result), (storeId, parameterId, value, result)) \
    X(IParameterAccess, ExecutePreEditAction, m_core, (LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front, VARIANT_BOOL* result), (mode, progId, parameterId, front, result)) \
    X(IParameterAccess, ExecutePostEditAction, m_core, (LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front, VARIANT_BOOL* result), (mode, progId, parameterId, front, result)) \
    X(IParameterAccess, CancelPreEditAction, m_core, (BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result), (progId, allControls, result)) \
    X(IParameterAccess, CancelPostEditAction, m_core, (BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result), (progId, allControls, result)) \
    X(IParameterAccess, ManageEditSession, m_core, (LONG mode, LONG action, BSTR data, VARIANT_BOOL* result), (mode, action, data, result)) \
    X(IParameterAccess, GetFunctionId, m_core.Views(), (BSTR functionCall, LONG* value), (functionCall, value)) \
    X(IParameterAccess, GetMenuLayoutDescription, m_core.Views(), (BSTR progId, LONG storeId, LONG menuId, BSTR* layout), (progId, storeId, menuId, layout)) \
    X(IUserInteraction, ShowMessage, m_core.Views(), (LONG messageType, BSTR title, BSTR text), (messageType, title, text)) \
    X(IUserInteraction, ShowDialog, m_core.Views(), (LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton, LONG* result), (messageType, title, text, buttons, defaultButton, result)) \
    X(IMethodInteraction, ExecuteMethod, m_core, (BSTR caller, BSTR methodName, VARIANT_BOOL* result), (caller, methodName, result)) \
    X(IMethodInteraction, CancelMethod, m_core, (BSTR caller, VARIANT_BOOL* result), (caller, result)) \
    X(IMethodInteraction, SetMethodResponse, m_core, (BSTR response, VARIANT_BOOL* result), (response, result)) \
    X(IDtmInformation2, GetDeviceIdentificationInformation, m_core, (BSTR deviceType, BSTR protocolId, BSTR* information), (deviceType, protocolId, information)) \
    X(IWendrakeAccess, GetObserveParameters, m_core.Views(), (BSTR* parameters), (parameters))
// clang-format on

// QueryInterface answers in the order of this list, IUnknown with its first entry and IDispatch
// with IDtm. Each interface is one entry here and its methods' rows in DTM_CORE_CALLS.
class CDTMCore
    : public CComObjectBase<CDTMCore, IDTMCore, IDtm, IDtm2, IDtmActiveXInformation, IDTMBaseServices,
                            IDtmInformation, IDtmParameter, IFdtEvents, IPersistStreamInit, IDtmChannel,
                            IDtmDocumentation, IFdtCommunicationEvents, IParameterAccess, IUserInteraction,
                            IMethodInteraction, IDtmInformation2, IWendrakeAccess> {
public:
    static constexpr bool kAggregatable = true;

    CDTMCore() = default;

    // The core keeps a reference to the object's own IDtm from here on: the object outlives the
    // frame's last release until IDtm::PrepareToRelease has run its course.
    HRESULT FinalConstruct();
    void FinalRelease();
    void* QueryInterfaceExtra(REFIID riid);

    // IDispatch: there is no type information, so no late binding.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, tagVARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

#define DTM_CORE_FORWARD(interface, method, receiver, parameters, arguments)                                 \
    HRESULT method parameters override {                                                                     \
        return receiver._##method arguments;                                                                 \
    }
    DTM_CORE_CALLS(DTM_CORE_FORWARD)
#undef DTM_CORE_FORWARD

    // IFdtCommunicationEvents: communication answers reach the DTM through its communication
    // provider's own sink, never through this object.
    HRESULT OnAbort(BSTR) override {
        return S_OK;
    }
    HRESULT OnConnectResponse(BSTR, BSTR) override {
        return S_OK;
    }
    HRESULT OnDisconnectResponse(BSTR, BSTR) override {
        return S_OK;
    }
    HRESULT OnTransactionResponse(BSTR, BSTR) override {
        return S_OK;
    }

private:
    template <class I> static I* Counted(I* argument) {
        if (argument)
            argument->AddRef();
        return argument;
    }

    CDTMCoreImpl m_core;
};

// Each row's method is its interface's own.
#define DTM_CORE_CHECK(interface, method, receiver, parameters, arguments)                                   \
    static_assert(&interface::method != nullptr, #method " is not a method of " #interface);
DTM_CORE_CALLS(DTM_CORE_CHECK)
#undef DTM_CORE_CHECK
