// CDTMBase: the DTM object's entry points and the defaults of the concrete core's hooks. Owns the
// base service object, the message decoupler's window and the object's reference to itself.
#pragma once

#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/MessageDecoupler.h"
#include "dtmbase/ChannelAdministration.h"
#include "dtmbase/DTMBaseImpl.h"
#include "dtmbase/EntryPoint.h"
#include "dtmbase/UserDialog.h"
#include "dtmbase/documents/DTMBaseCallback.h"
#include "dtmbase/documents/Documentation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtDtmObject.h"

#include <memory>
#include <string>

// The calls CDTMBase hands unchanged to its base service object, one table per interface it
// re-implements: X(return type, method, parameters, arguments). The hooks' own (the tag, the
// version information) are written out in the class.
// clang-format off
#define DTM_BASE_NOTIFICATION_CALLS(X) \
    X(void, SignalParameterChanged, (), ()) \
    X(bool, SignalSaveRequest, (), ()) \
    X(void, SignalFunctionChanged, (), ()) \
    X(void, SignalFunctionFinished, (const std::wstring& invokeId, bool success), (invokeId, success)) \
    X(void, SingalApplicationClosed, (const std::wstring& invokeId), (invokeId)) \
    X(void, SignalPreparedToRelease, (), ()) \
    X(void, SignalScanResponse, (const std::wstring& invokeId, const std::wstring& response), (invokeId, response)) \
    X(void, SignalError, (const std::wstring& text), (text)) \
    X(void, SignalOnlineStateChanged, (bool online), (online)) \
    X(void, SignalPreparedToReleaseCommunication, (), ()) \
    X(void, SignalProgress, (const std::wstring& title, SHORT percent, bool show), (title, percent, show)) \
    X(void, SignalUploadFinished, (const std::wstring& invokeId, bool success), (invokeId, success)) \
    X(void, SignalDownloadFinished, (const std::wstring& invokeId, bool success), (invokeId, success)) \
    X(void, SignalPrint, (LONG functionId, bool checkPrintable), (functionId, checkPrintable)) \
    X(bool, SignalAuditTrailTransaction, (bool start), (start)) \
    X(void, SignalAuditTrailEvent, (const std::wstring& eventXml), (eventXml)) \
    X(void, SignalExplorerMethod1, (const std::wstring& first, const std::wstring& second), (first, second)) \
    X(void, SignalExplorerMethod4, (const std::wstring& first, const std::wstring& second), (first, second)) \
    X(void, SignalExplorerMethod3, (const std::wstring& first, const std::wstring& second), (first, second))

#define DTM_BASE_CONTAINER_CALLS(X) \
    X(bool, OpenActiveXRequest, (const std::wstring& functionCall), (functionCall)) \
    X(bool, CloseActiveXRequest, (const std::wstring& invokeId, bool decoupled), (invokeId, decoupled)) \
    X(bool, LockDataSet, (), ()) \
    X(bool, UnlockDataSet, (), ()) \
    X(CComPtr<IUnknown>, GetDTMForSystemTag, (const std::wstring& systemTag), (systemTag)) \
    X(bool, ReleaseDTMForSystemTag, (const std::wstring& systemTag), (systemTag)) \
    X(bool, IsProtocolRequired, (const std::wstring& childSystemTag, const std::wstring& busCategory), (childSystemTag, busCategory)) \
    X(void, GetLinkedDTMs, (const std::wstring& systemTag, const std::wstring& channelPath, std::vector<std::wstring>& systemTags), (systemTag, channelPath, systemTags)) \
    X(std::wstring, UserDialog, (const std::wstring& userMessage), (userMessage)) \
    X(CComPtr<IFdtContainer>, GetFdtContainer, (), ()) \
    X(void, GetChildren, (const std::wstring& channelName, std::vector<std::wstring>& systemTags), (channelName, systemTags)) \
    X(void, DeleteChild, (const std::wstring& channelName, const std::wstring& childSystemTag), (channelName, childSystemTag)) \
    X(std::wstring, CreateChild, (const std::wstring& channelName, const std::wstring& child), (channelName, child))

#define DTM_BASE_INTERFACE_ACCESS_CALLS(X) \
    X(CComPtr<IFdtCommunication>, GetFdtCommunication, (), ()) \
    X(CComPtr<IDtmEvents>, GetDtmEvents, (), ()) \
    X(CComPtr<IDtmEvents2>, GetDtmEvents2, (), ()) \
    X(CComPtr<IDtmScanEvents>, GetScanEvents, (), ()) \
    X(CComPtr<IDtmAuditTrailEvents>, GetDtmAuditTrailEvents, (), ())

