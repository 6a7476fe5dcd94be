// The bases of the generated initializers: each holds the objects that its subclass fills.
#pragma once

#include "DeviceModel/Initializer.h"

class CCommandAssembler;
class CCommandSelector;
class CDownloadService;
class CHARTMethodEnvironment;
class CUploadService;
class CVirtualMemory;
class ICommonServices;
class IDeviceModel;
class IMenuBuilder;
class IOperations;

// Nothing here is owned. Initializers are short-lived: built for one Initialize on the frame's
// apartment thread (or on the method layer's thread for a method's working copy).

// Declares parameters into one store. Without common services no name is registered in the lookup.
class CParameterInitializerBase : public IInitializer {
public:
    CParameterInitializerBase(CVirtualMemory* store, ICommonServices* commonServices, IOperations* context)
        : m_pStore(store), m_pCommonServices(commonServices), m_pContext(context) {}

protected:
    CVirtualMemory* m_pStore;
    ICommonServices* m_pCommonServices;
    // The executor that the declared parameters receive for their actions.
    IOperations* m_pContext;
};

// Declares the HART commands and the parameter-to-command map.
class CCommandInitializerBase : public IInitializer {
public:
    CCommandInitializerBase(CCommandAssembler* commandAssembler, CCommandSelector* commandSelector)
        : m_pCommandAssembler(commandAssembler), m_pCommandSelector(commandSelector) {}

protected:
    CCommandAssembler* m_pCommandAssembler;
    CCommandSelector* m_pCommandSelector;
};

// Creates the device methods in the environment's method store.
class CMethodInitializerBase : public IInitializer {
public:
    explicit CMethodInitializerBase(CHARTMethodEnvironment* methodEnvironment)
        : m_pMethodEnvironment(methodEnvironment) {}

protected:
    CHARTMethodEnvironment* m_pMethodEnvironment;
};

// Fills the parameter lists of the upload and download services.
class CCommunicationServiceInitializerBase : public IInitializer {
public:
    CCommunicationServiceInitializerBase(CUploadService* uploadService, CDownloadService* downloadService)
        : m_pUploadService(uploadService), m_pDownloadService(downloadService) {}

protected:
    CUploadService* m_pUploadService;
    CDownloadService* m_pDownloadService;
};

// Declares the online and offline menu trees through the menu builder.
class CMenuInitializerBase : public IInitializer {
public:
    explicit CMenuInitializerBase(IMenuBuilder* menuBuilder) : m_pMenuBuilder(menuBuilder) {}
    void Initialize() override {}

protected:
    IMenuBuilder* m_pMenuBuilder;
};

// Sets the expected device identity and prepares the export service's channels, once the command
// table exists. Keeps the model, not owned.
class CDeviceModelServicesInitializerBase : public IInitializer {
public:
    explicit CDeviceModelServicesInitializerBase(IDeviceModel* deviceModel) : m_pDeviceModel(deviceModel) {}

protected:
    IDeviceModel* m_pDeviceModel;
};
