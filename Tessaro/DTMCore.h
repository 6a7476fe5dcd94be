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

// QueryInterface answers in the order of this list, IUnknown with its first entry and IDispatch
// with IDtm. Each interface is one entry here and one block of forwarders below.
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

    // IDtm. The interface arguments are handed over as references of the core's own, which it
    // releases before it returns.
    HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result) override {
        return m_core._Environment(systemTag, Counted(container), result);
    }
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) override {
        return m_core._InitNew(deviceType, result);
    }
    HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) override {
        return m_core._Config(userInformation, result);
    }
    HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override {
        return m_core._SetCommunication(Counted(communication), result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override { return m_core._PrepareToRelease(result); }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override {
        return m_core._PrepareToReleaseCommunication(result);
    }
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override {
        return m_core._ReleaseCommunication(result);
    }
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override { return m_core._PrepareToDelete(result); }
    HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) override {
        return m_core._SetLanguage(languageId, result);
    }
    HRESULT GetFunctions(BSTR operationPhase, BSTR* functions) override {
        return m_core._GetFunctions(operationPhase, functions);
    }
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override {
        return m_core._InvokeFunctionRequest(invokeId, functionCall, result);
    }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override {
        return m_core._PrivateDialogEnabled(enabled, result);
    }

    // IDtm2
    HRESULT Environment2(BSTR systemTag, IFdtContainer* container, BSTR fdtVersion,
                         VARIANT_BOOL* result) override {
        return m_core._Environment2(systemTag, Counted(container), fdtVersion, result);
    }
    HRESULT SetSystemGuiLabel(BSTR label, VARIANT_BOOL* result) override {
        return m_core._SetSystemGuiLabel(label, result);
    }

    // IDtmActiveXInformation
    HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classId) override {
        return m_core._GetActiveXGuid(functionCall, classId);
    }
    HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) override {
        return m_core._GetActiveXProgId(functionCall, progId);
    }

    // IDTMBaseServices
    HRESULT CloseRequest(BSTR invokeId) override { return m_core._CloseRequest(invokeId); }
    HRESULT GetText(BSTR key, BSTR* text) override { return m_core._GetText(key, text); }
    HRESULT LockDataSet(VARIANT_BOOL* locked) override { return m_core._LockDataSet(locked); }
    HRESULT UnlockDataSet(VARIANT_BOOL* unlocked) override { return m_core._UnlockDataSet(unlocked); }
    HRESULT GetVersionInfo(BSTR* versionInfo) override { return m_core._GetVersionInfo(versionInfo); }
    HRESULT GetDTMInfo(BSTR* dtmInfo) override { return m_core._GetDTMInfo(dtmInfo); }
    HRESULT GetItem(BSTR name, VARIANT* value) override { return m_core._GetItem(name, value); }
    HRESULT SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted) override {
        return m_core._SetItem(name, value, accepted);
    }
    HRESULT RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                   VARIANT_BOOL* result) override {
        return m_core._RegisterActiveXControl(key, invokeId, Counted(control), lock, result);
    }
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) override {
        return m_core._UnregisterActiveXControl(invokeId, unlock, result);
    }

    // IDtmInformation
    HRESULT GetInformation(BSTR* information) override { return m_core._GetInformation(information); }

    // IDtmParameter
    HRESULT GetParameters(BSTR parameterPath, BSTR* document) override {
        return m_core._GetParameters(parameterPath, document);
    }
    HRESULT SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* result) override {
        return m_core._SetParameters(parameterPath, document, result);
    }

    // IFdtEvents
    HRESULT OnChildParameterChanged(BSTR systemTag) override {
        return m_core._OnChildParameterChanged(systemTag);
    }
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameterPath) override {
        return m_core._OnParameterChanged(systemTag, parameterPath);
    }
    HRESULT OnLockDataSet(BSTR systemTag, BSTR lockedBy) override {
        return m_core._OnLockDataSet(systemTag, lockedBy);
    }
    HRESULT OnUnlockDataSet(BSTR systemTag, BSTR unlockedBy, VARIANT_BOOL* result) override {
        return m_core._OnUnlockDataSet(systemTag, unlockedBy, result);
    }

    // IPersistStreamInit
    HRESULT GetClassID(CLSID* classId) override { return m_core._GetClassID(classId); }
    HRESULT IsDirty() override { return m_core._IsDirty(); }
    HRESULT Load(IStream* stream) override { return m_core._Load(stream); }
    HRESULT Save(IStream* stream, BOOL clearDirty) override { return m_core._Save(stream, clearDirty); }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override { return m_core._GetSizeMax(size); }
    HRESULT InitNew() override { return m_core._InitNew(); }

    // IDtmChannel
    HRESULT GetChannels(IDispatch** channels) override { return m_core._GetChannels(channels); }

    // IDtmDocumentation
    HRESULT GetDocumentation(BSTR functionCall, BSTR* documentation) override {
        return m_core.Documentation()._GetDocumentation(functionCall, documentation);
    }

    // IFdtCommunicationEvents: communication answers reach the DTM through its communication
    // provider's own sink, never through this object.
    HRESULT OnAbort(BSTR) override { return S_OK; }
    HRESULT OnConnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnDisconnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnTransactionResponse(BSTR, BSTR) override { return S_OK; }

    // IParameterAccess
    HRESULT GetLayoutDescription(BSTR progId, LONG storeId, BSTR* layout) override {
        return m_core.Views()._GetLayoutDescription(progId, storeId, layout);
    }
    HRESULT GetMenuViewData(BSTR progId, LONG storeId, LONG menuId, BSTR* viewData) override {
        return m_core.Views()._GetMenuViewData(progId, storeId, menuId, viewData);
    }
    HRESULT GetViewData(LONG storeId, BSTR valueRequest, BSTR* viewData) override {
        return m_core.Views()._GetViewData(storeId, valueRequest, viewData);
    }
    HRESULT GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType,
                                    BSTR* controlData) override {
        return m_core.Views()._GetParameterDescription(storeId, parameterId, parameterType, controlData);
    }
    HRESULT SetEngineeringValue(LONG storeId, LONG parameterId, BSTR value, BSTR* result) override {
        return m_core.Views()._SetEngineeringValue(storeId, parameterId, value, result);
    }
    HRESULT ExecutePreEditAction(LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front,
                                 VARIANT_BOOL* result) override {
        return m_core.EditSessions()._ExecutePreEditAction(mode, progId, parameterId, front, result);
    }
    HRESULT ExecutePostEditAction(LONG mode, BSTR progId, LONG parameterId, VARIANT_BOOL front,
                                  VARIANT_BOOL* result) override {
        return m_core.EditSessions()._ExecutePostEditAction(mode, progId, parameterId, front, result);
    }
    HRESULT CancelPreEditAction(BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result) override {
        return m_core.EditSessions()._CancelPreEditAction(progId, allControls, result);
    }
    HRESULT CancelPostEditAction(BSTR progId, VARIANT_BOOL allControls, VARIANT_BOOL* result) override {
        return m_core.EditSessions()._CancelPostEditAction(progId, allControls, result);
    }
    HRESULT ManageEditSession(LONG mode, LONG action, BSTR data, VARIANT_BOOL* result) override {
        return m_core.EditSessions()._ManageEditSession(mode, action, data, result);
    }
    HRESULT GetFunctionId(BSTR functionCall, LONG* value) override {
        return m_core.Views()._GetFunctionId(functionCall, value);
    }
    HRESULT GetMenuLayoutDescription(BSTR progId, LONG storeId, LONG menuId, BSTR* layout) override {
        return m_core.Views()._GetMenuLayoutDescription(progId, storeId, menuId, layout);
    }

    // IUserInteraction
    HRESULT ShowMessage(LONG messageType, BSTR title, BSTR text) override {
        return m_core.Views()._ShowMessage(messageType, title, text);
    }
    HRESULT ShowDialog(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                       LONG* result) override {
        return m_core.Views()._ShowDialog(messageType, title, text, buttons, defaultButton, result);
    }

    // IMethodInteraction
    HRESULT ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result) override {
        return m_core.Methods()._ExecuteMethod(caller, methodName, result);
    }
    HRESULT CancelMethod(BSTR caller, VARIANT_BOOL* result) override {
        return m_core.Methods()._CancelMethod(caller, result);
    }
    HRESULT SetMethodResponse(BSTR response, VARIANT_BOOL* result) override {
        return m_core.Methods()._SetMethodResponse(response, result);
    }

    // IDtmInformation2
    HRESULT GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* information) override {
        return m_core._GetDeviceIdentificationInformation(deviceType, protocolId, information);
    }

    // IWendrakeAccess
    HRESULT GetObserveParameters(BSTR* parameters) override {
        return m_core.Views()._GetObserveParameters(parameters);
    }

private:
    template <class I> static I* Counted(I* argument) {
        if (argument)
            argument->AddRef();
        return argument;
    }

    CDTMCoreImpl m_core;
};
