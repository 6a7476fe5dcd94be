#include "DTMSpecific/GeneratedLayer.h"

#include "DTMSpecific/CommunicationInitializers.h"
#include "DTMSpecific/CommunicationServiceInitializer.h"
#include "DTMSpecific/DeviceModelServicesInitializer.h"
#include "DTMSpecific/MenuInitializer.h"
#include "DTMSpecific/MethodInitializer.h"
#include "DTMSpecific/ParameterInitializer.h"

std::unique_ptr<IInitializer> CGeneratedLayer::CreateParameterInitializer(CVirtualMemory* store,
                                                                          ICommonServices* commonServices,
                                                                          IOperations* context) {
    return std::make_unique<CParameterInitializer>(store, commonServices, context);
}

std::unique_ptr<IInitializer> CGeneratedLayer::CreateCommandInitializer(CCommandAssembler* commandAssembler,
                                                                        CCommandSelector* commandSelector) {
    return std::make_unique<CCommandInitializer>(commandAssembler, commandSelector);
}

std::unique_ptr<IInitializer>
CGeneratedLayer::CreateMethodInitializer(CHARTMethodEnvironment* methodEnvironment) {
    return std::make_unique<CMethodInitializer>(methodEnvironment);
}

std::unique_ptr<IInitializer>
CGeneratedLayer::CreateCommunicationServiceInitializer(CUploadService* uploadService,
                                                       CDownloadService* downloadService) {
    return std::make_unique<CCommunicationServiceInitializer>(uploadService, downloadService);
}

std::unique_ptr<IInitializer> CGeneratedLayer::CreateMenuInitializer(IMenuBuilder* menuBuilder) {
    return std::make_unique<CMenuInitializer>(menuBuilder);
}

std::unique_ptr<IInitializer>
CGeneratedLayer::CreateDeviceModelServicesInitializer(IDeviceModel* deviceModel) {
    return std::make_unique<CDeviceModelServicesInitializer>(deviceModel);
}
