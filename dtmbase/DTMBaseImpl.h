// CDTMBaseImpl: the DTM's base service object, through which every part of the DTM changes the DTM
// status, reaches the frame's interfaces from any thread, sends FDT events and asks the frame for
// services.
#pragma once

#include "DeviceModel/DTMBaseInterfaces.h"
#include "dtmbase/AuditTrailEvent.h"
#include "dtmbase/DTMStateMachine.h"
#include "dtmbase/KeptInterface.h"
#include "dtmbase/OnlineStateObserver.h"
#include "dtmbase/Profibus/LinkedDTMListImpl.h"
#include "dtmbase/PersistenceManager.h"
#include "dtmbase/UIManager.h"
#include "dtmbase/communication/ContainerServices.h"
#include "dtmbase/communication/FdtInterfaceAccess.h"
#include "dtmbase/documents/DTMBaseCallback.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "dtmbase/documents/DeviceType.h"
#include "dtmbase/documents/FdtVersionExtender.h"
#include "dtmbase/documents/FunctionManagerImpl.h"
#include "dtmbase/documents/UserInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/fdt/FdtFrameServices.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CMessageDecoupler;

// One per DTM object, owned by it. The life cycle and the setters run on the frame's apartment
// thread; the status, the events, the interface access and the container services on any thread
// of the DTM that has initialised COM. No lock of its own: the frame's interfaces are held only as
// interface-table cookies and fetched for the calling thread at each use.
class CDTMBaseImpl : public IDTMNotification,
                     public IContainerServices,
                     public IFdtInterfaceAccess,
                     public IDTMStatus {
public:
    CDTMBaseImpl();
    CDTMBaseImpl(const CDTMBaseImpl&) = delete;
    CDTMBaseImpl& operator=(const CDTMBaseImpl&) = delete;
    ~CDTMBaseImpl() override;

    // Throws CBaseException 534 "CChannelDictionary" when no channel dictionary can be created;
    // the instance count then stays raised.
    void Initialize(IDTMBaseCallback* callback, HMODULE module, CMessageDecoupler* decoupler);
    void Terminate();

    void SetSystemTag(const std::wstring& systemTag) { m_systemTag = systemTag; }
    // Null revokes the container; the schema path stays. 548 when it cannot be registered.
    void SetContainer(IFdtContainer* container);
    void SetCommunication(IFdtCommunication* communication);
    void SetFdtVersion(LONG version);
    void SetUserInfo(const std::wstring& userInformation);
    void SetDeviceType(CDeviceType& deviceType);
    void SetLanguageId(const std::wstring& languageId) { m_languageId = languageId; }
    void SetInformationDocument(const std::wstring& document) { m_informationDocument = document; }

    CPersistenceManager& GetPersistenceManager() { return m_persistenceManager; }
    CUIManager& GetUIManager() { return m_uiManager; }
    CFunctionManagerImpl& GetFunctionManager() { return m_functionManager; }
    CDTMParameterDocumentImpl& GetParameterDocument() { return m_parameterDocument; }
    CDTMStateMachine& GetStateMachine() { return m_stateMachine; }
    CUserInfo& GetUserInfo() { return m_userInfo; }
    CDeviceType& GetDeviceType() { return m_deviceType; }
    CLinkedDTMList& GetLinkedDTMList() { return m_linkedDTMList; }
    CAuditTrailEventBuilder& GetAuditTrailEventBuilder() { return m_auditTrailEventBuilder; }
    CFdtVersionExtenderBase* GetFdtVersionExtender() { return m_versionExtender.get(); }
    CComPtr<IChannelCollection> GetChannelDictionary() { return m_channelDictionary; }
    std::wstring GetSchemaPath() { return m_schemaPath; }

    void AddChannel(const std::wstring& id, IUnknown* channel);
    void RemoveAllChannels();
    // 582 " CDTMBaseImpl::FindChannelByName" for a name that holds nothing.
    CComPtr<IFdtChannel> FindChannelByName(const std::wstring& name);

    // The process-wide counts, for tests.
    static ULONG InitializedInstancesForTest() { return s_initializedInstances.load(); }
    static ULONG TopologyReferencesForTest() { return s_topologyReferences.load(); }

    // IDTMNotification
    void SignalParameterChanged() override;
    bool SignalSaveRequest() override;
    void SignalFunctionChanged() override;
    void SignalFunctionFinished(const std::wstring& invokeId, bool success) override;
    void SingalApplicationClosed(const std::wstring& invokeId) override;
    void SignalPreparedToRelease() override;
    void SignalScanResponse(const std::wstring& invokeId, const std::wstring& response) override;
    void SignalError(const std::wstring& text) override;
    void SignalOnlineStateChanged(bool online) override;
    void SignalPreparedToReleaseCommunication() override;
    void SignalProgress(const std::wstring& title, SHORT percent, bool show) override;
    void SignalUploadFinished(const std::wstring& invokeId, bool success) override;
    void SignalDownloadFinished(const std::wstring& invokeId, bool success) override;
    void SignalPrint(LONG functionId, bool checkPrintable) override;
    bool SignalAuditTrailTransaction(bool start) override;
    void SignalAuditTrailEvent(const std::wstring& eventXml) override;
    void SignalExplorerMethod1(const std::wstring& first, const std::wstring& second) override;
    void SignalExplorerMethod4(const std::wstring& first, const std::wstring& second) override;
    void SignalExplorerMethod3(const std::wstring& first, const std::wstring& second) override;

    // IContainerServices
    bool OpenActiveXRequest(const std::wstring& functionCall) override;
    bool CloseActiveXRequest(const std::wstring& invokeId, bool decoupled) override;
    bool LockDataSet() override;
    bool UnlockDataSet() override;
    CComPtr<IUnknown> GetDTMForSystemTag(const std::wstring& systemTag) override;
    bool ReleaseDTMForSystemTag(const std::wstring& systemTag) override;
    bool IsProtocolRequired(const std::wstring& childSystemTag, const std::wstring& busCategory) override;
    void GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                       std::vector<std::wstring>& systemTags) override;
    std::wstring UserDialog(const std::wstring& userMessage) override;
    void GetChildren(const std::wstring& channelName, std::vector<std::wstring>& systemTags) override;
    void DeleteChild(const std::wstring& channelName, const std::wstring& childSystemTag) override;
    std::wstring CreateChild(const std::wstring& channelName, const std::wstring& child) override;

    // IFdtInterfaceAccess (GetFdtContainer also serves IContainerServices)
    CComPtr<IFdtCommunication> GetFdtCommunication() override;
    CComPtr<IFdtContainer> GetFdtContainer() override;
    CComPtr<IDtmEvents> GetDtmEvents() override;
    CComPtr<IDtmEvents2> GetDtmEvents2() override;
    CComPtr<IDtmScanEvents> GetScanEvents() override;
    CComPtr<IDtmAuditTrailEvents> GetDtmAuditTrailEvents() override;

    // IDTMStatus
    void SetState(LONG state, bool force, const std::wstring& text) override;
    void SetDataSetState(LONG state) override;
    void SetIsCommunicating(bool communicating) override;
    LONG GetState() override { return m_stateMachine.GetState(); }
    LONG GetDataSetState() override { return m_dataSetState; }
    void VerifyOutgoingCondition(LONG condition) override;
    void VerifyCondition(LONG operation) override;
    bool IsBusy() override { return m_busy; }
    void SetBusy(bool busy) override { m_busy = busy; }
    std::wstring GetTag() override;
    std::wstring GetSystemTag() override { return m_systemTag; }
    std::wstring GetVersionInfo() override;
    bool IsPrivateDialogEnabled() override { return m_privateDialog; }
    void CanOpenPrivateDialog(bool enabled) override;
    LONG GetFdtVersion() override;
    std::wstring GetSystemGuiLabel() override { return m_guiLabel; }
    void SetSystemGuiLabel(const std::wstring& label) override { m_guiLabel = label; }
    void SetModifiedInDevice(bool modified) override;
    bool IsModifiedInDevice() override { return m_modifiedInDevice; }
    std::wstring GetLanguageId() override { return m_languageId; }

