// CDTMCoreImpl: the DTM of the transmitter family. The COM object embeds one and forwards every
// interface call to it; the entry-point frame is CDTMBase's.
#pragma once

#include "DTMSpecific/GeneratedLayer.h"
#include "DeviceModel/BrandingManager.h"
#include "DeviceModel/Descriptions/DescriptionServices.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "common/StringObject.h"
#include "dtmbase/CommandRequest.h"
#include "dtmbase/DTMBase.h"
#include "dtmbase/HART/HartAccessSynchron.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/StateTracker.h"
#include "dtmbase/WorkerQueue.h"
#include "dtmbase/communication/CommunicationProvider.h"
#include "platform/win32/Handle.h"

#include <atomic>
#include <memory>
#include <string>

// The hooks and entry points run on the frame's apartment thread; the executors of the command
// requests on the command worker thread.
class CDTMCoreImpl : public CDTMBase, public IStateObserver, public IDeviceIdentityGate {
public:
    // The identity state: the check has not run (or its result was dropped), confirmed the device,
    // or found another device.
    static constexpr LONG kIdentityUnknown = 0;
    static constexpr LONG kIdentityConfirmed = 1;
    static constexpr LONG kIdentityFailed = 2;

    CDTMCoreImpl();
    CDTMCoreImpl(const CDTMCoreImpl&) = delete;
    CDTMCoreImpl& operator=(const CDTMCoreImpl&) = delete;
    ~CDTMCoreImpl() override;

    bool Initialize(HMODULE module, IDtm* self) override;

