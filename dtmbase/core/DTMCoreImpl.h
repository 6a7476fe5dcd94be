// CDTMCoreImpl: the DTM of the transmitter family. The COM object embeds one and forwards every
// interface call to it or to one of its parts; the entry-point frame is CDTMBase's. The core owns
// the device model with its factories, the settings, the branding, the tag and the slave address,
// and the parts that do the rest; each part's header says what it owns and which thread calls it.
#pragma once

#include "DTMSpecific/GeneratedLayer.h"
#include "DeviceModel/BrandingManager.h"
#include "DeviceModel/Descriptions/DescriptionServices.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "common/StringObject.h"
#include "dtmbase/DTMBase.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/StateTracker.h"
#include "dtmbase/core/CommandWorker.h"
#include "dtmbase/core/CommunicationLifecycle.h"
#include "dtmbase/core/CoreInterfaces.h"
#include "dtmbase/core/DeviceMethods.h"
#include "dtmbase/core/DocumentationRequests.h"
#include "dtmbase/core/EditSessions.h"
#include "dtmbase/core/IdentityCheck.h"
#include "dtmbase/core/LanguageAndItems.h"
#include "dtmbase/core/UserControlViews.h"

#include <memory>
#include <string>

// The hooks and entry points run on the frame's apartment thread; the executors of the command
// requests on the command worker thread.
class CDTMCoreImpl : public CDTMBase,
                     public IStateObserver,
                     private ICoreContext,
                     private ICommandExecutor,
                     private IEditActionHost,
                     private IRunningMethod {
public:
    static constexpr LONG kIdentityUnknown = IDeviceIdentity::kUnknown;
    static constexpr LONG kIdentityConfirmed = IDeviceIdentity::kConfirmed;
    static constexpr LONG kIdentityFailed = IDeviceIdentity::kFailed;

    CDTMCoreImpl();
    CDTMCoreImpl(const CDTMCoreImpl&) = delete;
    CDTMCoreImpl& operator=(const CDTMCoreImpl&) = delete;
    ~CDTMCoreImpl() override;

    bool Initialize(HMODULE module, IDtm* self) override;

    // ---- Settings, device type, tag, parameter document ----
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
    void Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) override;
    void Callback_GetClassID(CLSID* classId) override;
    // Kind 14 only: the text goes to the model's communication service as a command request.
    bool ExecuteDeviceCommand(LONG kind, const std::wstring& text) override;
    // Writes the slave address into the offline data set; a failure is logged, never passed on.
    void LinkSlaveAddressWithDeviceModel();

    // ---- Language and named items (CLanguageAndItems) ----
    void RegisterOwnFunctions() { m_items.RegisterOwnFunctions(); }
    void Callback_SetLanguage(const std::wstring& languageId) override { m_items.SetLanguage(languageId); }
    void Callback_GetItem(const std::wstring& name, VARIANT* value) override { m_items.GetItem(name, value); }
    bool Callback_SetItem(const std::wstring& name, const VARIANT& value) override {
        return m_items.SetItem(name, value);
    }

    // ---- Command requests (CCommandWorker) ----
    // The command queue's handler, on the command worker thread. Nothing leaves it: a failing
    // executor is logged and the worker goes on with the next request.
    void ExecuteCommand(CommandRequest* request) override;

    // ---- Communication set-up and shutdown (CCommunicationLifecycle) ----
    bool Callback_SetCommunication() override;
    bool Callback_PrepareToReleaseCommunication(bool* signalDeferred) override {
        return m_communication.PrepareToReleaseCommunication(signalDeferred);
    }
    bool Callback_PrepareToRelease() override { return m_communication.PrepareToRelease(); }
    void CloseConnection() { m_communication.CloseConnection(); }

    // ---- Device identity (CIdentityCheck), on the command worker thread ----
    bool CheckDeviceIdentity(bool showConfirmation) {
        return m_identity.CheckDeviceIdentity(showConfirmation);
    }
    void EnsureOnlineDataSet() { m_identity.EnsureOnlineDataSet(); }

    // ---- Edit sessions and edit actions (CEditSessions) ----
    HRESULT _ExecutePreEditAction(LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                  VARIANT_BOOL* result) {
        return m_editSessions._ExecutePreEditAction(mode, control, parameterId, front, result);
    }
    HRESULT _ExecutePostEditAction(LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                   VARIANT_BOOL* result) {
        return m_editSessions._ExecutePostEditAction(mode, control, parameterId, front, result);
    }
    HRESULT _CancelPreEditAction(BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result) {
        return m_editSessions._CancelPreEditAction(control, allControls, result);
    }
    HRESULT _CancelPostEditAction(BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result) {
        return m_editSessions._CancelPostEditAction(control, allControls, result);
    }
    HRESULT _ManageEditSession(LONG mode, LONG action, BSTR data, VARIANT_BOOL* result) {
        return m_editSessions._ManageEditSession(mode, action, data, result);
    }
    static bool IsOnlineMode(LONG mode) { return CEditSessions::IsOnlineMode(mode); }
    void ExecuteEditAction(CommandRequest* request) { m_editSessions.ExecuteEditAction(request); }
    bool ExecuteManageEditSessionFromOnlineView(LONG action, const std::wstring& text) {
        return m_editSessions.ExecuteManageEditSessionFromOnlineView(action, text);
    }
    // The pre-edit step of the worker; a test core may stand in for it.
    void RunPreEditActions(LONG mode, const std::wstring& listOfControls) override {
        m_editSessions.RunPreEditActions(mode, listOfControls);
    }
    void RunPostEditActions(LONG mode, ULONG parameterId) {
        m_editSessions.RunPostEditActions(mode, parameterId);
    }
    void ApplyOfflineEditSession(LONG mode) { m_editSessions.ApplyOfflineEditSession(mode); }
    void DiscardEditSession(LONG mode) { m_editSessions.DiscardEditSession(mode); }
    void ResetCommunicationOptimizer() { ::ResetCommunicationOptimizer(m_pDeviceModel.get()); }

    // ---- Device methods for the user controls (CDeviceMethods) ----
    HRESULT _ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result) {
        return m_methods._ExecuteMethod(caller, methodName, result);
    }
    HRESULT _CancelMethod(BSTR caller, VARIANT_BOOL* result) {
        return m_methods._CancelMethod(caller, result);
    }
    HRESULT _SetMethodResponse(BSTR response, VARIANT_BOOL* result) {
        return m_methods._SetMethodResponse(response, result);
    }
    void ExecuteMethod(const std::wstring& methodName, const std::wstring& caller) {
        m_methods.ExecuteMethod(methodName, caller);
    }

    // ---- Print and documentation requests (CDocumentationRequests) ----
    HRESULT _GetDocumentation(BSTR functionCall, BSTR* documentation) {
        return m_documentation._GetDocumentation(functionCall, documentation);
    }
    void HandlePrintRequest(CommandRequest* request) { m_documentation.HandlePrintRequest(request); }

    // IStateObserver
    void OnStateChanged(LONG oldState, LONG newState, const std::wstring& text) override;

    // The views and values behind the user controls' private interfaces.
    CUserControlViews& Views() { return m_views; }