private:
    // The container's interface, null without a container or when it has none (E_NOINTERFACE);
    // another failure of QueryInterface is thrown as a COM error.
    template <class T> CComPtr<T> QueryContainer();
    // Logs a failing HRESULT of a frame call at level 1.
    void LogFailure(HRESULT hr, const std::wstring& function, int line, const std::wstring& message);
    // The caught failure at level 1 with the DTM's tag.
    void LogCaught(int line);
    // When changed, marks the data set modified where asked and queues the DTMInfo notification of
    // the attribute for every open control; a failure leaves with the setter's location. Answers
    // changed.
    bool NotifyDTMInfo(const wchar_t* function, bool changed, bool marksDirty, const std::wstring& attribute,
                       const std::wstring& value);
    void SelfRegistration(HMODULE module);
    CComPtr<IFdtTopology> TopologyForCondition(const wchar_t* function, int line);
    std::wstring ChannelPath(const std::wstring& channelName);
    bool ChangeDataSetLock(bool lock);

    // Set on the frame thread, read by the DTM's worker threads as well.
    CKeptInterface<IFdtContainer> m_container;
    CKeptCommunication m_communication;
    CPersistenceManager m_persistenceManager;
    CDeviceType m_deviceType;
    CDTMParameterDocumentImpl m_parameterDocument;
    CFunctionManagerImpl m_functionManager;
    CDTMStateMachine m_stateMachine;
    std::wstring m_systemTag;
    std::wstring m_informationDocument;
    std::atomic<bool> m_privateDialog{false};
    CUIManager m_uiManager;
    CUserInfo m_userInfo;
    CComPtr<IChannelCollection> m_channelDictionary;
    std::atomic<bool> m_busy{false};
    IDTMBaseCallback* m_pCallback = nullptr;
    CLinkedDTMListImpl m_linkedDTMList;
    std::wstring m_schemaPath;
    std::atomic<LONG> m_dataSetState{0};
    std::atomic<bool> m_communicating{false};
    std::unique_ptr<CFdtVersionExtenderBase> m_versionExtender;
    std::wstring m_guiLabel;
    std::atomic<bool> m_modifiedInDevice{false};
    COnlineStateObserver m_onlineStateObserver;
    std::wstring m_languageId;
    CMessageDecoupler* m_pDecoupler = nullptr;
    CAuditTrailEventBuilder m_auditTrailEventBuilder;

    static std::atomic<ULONG> s_initializedInstances;
    static std::atomic<ULONG> s_topologyReferences;
};