#define DTM_BASE_STATUS_CALLS(X) \
    X(void, SetState, (LONG state, bool force, const std::wstring& text), (state, force, text)) \
    X(void, SetDataSetState, (LONG state), (state)) \
    X(void, SetIsCommunicating, (bool communicating), (communicating)) \
    X(LONG, GetState, (), ()) \
    X(LONG, GetDataSetState, (), ()) \
    X(void, VerifyOutgoingCondition, (LONG condition), (condition)) \
    X(void, VerifyCondition, (LONG operation), (operation)) \
    X(bool, IsBusy, (), ()) \
    X(void, SetBusy, (bool busy), (busy)) \
    X(std::wstring, GetSystemTag, (), ()) \
    X(bool, IsPrivateDialogEnabled, (), ()) \
    X(void, CanOpenPrivateDialog, (bool enabled), (enabled)) \
    X(LONG, GetFdtVersion, (), ()) \
    X(std::wstring, GetSystemGuiLabel, (), ()) \
    X(void, SetSystemGuiLabel, (const std::wstring& label), (label)) \
    X(void, SetModifiedInDevice, (bool modified), (modified)) \
    X(bool, IsModifiedInDevice, (), ()) \
    X(std::wstring, GetLanguageId, (), ())
// clang-format on

// Everything runs on the frame's apartment thread, the thread that called Initialize; only the
// tag hook is also asked from the DTM's other threads. The forwarded interfaces need the base
// service object: the entry points test for it, internal callers use them only while it exists.
class CDTMBase : public IDTMNotification,
                 public IContainerServices,
                 public IDTMStatus,
                 public IDTMBaseCallback,
                 public IFdtInterfaceAccess,
                 public IDecoupledMessages,
                 public IParameterDocumentContext,
                 public IDTMSession {
public:
    CDTMBase();
    CDTMBase(const CDTMBase&) = delete;
    CDTMBase& operator=(const CDTMBase&) = delete;
    ~CDTMBase() override;

    // True once the base service object is ready; a failure later in the language steps is logged.
    virtual bool Initialize(HMODULE module, IDtm* self);
    virtual void Terminate();
    virtual void SetFdtVersion(LONG version);
    virtual void LoadSchemas();

    // The hook's text when it has one, else the document the hook fills; cached in the base object.
    std::wstring GetInformationDocument();

    // Valid between Initialize and Terminate.
    CUIManager& GetUIManager() { return m_pBase->GetUIManager(); }
    CFunctionManagerImpl& GetFunctionManager() { return m_pBase->GetFunctionManager(); }
    CPersistenceManager& GetPersistenceManager() { return m_pBase->GetPersistenceManager(); }
    CDTMStateMachine& GetStateMachine() { return m_pBase->GetStateMachine(); }
    CDeviceType& GetDeviceType() { return m_pBase->GetDeviceType(); }
    bool HasBaseServices() const { return m_pBase != nullptr; }
    CDTMBaseImpl& Base() { return *m_pBase; }
    IChannelAdministration& GetChannelAdministration() { return m_channels; }

    // IDtm
    HRESULT _Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result);
    HRESULT _InitNew(BSTR deviceType, VARIANT_BOOL* result);
    HRESULT _Config(BSTR userInformation, VARIANT_BOOL* result);
    HRESULT _SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result);
    HRESULT _PrepareToRelease(VARIANT_BOOL* result);
    HRESULT _PrepareToReleaseCommunication(VARIANT_BOOL* result);
    HRESULT _ReleaseCommunication(VARIANT_BOOL* result);
    HRESULT _PrepareToDelete(VARIANT_BOOL* result);
    HRESULT _SetLanguage(LONG languageId, VARIANT_BOOL* result);
    HRESULT _GetFunctions(BSTR operationPhase, BSTR* functions);
    HRESULT _InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result);
    HRESULT _PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result);

    // IDtmParameter; the parameter path is not interpreted.
    HRESULT _GetParameters(BSTR parameterPath, BSTR* document);
    HRESULT _SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* result);
    // IDtmChannel
    HRESULT _GetChannels(IDispatch** channels);
    // IDtmActiveXInformation
    HRESULT _GetActiveXGuid(BSTR functionCall, BSTR* classId);
    HRESULT _GetActiveXProgId(BSTR functionCall, BSTR* progId);

    // IPersistStreamInit
    HRESULT _GetClassID(CLSID* classId);
    HRESULT _IsDirty();
    HRESULT _Load(IStream* stream);
    HRESULT _Save(IStream* stream, BOOL clearDirty);
    HRESULT _GetSizeMax(ULARGE_INTEGER* size);
    HRESULT _InitNew();

    // IFdtEvents
    HRESULT _OnChildParameterChanged(BSTR systemTag);
    HRESULT _OnParameterChanged(BSTR systemTag, BSTR parameterPath);
    HRESULT _OnLockDataSet(BSTR systemTag, BSTR lockedBy);
    HRESULT _OnUnlockDataSet(BSTR systemTag, BSTR unlockedBy, VARIANT_BOOL* result);

    // IDtm2, IDtmInformation, IDtmInformation2 (DTMBaseInformation.cpp)
    HRESULT _Environment2(BSTR systemTag, IFdtContainer* container, BSTR fdtVersion, VARIANT_BOOL* result);
    HRESULT _SetSystemGuiLabel(BSTR label, VARIANT_BOOL* result);
    HRESULT _GetInformation(BSTR* information);
    HRESULT _GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* information);
    // What both environment calls store: system tag, container, the frame's schemas, the state.
    void ApplyEnvironment(const std::wstring& systemTag, IFdtContainer* container);
    // end of IDtm2, IDtmInformation, IDtmInformation2

    // IDTMBaseServices (DTMBaseServices.cpp): no state check, no state change.
    HRESULT _CloseRequest(BSTR invokeId);
    HRESULT _GetText(BSTR key, BSTR* text);
    HRESULT _LockDataSet(VARIANT_BOOL* locked);
    HRESULT _UnlockDataSet(VARIANT_BOOL* unlocked);
    HRESULT _GetVersionInfo(BSTR* versionInfo);
    HRESULT _GetDTMInfo(BSTR* dtmInfo);
    HRESULT _GetItem(BSTR name, VARIANT* value);
    HRESULT _SetItem(BSTR name, VARIANT value, VARIANT_BOOL* accepted);
    // Releases the control's reference that the caller added for the call.
    HRESULT _RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                    VARIANT_BOOL* result);
    HRESULT _UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result);
    // end of IDTMBaseServices

    // IDTMNotification, IContainerServices (GetFdtContainer also serves IFdtInterfaceAccess),
    // IFdtInterfaceAccess and IDTMStatus: the base object's, but for the tag and the version
    // information, which are the hooks' own.