protected:
    // Never fails: what was read before a failure stays.
    void ReadSettings();
    void PrepareDeviceModel(CDeviceType& deviceType);

    CCommandWorker& Worker() { return m_worker; }
    CCommunicationLifecycle& Communication() { return m_communication; }
    CIdentityCheck& Identity() { return m_identity; }

    // IRunningMethod, for the communication part, which is made before the methods part.
    bool RefuseWhileCannotCancel() override { return m_methods.RefuseWhileCannotCancel(); }
    void CancelRunning() override { m_methods.CancelRunning(); }

    // ICoreContext
    CDTMBase& Dtm() override { return *this; }
    IDTMStatus* Status() override { return BaseStatus(); }
    IDeviceModel* DeviceModel() override { return m_pDeviceModel.get(); }

    // The model's factories outlive it.
    CDescriptionServices m_descriptionServices;
    CGeneratedLayer m_generatedLayer;
    CoreSettings m_settings;
    CBrandingManager m_branding;
    CStringObject m_tag;
    CSlaveAddressInfo m_slaveAddress;
    bool m_partsRegistered = false;
    bool m_modelPrepared = false;

    // The parts, each made after those it is given; they reach each other through the interfaces
    // of CoreInterfaces.h.
    CCommandWorker m_worker{*this, *this};
    CCommunicationLifecycle m_communication{*this, m_worker, *this};
    CIdentityCheck m_identity{*this, m_communication};
    CDeviceMethods m_methods{*this, m_worker, m_identity};
    CUserControlViews m_views{*this};
    CEditSessions m_editSessions{*this, m_worker, m_identity, *this};
    CDocumentationRequests m_documentation{*this, m_worker, m_identity};
    CLanguageAndItems m_items{*this, m_settings, m_branding, m_identity, m_worker};

    // Uses the HART access of the communication part, so it goes first (see the destructor).
    std::unique_ptr<IDeviceModel> m_pDeviceModel;
};
