// CDeviceModelBase: the root of the device model. It owns the two data sets, the store registry,
// the common services and every service of the model, and builds them in a fixed order at start-up.
#pragma once

#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/ServiceEnvironments.h"
#include "DeviceModel/TransferNeighbourInterfaces.h"
#include "platform/base/Types.h"

#include <memory>
#include <string>

class CBaseException;
class CBaseLibraryInterfaces;
class CCommonServices;
class CDeviceType;
class CHARTMethodEnvironment;
class CVirtualMemory;
class IDTMBase;
class IDescriptionServicesFactory;
class IInitializer;
class IInitializerFactory;

// Built, started and destroyed on the frame's apartment thread inside the DTM object's FDT calls;
// afterwards the accessors only read fields that no longer change, from any thread. No lock of its
// own: the values are guarded by the registry's lock.
class CDeviceModelBase : public IDeviceModel {
public:
    // Creates the common services. The factory (not owned, must outlive the model) builds the UI,
    // documentation and observe services; without one those services are not created. The
    // initializer factory (not owned, must outlive the model) brings the device's generated
    // declarations; without one only the standard parameters are declared.
    explicit CDeviceModelBase(IDescriptionServicesFactory* descriptionServices = nullptr,
                              IInitializerFactory* initializers = nullptr);
    // Deletes exactly what was created, also after a failed start-up.
    ~CDeviceModelBase() override;
    CDeviceModelBase(const CDeviceModelBase&) = delete;
    CDeviceModelBase& operator=(const CDeviceModelBase&) = delete;

    // IDeviceModel.
    CParameters* GetParameters() override { return &m_parameters; }
    CCommunicationService* GetCommunicationService() override { return m_communication.get(); }
    IUIService* GetUIService() override { return m_uiService.get(); }
    CUploadService* GetUploadService() override { return m_upload.get(); }
    IObserveService* GetObserveService() override { return m_observe.get(); }
    CDownloadService* GetDownloadService() override { return m_download.get(); }
    IDocumentationService* GetDocumentationService() override { return m_documentation.get(); }
    IAuditService* GetAuditService() override;
    IIdentificationService* GetIdentificationService() override { return m_identification.get(); }
    IPersistenceService* GetPersistenceService() override;
    IExportService* GetExportService() override { return m_export.get(); }
    COperations* GetOperations() override { return m_operations.get(); }
    IOnlineConsistencyService* GetOnlineConsistencyService() override { return m_consistency.get(); }
    ICommonServices* GetCommonServices() override;

    // The start-up sequence; runs once per model. Without base-library interfaces or without a DTM
    // base it throws CBaseException (512) and creates nothing. A failure of a step leaves what the
    // steps before it created, is signalled to the frame and passes on; a second call is refused.
    virtual void Initialize(IDTMBase* dtmBase, LONG uiKind, CDeviceType* deviceType,
                            const std::wstring& offlineProgId, const std::wstring& onlineProgId);

    // Installs the DTM base's interfaces; the model owns the bundle.
    void SetBaseLibraryInterfaces(std::unique_ptr<CBaseLibraryInterfaces> interfaces);
    CBaseLibraryInterfaces* GetBaseLibraryInterfaces() const { return m_baseLibrary.get(); }
    CHARTMethodEnvironment* GetMethodEnvironment() const { return m_methodEnvironment.get(); }
    IInitializerFactory* GetInitializerFactory() const { return m_pInitializers; }
    // Non-null only while the device-model services initializer runs.
    IInitializer* GetServicesInitializer() const { return m_servicesInitializer.get(); }
    const std::wstring& GetOfflineProgId() const { return m_offlineProgId; }
    const std::wstring& GetOnlineProgId() const { return m_onlineProgId; }

protected:
    virtual void Callback_CreateCommunicationService() {}
    virtual void Callback_CreateMethodLayer() {}
    virtual void Callback_CreateIdentificationService() {}
    virtual void Callback_CreateExportService(IDTMBase* /*dtmBase*/) {}
    virtual void Callback_UIServiceCreated() {}
    // Creates the generic upload service and the download service.
    virtual void Callback_CreateUpDownLoadServices(CUpDownLoadEnvironment environment,
                                                   const CTransferNeighbours& neighbours);
    virtual void Callback_RunInitializers(CDeviceType* /*deviceType*/) {}
    virtual void Callback_CreateObserveService(const CObserveEnvironment& environment);

    // Device-model levels: 0 error, 1 warning, 2 information.
    void Log(LONG level, const std::wstring& message, const std::wstring& details = std::wstring()) const;
    // The language text of the key to the frame's error messages, when there is a frame.
    static void SignalError(IDTMBase* dtmBase, const wchar_t* key);

    // Declared before the stores so that the stores never outlive their bytes.
    CBinaryBuffer m_offlineBuffer;
    CBinaryBuffer m_onlineBuffer;
    CParameters m_parameters;
    IDescriptionServicesFactory* m_pDescriptionServices;
    IInitializerFactory* m_pInitializers;
    std::unique_ptr<CCommonServices> m_commonServices;
    std::unique_ptr<CBaseLibraryInterfaces> m_baseLibrary;
    std::unique_ptr<CVirtualMemory> m_offlineStore;
    std::unique_ptr<CVirtualMemory> m_onlineStore;
    std::unique_ptr<CCommunicationService> m_communication;
    std::unique_ptr<IUIService> m_uiService;
    IUIManager* m_pUIManager = nullptr;
    std::unique_ptr<CUploadService> m_upload;
    std::unique_ptr<CDownloadService> m_download;
    std::unique_ptr<IObserveService> m_observe;
    std::unique_ptr<IOnlineConsistencyService> m_consistency;
    std::unique_ptr<IDocumentationService> m_documentation;
    std::unique_ptr<IAuditService> m_audit;
    std::unique_ptr<IIdentificationService> m_identification;
    std::unique_ptr<IPersistenceService> m_persistence;
    std::unique_ptr<IExportService> m_export;
    std::unique_ptr<COperations> m_operations;
    std::unique_ptr<CHARTMethodEnvironment> m_methodEnvironment;
    std::unique_ptr<IInitializer> m_servicesInitializer;
    std::wstring m_uiDescriptionFileName;
    std::wstring m_offlineProgId;
    std::wstring m_onlineProgId;

private:
    void CreateCore(CBaseLibraryInterfaces* interfaces);
    void CreateCommunicationService();
    void CreateIdentificationService();
    void CreateFDTServices(CBaseLibraryInterfaces* interfaces, IDTMBase* dtmBase);
    void CreateOperations(IDTMBase* dtmBase);
    void CreateExportService(IDTMBase* dtmBase);
    void CreateUIService(LONG uiKind, IDTMBase* dtmBase);
    void CreateOnlineConsistencyService(IDTMBase* dtmBase);
    void StartUp(IDTMBase* dtmBase, LONG uiKind);

    bool m_initializeCalled = false;
};