#define DTM_FORWARD_TO_BASE(type, method, parameters, arguments)                                             \
    type method parameters override {                                                                        \
        return m_pBase->method arguments;                                                                    \
    }
    DTM_BASE_NOTIFICATION_CALLS(DTM_FORWARD_TO_BASE)
    DTM_BASE_CONTAINER_CALLS(DTM_FORWARD_TO_BASE)
    DTM_BASE_INTERFACE_ACCESS_CALLS(DTM_FORWARD_TO_BASE)
    DTM_BASE_STATUS_CALLS(DTM_FORWARD_TO_BASE)
#undef DTM_FORWARD_TO_BASE
    std::wstring GetTag() override {
        return Callback_GetTag();
    }
    std::wstring GetVersionInfo() override {
        return Callback_GetVersionInfo();
    }

    // IDTMBaseCallback: the defaults a concrete core starts from.
    void Callback_SetLanguage(const std::wstring&) override {}
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override {
        return false;
    }
    std::wstring Callback_GetVersionInfo() override {
        return {};
    }
    void Callback_FillInformationDocument(CDTMInformationDocumentImpl&) override {}
    std::wstring Callback_GetInformationDocument() override {
        return {};
    }
    void Callback_GetClassID(CLSID* classId) override;
    void Callback_ConfigureLogger() override {}
    void Callback_SetDeviceType(CDeviceType&) override {}
    std::wstring Callback_GetTag() override {
        return L"_tag_not_available";
    }
    bool Callback_SetCommunication() override {
        return true;
    }
    bool Callback_PrepareToReleaseCommunication(bool*) override {
        return true;
    }
    bool Callback_ReleaseCommunication() override {
        return true;
    }
    bool Callback_PrepareToRelease() override {
        return true;
    }
    bool Callback_PrepareToDelete() override {
        return true;
    }
    bool Callback_ExecuteFunction(LONG, const std::wstring&, std::wstring&, bool* handled) override;
    void Callback_FillParameterDocument(CDTMParameterDocumentImpl&) override {}
    bool Callback_ApplyParameterDocument(CDTMParameterDocumentImpl&) override {
        return false;
    }
    void Callback_Reserved18(LONG, LONG, LONG) override {}
    void Callback_OnChange(LONG) override {}
    void Callback_GetFunctions(CComPtr<IXMLDOMDocument>, LONG) override {}
    void Callback_GetItem(const std::wstring&, VARIANT*) override {}
    bool Callback_SetItem(const std::wstring&, const VARIANT&) override {
        return true;
    }
    void Callback_OnChildParameterChanged(const std::wstring&) override {}
    bool Callback_Reserved24(LONG) override {
        return true;
    }
    bool Callback_Reserved25(LONG) override {
        return true;
    }
    std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType&, const std::wstring&) override {
        return {};
    }

    // IParameterDocumentContext (the tag and the filling are the hooks above)
    IDTMBase* GetDTMBase() override {
        return &m_access;
    }
    bool IsDataSetDirty() override {
        return GetPersistenceManager().IsDirty() == 1;
    }

    // IDTMSession
    IUserInfo* GetUserInfo() override {
        return m_pBase ? &m_pBase->GetUserInfo() : nullptr;
    }
    bool HasCommunication() override;

    // IDecoupledMessages
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDecouplerDestroyed() override {
        AsynchronousReleaseDTM();
    }
    // After PrepareToRelease: tells the frame, ends the base services, lets go of the object.
    void AsynchronousReleaseDTM();

