#include "DeviceModel/Descriptions/DescriptionServices.h"

#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/Descriptions/DocumentationService.h"
#include "DeviceModel/Descriptions/MenuBuilder.h"
#include "DeviceModel/Descriptions/ObserveService.h"
#include "DeviceModel/Descriptions/UIService.h"
#include "DeviceModel/OperationsEntry.h"
#include "DeviceModel/ServiceEnvironments.h"

std::unique_ptr<IUIService> CDescriptionServices::CreateLayoutUIService(const CUIServiceContext& context,
                                                                        const std::wstring& layoutFilePath) {
    return std::make_unique<CUIService>(
        context.m_pParameters, context.m_pCommunication, context.m_pCommonServices, context.m_pDocumentation,
        context.m_pDTMBase, context.m_pAuditService, context.m_pOperations, layoutFilePath);
}

std::unique_ptr<IUIService> CDescriptionServices::CreateMenuBuilder(const CUIServiceContext& context) {
    return std::make_unique<CMenuBuilder>(context.m_pParameters, context.m_pCommunication,
                                          context.m_pCommonServices, context.m_pDocumentation,
                                          context.m_pDTMBase, context.m_pAuditService, context.m_pOperations);
}

std::unique_ptr<IDocumentationService>
CDescriptionServices::CreateDocumentationService(ICommonServices* commonServices, CParameters* parameters,
                                                 IDeviceTypeVersion* deviceType, IFunctionCatalog* functions,
                                                 IDocumentationBuilderFactory* builders,
                                                 CCommunicationService* communication, IDTMBase* dtmBase) {
    return std::make_unique<CDocumentationService>(dtmBase, commonServices, parameters, deviceType, functions,
                                                   builders, communication);
}

std::unique_ptr<IObserveService>
CDescriptionServices::CreateObserveService(const CObserveEnvironment& environment) {
    return std::make_unique<CObserveService>(environment.m_pParameters, environment.m_pUIManager);
}
