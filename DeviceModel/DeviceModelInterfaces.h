// IDeviceModel: the only door through which the rest of the DTM reaches the device model.
#pragma once

class CCommunicationService;
class CDownloadService;
class COperations;
class CParameters;
class CUploadService;
class IAuditService;
class ICommonServices;
class IDocumentationService;
class IExportService;
class IIdentificationService;
class IObserveService;
class IOnlineConsistencyService;
class IPersistenceService;
class IUIService;

// Each accessor is a plain read of an object the model owns: null while it has not been created,
// never a transfer of ownership. Called from the frame's apartment thread and the command worker
// thread once start-up is over.
class IDeviceModel {
public:
    virtual ~IDeviceModel() = default;
    // Never null.
    virtual CParameters* GetParameters() = 0;
    virtual CCommunicationService* GetCommunicationService() = 0;
    virtual IUIService* GetUIService() = 0;
    virtual CUploadService* GetUploadService() = 0;
    virtual IObserveService* GetObserveService() = 0;
    virtual CDownloadService* GetDownloadService() = 0;
    virtual IDocumentationService* GetDocumentationService() = 0;
    virtual IAuditService* GetAuditService() = 0;
    virtual IIdentificationService* GetIdentificationService() = 0;
    virtual IPersistenceService* GetPersistenceService() = 0;
    virtual IExportService* GetExportService() = 0;
    virtual COperations* GetOperations() = 0;
    virtual IOnlineConsistencyService* GetOnlineConsistencyService() = 0;
    // Never null.
    virtual ICommonServices* GetCommonServices() = 0;
};
