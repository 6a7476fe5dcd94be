// CDTMCoreImpl: the DTM of the transmitter family. The COM object embeds one and forwards every
// interface call to it; the entry-point frame is CDTMBase's.
#pragma once

#include "DTMSpecific/GeneratedLayer.h"
#include "DeviceModel/BrandingManager.h"
#include "DeviceModel/Descriptions/DescriptionServices.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "common/StringObject.h"
#include "dtmbase/CommandRequest.h"
#include "dtmbase/DTMBase.h"
#include "dtmbase/HART/HartAccessSynchron.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/StateTracker.h"
#include "dtmbase/WorkerQueue.h"
#include "dtmbase/communication/CommunicationProvider.h"

#include <atomic>
#include <string>

// The hooks and entry points run on the frame's apartment thread; the executors of the command
// requests on the command worker thread.
class CDTMCoreImpl : public CDTMBase, public IStateObserver {
public:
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
    // The command queue's handler, on the command worker thread.
    void ExecuteCommand(CommandRequest* request);
    // ---- end of command requests ----

    // ---- Communication set-up and shutdown (DTMCoreCommunication.cpp) ----
    // ---- end of communication set-up ----

    // ---- Device identity check and connection (DTMCoreIdentity.cpp) ----
    void CloseConnection();
    void LinkSlaveAddressWithDeviceModel();
    // ---- end of device identity ----

    // ---- Device methods for the user controls (DTMCoreMethods.cpp) ----
    void ExecuteMethod(const std::wstring& methodName, const std::wstring& caller);
    // ---- end of device methods ----

    // ---- Views and values for the user controls (DTMCoreViews.cpp) ----
    // ---- end of views and values ----

    // ---- Edit sessions and edit actions (DTMCoreEditSessions.cpp) ----
    void ExecuteEditAction(CommandRequest* request);
    // ---- end of edit sessions ----

    // ---- Print and documentation requests (DTMCorePrint.cpp) ----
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
    // ---- protected: communication set-up ----
    // ---- protected: device identity ----
    // ---- protected: device methods ----
    // ---- protected: views and values ----
    // ---- protected: edit sessions ----
    // ---- protected: print and documentation ----

    // The model's factories outlive it.
    CDescriptionServices m_descriptionServices;
    CGeneratedLayer m_generatedLayer;

    CStringObject m_tag;
    CCommunicationProvider m_communicationProvider;
    Threading::CWorkerQueue<CDTMCoreImpl, CommandRequest> m_commandQueue{true, true};
    std::atomic<unsigned> m_queueLimit{20};
    IDeviceModel* m_pDeviceModel = nullptr;
    std::atomic<LONG> m_identityState{0};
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
    HANDLE m_documentationEvent = nullptr;
    std::wstring m_documentationRequest;
    std::wstring m_documentationResult;

    // ---- members: settings and device type ----
    bool m_partsRegistered = false;
    bool m_modelPrepared = false;
    // ---- members: language and named items ----
    bool m_ownFunctionsRegistered = false;
    // ---- members: command requests ----
    // ---- members: communication set-up ----
    // ---- members: device identity ----
    // ---- members: device methods ----
    // ---- members: views and values ----
    // ---- members: edit sessions ----
    // ---- members: print and documentation ----
};