private:
    // The text entry points: the answer text, empty after a failure.
    template <class Work> HRESULT TextAnswer(CEntryPoint& entry, LONG operation, BSTR* answer, Work&& work);

protected:
    // The base object's status, null once it is gone.
    IDTMStatus* BaseStatus() {
        return m_pBase.get();
    }

private:
    // The DTM object as the device model reads it at its start-up.
    class CAccess : public IDTMBase {
    public:
        explicit CAccess(CDTMBase& owner) : m_owner(owner), m_userDialog(&owner) {}
        CDTMBase* GetDTMObject() override { return &m_owner; }
        IUIManager* GetUIManager() override { return &m_owner.GetUIManager(); }
        CFunctionManager* GetFunctionManager() override { return &m_owner.GetFunctionManager(); }
        CDeviceType* GetDeviceType() override { return &m_owner.GetDeviceType(); }
        CPersistenceManager* GetPersistenceManager() override { return &m_owner.GetPersistenceManager(); }
        IContainerServices* GetContainerServices() override { return &m_owner; }
        IDTMStatus* GetStatus() override { return &m_owner; }
        IDTMNotification* GetNotification() override { return &m_owner; }
        std::wstring GetDTMFolder() override { return m_owner.m_folder; }
        IUserDialog* GetUserDialog() override { return &m_userDialog; }
        IDataSetPersistence* GetDataSetPersistence() override { return &m_owner.GetPersistenceManager(); }
        IAuditFunctionEventBuilder* GetAuditFunctionEventBuilder() override {
            return &m_owner.Base().GetAuditTrailEventBuilder();
        }
        IAuditTrailEventBuilder* GetAuditTrailEventBuilder() override {
            return &m_owner.Base().GetAuditTrailEventBuilder();
        }
        IChannelAdministration* GetChannelAdministration() override { return &m_owner.m_channels; }
        IDTMSession* GetSession() override { return &m_owner; }
        IDeviceTypeVersion* GetDeviceTypeVersion() override { return &m_owner.GetDeviceType(); }
        IFunctionCatalog* GetFunctionCatalog() override { return &m_owner.GetFunctionManager(); }
        IDocumentationBuilderFactory* GetDocumentationBuilders() override { return &m_documentationBuilders; }

    private:
        CDTMBase& m_owner;
        CUserDialog m_userDialog;
        CDocumentationBuilderFactory m_documentationBuilders;
    };

    CAccess m_access{*this};
    CChannelAdministration m_channels{*this};
    std::wstring m_folder;
    std::unique_ptr<CDTMBaseImpl> m_pBase;
    CComPtr<IDtm> m_self;
    CMessageDecoupler* m_pDecoupler = nullptr;
};
