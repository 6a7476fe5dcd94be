// CDescriptionServices: the factory through which the device model creates the UI,
// documentation and observe services of this library.
#pragma once

#include "DeviceModel/DescriptionServicesFactoryInterfaces.h"

// Stateless; called on the frame's apartment thread during the model's start-up.
class CDescriptionServices : public IDescriptionServicesFactory {
public:
    std::unique_ptr<IUIService> CreateLayoutUIService(const CUIServiceContext& context,
                                                      const std::wstring& layoutFilePath) override;
    std::unique_ptr<IUIService> CreateMenuBuilder(const CUIServiceContext& context) override;
    std::unique_ptr<IDocumentationService>
    CreateDocumentationService(ICommonServices* commonServices, CParameters* parameters,
                               IDeviceTypeVersion* deviceType, IFunctionCatalog* functions,
                               IDocumentationBuilderFactory* builders, CCommunicationService* communication,
                               IDTMBase* dtmBase) override;
    std::unique_ptr<IObserveService> CreateObserveService(const CObserveEnvironment& environment) override;
};