    // ---- Settings, device type, tag, parameter document (DTMCoreImpl.cpp) ----
    bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) override;
    void Callback_FillInformationDocument(CDTMInformationDocumentImpl& document) override;
    // Never fails; a configuration the logger refuses leaves it as it was.
    void Callback_ConfigureLogger() override;
    // Parts, observers and own functions are registered, and the model prepared, once per core.
    void Callback_SetDeviceType(CDeviceType& deviceType) override;
    std::wstring Callback_GetTag() override;
    // A document whose slave address does not read changes nothing.
    bool Callback_ApplyParameterDocument(CDTMParameterDocumentImpl& document) override;
    std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                             const std::wstring& protocolId) override;
    // Kind 14 only: the text goes to the model's communication service as a command request.
    bool ExecuteDeviceCommand(LONG kind, const std::wstring& text);
    // ---- end of settings and device type ----

    // ---- Language, named items, own functions (DTMCoreItems.cpp) ----
    // Only languages the branding lists (and 1033); one the language file lacks leaves 1033 loaded
    // and still fails.
    void Callback_SetLanguage(const std::wstring& languageId) override;
    // An unknown name leaves the value empty.
    void Callback_GetItem(const std::wstring& name, VARIANT* value) override;
    // 524 for a name other than the two settings.
    bool Callback_SetItem(const std::wstring& name, const VARIANT& value) override;
    void RegisterOwnFunctions();
    // ---- end of language and named items ----

    // ---- Command requests and their dispatch (DTMCoreCommands.cpp) ----
    // The command queue's handler, on the command worker thread. Nothing leaves it: a failing
    // executor is logged and the worker goes on with the next request.
    virtual void ExecuteCommand(CommandRequest* request);
    // ---- end of command requests ----

    // ---- Communication set-up and shutdown (DTMCoreCommunication.cpp) ----
    // False when the worker did not start or did not take the binding request.
    bool Callback_SetCommunication() override;
    // True with the signal deferred to the shutdown thread; false while a running method refuses
    // cancelling, or when no shutdown thread starts.
    bool Callback_PrepareToReleaseCommunication(bool* signalDeferred) override;
    // False while a running method refuses cancelling; otherwise stops the worker, pumping.
    bool Callback_PrepareToRelease() override;
    void Callback_GetClassID(CLSID* classId) override;
    void Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) override;
    // Forgets every pending read of the communication optimizer; any thread.
    void ResetCommunicationOptimizer();
    // ---- end of communication set-up ----

    // ---- Device identity check and connection (DTMCoreIdentity.cpp) ----
    // Command worker thread. True when the expected device answered; a wrong device is told to the
    // user and disconnected. A failure to read the identity passes on, with the state unchanged.
    bool CheckDeviceIdentity(bool showConfirmation);
    // Command worker thread: the identity check unless the device is confirmed on the current
    // connection or was found foreign, then the online data set read when it is not consistent.
    // Afterwards the identity state 1 lets online work go on.
    void EnsureOnlineDataSet();
    // IDeviceIdentityGate, which every exchange of the device model passes: a device found foreign
    // stays refused until the next SetCommunication; a confirmation holds for its connection only,
    // so after an abort or a reconnect the device is checked again.
    bool ConfirmDevice() override;
    bool IsDeviceConfirmed() override;
    // Disconnects when connected, else sends an Abort; never fails.
    void CloseConnection();
    // Writes the slave address into the offline data set; a failure is logged, never passed on.
    void LinkSlaveAddressWithDeviceModel();
    // ---- end of device identity ----

    // ---- Device methods for the user controls (DTMCoreMethods.cpp) ----
    // IMethodInteraction, on the caller's thread. ExecuteMethod queues the method at the back and
    // answers VARIANT_FALSE when the queue did not take it; cancel and response reach a running
    // method at once.
    HRESULT _ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result);
    HRESULT _CancelMethod(BSTR caller, VARIANT_BOOL* result);
    HRESULT _SetMethodResponse(BSTR response, VARIANT_BOOL* result);
    // The executor of kind 5: the method runs to its end on the command worker thread.
    void ExecuteMethod(const std::wstring& methodName, const std::wstring& caller);
    // ---- end of device methods ----

    // ---- Views and values for the user controls (DTMCoreViews.cpp) ----
    // IParameterAccess: every failure is logged and answers E_FAIL, the out values untouched.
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
    // ---- end of views and values ----

    // ---- Edit sessions and edit actions (DTMCoreEditSessions.cpp) ----
    // IParameterAccess, on the frame thread: each decides what it can at once and queues the rest;
    // none waits for the worker. Mode 1 is the offline data set, 0 and 2 the online one.
    HRESULT _ExecutePreEditAction(LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                  VARIANT_BOOL* result);
    HRESULT _ExecutePostEditAction(LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                   VARIANT_BOOL* result);
    HRESULT _CancelPreEditAction(BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result);
    HRESULT _CancelPostEditAction(BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result);
    HRESULT _ManageEditSession(LONG mode, LONG action, BSTR data, VARIANT_BOOL* result);
    static bool IsOnlineMode(LONG mode);
    // The executor of kind 3, on the worker; swallows every failure.
    void ExecuteEditAction(CommandRequest* request);
    // The online part of an action, on the worker; false when the device is not confirmed.
    bool ExecuteManageEditSessionFromOnlineView(LONG action, const std::wstring& text);
    virtual void RunPreEditActions(LONG mode, const std::wstring& listOfControls);
    void RunPostEditActions(LONG mode, ULONG parameterId);
    void ApplyOfflineEditSession(LONG mode);
    void DiscardEditSession(LONG mode);
    // ---- end of edit sessions ----

    // ---- Print and documentation requests (DTMCorePrint.cpp) ----
    // IDtmDocumentation, on the frame thread: always S_OK, an empty text after any failure. Waits
    // for the worker while dispatching the thread's messages.
    HRESULT _GetDocumentation(BSTR functionCall, BSTR* documentation);
    // The executor of kind 4, on the worker; always sets the documentation event.
    void HandlePrintRequest(CommandRequest* request);
    // ---- end of print and documentation ----

    // IStateObserver
    void OnStateChanged(LONG oldState, LONG newState, const std::wstring& text) override;

