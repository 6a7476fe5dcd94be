// IInitializerFactory: the road by which the device model receives the generated device layer.
#pragma once

#include "DeviceModel/InitializerBases.h"

#include <memory>

class IDeviceModel;

// Implemented by the layer above the core that holds the device's declarations; whoever assembles
// the DTM hands one to the device model. Each operation creates one short-lived initializer from
// the arguments of its base. A null result means the layer has nothing to declare there.
// Called on the thread that starts the model (or that builds a method's working copy).
class IInitializerFactory {
public:
    virtual ~IInitializerFactory() = default;
    virtual std::unique_ptr<IInitializer> CreateParameterInitializer(CVirtualMemory* store,
                                                                     ICommonServices* commonServices,
                                                                     IOperations* context) = 0;
    virtual std::unique_ptr<IInitializer> CreateCommandInitializer(CCommandAssembler* commandAssembler,
                                                                   CCommandSelector* commandSelector) = 0;
    virtual std::unique_ptr<IInitializer>
    CreateMethodInitializer(CHARTMethodEnvironment* methodEnvironment) = 0;
    virtual std::unique_ptr<IInitializer>
    CreateCommunicationServiceInitializer(CUploadService* uploadService,
                                          CDownloadService* downloadService) = 0;
    virtual std::unique_ptr<IInitializer> CreateMenuInitializer(IMenuBuilder* menuBuilder) = 0;
    virtual std::unique_ptr<IInitializer> CreateDeviceModelServicesInitializer(IDeviceModel* deviceModel) = 0;
};
