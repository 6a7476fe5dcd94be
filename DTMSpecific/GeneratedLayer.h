// CGeneratedLayer: the transmitter's generated initializers, as the device model receives them.
#pragma once

#include "DeviceModel/InitializerFactoryInterfaces.h"

// Stateless; one object may serve any number of device models and working copies.
class CGeneratedLayer : public IInitializerFactory {
public:
    std::unique_ptr<IInitializer> CreateParameterInitializer(CVirtualMemory* store,
                                                             ICommonServices* commonServices,
                                                             IOperations* context) override;
    std::unique_ptr<IInitializer> CreateCommandInitializer(CCommandAssembler* commandAssembler,
                                                           CCommandSelector* commandSelector) override;
    std::unique_ptr<IInitializer> CreateMethodInitializer(CHARTMethodEnvironment* methodEnvironment) override;
    std::unique_ptr<IInitializer>
    CreateCommunicationServiceInitializer(CUploadService* uploadService,
                                          CDownloadService* downloadService) override;
    std::unique_ptr<IInitializer> CreateMenuInitializer(IMenuBuilder* menuBuilder) override;
    std::unique_ptr<IInitializer> CreateDeviceModelServicesInitializer(IDeviceModel* deviceModel) override;
};
