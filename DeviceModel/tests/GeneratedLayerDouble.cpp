#include "DeviceModel/tests/GeneratedLayerDouble.h"

#include "DeviceModel/VirtualMemory.h"

namespace generated_double {
std::function<void(CVirtualMemory*, ICommonServices*, IOperations*)> parameterBody;
std::function<void(CCommandAssembler*, CCommandSelector*)> commandBody;
std::function<void(CHARTMethodEnvironment*)> methodBody;
std::function<void(CUploadService*, CDownloadService*)> communicationServiceBody;
std::function<void(IMenuBuilder*)> menuBody;
std::function<void(IDeviceModel*)> servicesBody;
int parameterRuns = 0;
int commandRuns = 0;
std::vector<std::wstring> runs;

namespace {

class CParameterDouble : public CParameterInitializerBase {
public:
    using CParameterInitializerBase::CParameterInitializerBase;
    void Initialize() override {
        ++parameterRuns;
        runs.push_back(L"parameters " + (m_pStore ? m_pStore->GetName() : std::wstring()));
        if (parameterBody)
            parameterBody(m_pStore, m_pCommonServices, m_pContext);
    }
};

class CCommandDouble : public CCommandInitializerBase {
public:
    using CCommandInitializerBase::CCommandInitializerBase;
    void Initialize() override {
        ++commandRuns;
        runs.push_back(L"commands");
        if (commandBody)
            commandBody(m_pCommandAssembler, m_pCommandSelector);
    }
};

class CMethodDouble : public CMethodInitializerBase {
public:
    using CMethodInitializerBase::CMethodInitializerBase;
    void Initialize() override {
        runs.push_back(L"methods");
        if (methodBody)
            methodBody(m_pMethodEnvironment);
    }
};

class CServiceListDouble : public CCommunicationServiceInitializerBase {
public:
    using CCommunicationServiceInitializerBase::CCommunicationServiceInitializerBase;
    void Initialize() override {
        runs.push_back(L"service lists");
        if (communicationServiceBody)
            communicationServiceBody(m_pUploadService, m_pDownloadService);
    }
};

class CMenuDouble : public CMenuInitializerBase {
public:
    using CMenuInitializerBase::CMenuInitializerBase;
    void Initialize() override {
        runs.push_back(L"menus");
        if (menuBody)
            menuBody(m_pMenuBuilder);
    }
};

class CServicesDouble : public CDeviceModelServicesInitializerBase {
public:
    using CDeviceModelServicesInitializerBase::CDeviceModelServicesInitializerBase;
    void Initialize() override {
        runs.push_back(L"services");
        if (servicesBody)
            servicesBody(m_pDeviceModel);
    }
};

class CFactoryDouble : public IInitializerFactory {
public:
    std::unique_ptr<IInitializer> CreateParameterInitializer(CVirtualMemory* store, ICommonServices* services,
                                                             IOperations* context) override {
        return std::make_unique<CParameterDouble>(store, services, context);
    }
    std::unique_ptr<IInitializer> CreateCommandInitializer(CCommandAssembler* assembler,
                                                           CCommandSelector* selector) override {
        return std::make_unique<CCommandDouble>(assembler, selector);
    }
    std::unique_ptr<IInitializer> CreateMethodInitializer(CHARTMethodEnvironment* environment) override {
        return std::make_unique<CMethodDouble>(environment);
    }
    std::unique_ptr<IInitializer> CreateCommunicationServiceInitializer(CUploadService* upload,
                                                                        CDownloadService* download) override {
        return std::make_unique<CServiceListDouble>(upload, download);
    }
    std::unique_ptr<IInitializer> CreateMenuInitializer(IMenuBuilder* menuBuilder) override {
        return std::make_unique<CMenuDouble>(menuBuilder);
    }
    std::unique_ptr<IInitializer> CreateDeviceModelServicesInitializer(IDeviceModel* deviceModel) override {
        return std::make_unique<CServicesDouble>(deviceModel);
    }
};

} // namespace

IInitializerFactory* Factory() {
    static CFactoryDouble factory;
    return &factory;
}

} // namespace generated_double
