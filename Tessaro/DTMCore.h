// CDTMCore: the DTM's COM class, as the frame application creates it. It gives the DTM its COM
// identity and its interfaces; every method hands its arguments unchanged to the embedded core
// and answers what the core answers.
#pragma once

#include "dtmbase/DTMCoreImpl.h"
#include "platform/com/ComObject.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/fdt/FdtDtmObject.h"

inline constexpr CLSID CLSID_DTMCore = DTM_GUID("{8aa83eda-82ab-441f-abbe-b5676ad5b43d}");
inline constexpr GUID LIBID_TessaroLib = DTM_GUID("{0808005e-9acb-4955-b8ef-c3653b6c44e7}");
inline constexpr GUID APPID_Tessaro = DTM_GUID("{f936eaf9-2137-4c37-91bf-4778c8acb741}");

// QueryInterface answers in the order of this list, IUnknown with its first entry and IDispatch
// with IDtm. Each interface is one entry here and one block of forwarders below; those still to
// come slot into their places: IDTMBaseServices after IDtmActiveXInformation, IParameterAccess,
// IUserInteraction and IMethodInteraction after IFdtCommunicationEvents, IWendrakeAccess after
// IDtmInformation2.
class CDTMCore
    : public CComObjectBase<CDTMCore, IDTMCore, IDtm, IDtm2, IDtmActiveXInformation, IDtmInformation,
                            IDtmParameter, IFdtEvents, IPersistStreamInit, IDtmChannel, IDtmDocumentation,
                            IFdtCommunicationEvents, IDtmInformation2> {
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
        return m_core._GetDocumentation(functionCall, documentation);
    }

    // IFdtCommunicationEvents: communication answers reach the DTM through its communication
    // provider's own sink, never through this object.
    HRESULT OnAbort(BSTR) override { return S_OK; }
    HRESULT OnConnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnDisconnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnTransactionResponse(BSTR, BSTR) override { return S_OK; }

    // IDtmInformation2
    HRESULT GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* information) override {
        return m_core._GetDeviceIdentificationInformation(deviceType, protocolId, information);
    }

private:
    template <class I> static I* Counted(I* argument) {
        if (argument)
            argument->AddRef();
        return argument;
    }

    CDTMCoreImpl m_core;
};