protected:
    // ---- protected: settings and device type ----
    // Never fails: what was read before a failure stays.
    void ReadSettings();
    void PrepareDeviceModel(CDeviceType& deviceType);
    // ---- protected: language and named items ----
    // ---- protected: command requests ----
    // Starts the worker unless it runs; throws std::runtime_error when no thread starts.
    void StartCommandWorker();
    // Queues at the front or the back; a refused request is deleted. While the communication is
    // being released, device work of kinds 3 to 5 is refused too. True when queued.
    bool QueueCommand(std::unique_ptr<CommandRequest> request, bool front);
    // ---- protected: communication set-up ----
    DWORD ShutdownThreadProc();
    // ---- protected: device identity ----
    void NotifyOnlineControl(LONG notificationId, const std::wstring& data);
    // The stop message of a foreign device; its failure passes on.
    void ShowForeignDeviceMessage();
    // ---- protected: device methods ----
    // The method layer, null without device model or before its start-up.
    COperations* GetOperations();
    // While a running method refuses cancelling: tells the frame so and answers true.
    bool RefuseWhileMethodCannotCancel();
    // Cancels the running method, if any.
    void CancelRunningMethod();
    // ---- protected: views and values ----
    // The model's UI service; 528 once the base services are gone or before the model has one.
    IUIService& RequireUIService();
    // ---- protected: edit sessions ----
    // While the communication is being released (or the base services are gone) no device work
    // is queued.
    bool RefusesDeviceWork();
    // Queues a read unless its command is already pending; true also when nothing was needed.
    bool QueueRead(std::unique_ptr<CommandRequest> request, ULONG parameterId, bool front);
    HRESULT QueueControlEditAction(LONG action, LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                   VARIANT_BOOL* result);
    HRESULT CancelEditActions(LONG action, BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result);
    bool ViewHasPreEditActions(LONG mode, const std::wstring& listOfControls);
    bool ParameterHasPostEditActions(LONG mode, LONG parameterId);
    bool AnnounceAndQueueEditActions(std::unique_ptr<CommandRequest> request);
    bool ExpectedDeviceConnected();
    void RequestPrinting(const std::wstring& functionId);
    void RegisterUserDocumentation(const std::wstring& userDocumentation);
    // ---- protected: print and documentation ----
    void RefuseDocumentationWhileBusy();
    std::wstring WaitForDocumentation();
    void EndDocumentationWait();

    // The model's factories outlive it.
    CDescriptionServices m_descriptionServices;
    CGeneratedLayer m_generatedLayer;

    CStringObject m_tag;
    CCommunicationProvider m_communicationProvider;
    Threading::CWorkerQueue<CDTMCoreImpl, CommandRequest> m_commandQueue{true};
    std::atomic<unsigned> m_queueLimit{20};
    std::unique_ptr<IDeviceModel> m_pDeviceModel;
    std::atomic<LONG> m_identityState{kIdentityUnknown};
    std::wstring m_dtmFolder;
    std::wstring m_logFileName;
    std::wstring m_logLevel;
    std::wstring m_truncate;
    CBrandingManager m_branding;
    std::wstring m_deviceTypeName;
    unsigned m_cyclicInterval = 10000;
    std::atomic<bool> m_shuttingDown{false};
    CSlaveAddressInfo m_slaveAddress;
    CHartAccessSynchron m_hartAccess;
    win32::CHandle m_documentationEvent;
    std::wstring m_documentationRequest;
    std::wstring m_documentationResult;

    // ---- members: settings and device type ----
    bool m_partsRegistered = false;
    bool m_modelPrepared = false;
    // ---- members: language and named items ----
    bool m_ownFunctionsRegistered = false;
    // ---- members: command requests ----
    // ---- members: communication set-up ----
    // The shutdown thread's handle; the core waits for its end (pumping) before it goes.
    struct CShutdownThread {
        CShutdownThread() = default;
        CShutdownThread(const CShutdownThread&) = delete;
        CShutdownThread& operator=(const CShutdownThread&) = delete;
        ~CShutdownThread();
        void Join();
        win32::CHandle handle;
    } m_shutdownThread;
    // ---- members: device identity ----
    // The connection (CHartAccessSynchron::GetConnectionCount) the identity check confirmed.
    std::atomic<unsigned> m_confirmedConnection{0};
    // ---- members: device methods ----
    // ---- members: views and values ----
    // ---- members: edit sessions ----
    // ---- members: print and documentation ----
    // Frame thread only: a request waits for the worker.
    bool m_documentationWaiting = false;
};
