// The factory through which the device model creates the UI, documentation and observe services,
// which live in a layer above it.
#pragma once

#include "DeviceModel/DescriptionServiceInterfaces.h"

#include <memory>
#include <string>

class CCommunicationService;
class CObserveEnvironment;
class COperations;
class CParameters;
class IAuditService;
class ICommonServices;
class IDTMBase;
class IDeviceTypeVersion;
class IDocumentationBuilderFactory;
class IFunctionCatalog;

// What both UI service kinds are built with; nothing is owned.
class CUIServiceContext {
public:
    virtual ~CUIServiceContext() = default;

    IDTMBase* m_pDTMBase = nullptr;
    IAuditService* m_pAuditService = nullptr;
    CParameters* m_pParameters = nullptr;
    CCommunicationService* m_pCommunication = nullptr;
    ICommonServices* m_pCommonServices = nullptr;
    IDocumentationService* m_pDocumentation = nullptr;
    COperations* m_pOperations = nullptr;
};

// Called on the frame's apartment thread during the model's start-up. Each operation hands over
// the new object; a failure passes to the model's start-up.
class IDescriptionServicesFactory {
public:
    virtual ~IDescriptionServicesFactory() = default;
    // UI kind 0: the service that takes its pages from the layout file.
    virtual std::unique_ptr<IUIService> CreateLayoutUIService(const CUIServiceContext& context,
                                                              const std::wstring& layoutFilePath) = 0;
    // UI kind 1: the menu-driven service; the object is also an IMenuBuilder.
    virtual std::unique_ptr<IUIService> CreateMenuBuilder(const CUIServiceContext& context) = 0;
    virtual std::unique_ptr<IDocumentationService>
    CreateDocumentationService(ICommonServices* commonServices, CParameters* parameters,
                               IDeviceTypeVersion* deviceType, IFunctionCatalog* functions,
                               IDocumentationBuilderFactory* builders, CCommunicationService* communication,
                               IDTMBase* dtmBase) = 0;
    virtual std::unique_ptr<IObserveService> CreateObserveService(const CObserveEnvironment& environment) = 0;
};
