// IDTMBase: the DTM base object as the device model sees it.
#pragma once

#include <string>

class CDTMBase;
class CDeviceType;
class CFunctionManager;
class CPersistenceManager;
class IAuditFunctionEventBuilder;
class IAuditTrailEventBuilder;
class IChannelAdministration;
class IContainerServices;
class IDTMNotification;
class IDTMStatus;
class IDeviceTypeVersion;
class IDocumentationBuilderFactory;
class IFunctionCatalog;
class IDataSetPersistence;
class IUIManager;
class IUserDialog;
class IUserInfo;

// The current session of the DTM object as the documentation service needs it.
class IDTMSession {
public:
    virtual ~IDTMSession() = default;
    // The user of the session; may be null.
    virtual IUserInfo* GetUserInfo() = 0;
    // True while the DTM may talk to its device (going offline, online, going online, communication set).
    virtual bool HasCommunication() = 0;
};

// Implemented by the DTM base library. Every getter is a plain read that never fails; a getter may
// answer null when the DTM has no such object (no frame yet, no channels). Nothing handed out is
// owned by the caller. Read on the frame's apartment thread while the device model starts up.
class IDTMBase {
public:
    virtual ~IDTMBase() = default;
    // The concrete DTM object, passed on untouched to whoever creates objects on it (channels).
    virtual CDTMBase* GetDTMObject() = 0;
    virtual IUIManager* GetUIManager() = 0;
    virtual CFunctionManager* GetFunctionManager() = 0;
    virtual CDeviceType* GetDeviceType() = 0;
    virtual CPersistenceManager* GetPersistenceManager() = 0;
    virtual IContainerServices* GetContainerServices() = 0;
    virtual IDTMStatus* GetStatus() = 0;
    virtual IDTMNotification* GetNotification() = 0;
    // The folder of the DTM's own library, ending in a separator.
    virtual std::wstring GetDTMFolder() = 0;
    // The user messages, bound to the container services.
    virtual IUserDialog* GetUserDialog() = 0;
    virtual IDataSetPersistence* GetDataSetPersistence() = 0;
    virtual IAuditFunctionEventBuilder* GetAuditFunctionEventBuilder() = 0;
    virtual IAuditTrailEventBuilder* GetAuditTrailEventBuilder() = 0;
    virtual IChannelAdministration* GetChannelAdministration() = 0;
    virtual IDTMSession* GetSession() = 0;
    // What the documentation service reads and builds its documents with.
    virtual IDeviceTypeVersion* GetDeviceTypeVersion() = 0;
    virtual IFunctionCatalog* GetFunctionCatalog() = 0;
    virtual IDocumentationBuilderFactory* GetDocumentationBuilders() = 0;
};
