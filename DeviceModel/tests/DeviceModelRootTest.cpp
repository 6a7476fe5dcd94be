// The device model root: start-up order, initializer order, the first updater run, refusals, the
// failure paths and the tear-down, and one road through every service over the HART layer.
#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DescriptionServicesFactoryInterfaces.h"
#include "DeviceModel/DownloadService.h"
#include "DeviceModel/ExportServiceInterfaces.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/HARTIdentificationService.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "DeviceModel/OperationsEntry.h"
#include "DeviceModel/ParameterFactory.h"
#include "DeviceModel/UploadService.h"
#include "DeviceModel/tests/DescriptionServiceDoubles.h"
#include "DeviceModel/tests/GeneratedLayerDouble.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "DeviceModel/tests/TransferTestDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

constexpr const wchar_t* OfflineKey = L"Calderis.KorvanePyrel1Ctrl";
constexpr const wchar_t* OnlineKey = L"Sorrelin.KorvanePyrel1Ctrl";

// Every description service reports its birth and its death into the factory's log.
class CTrackedObject {
public:
    CTrackedObject(std::vector<std::wstring>& log, std::wstring name) : m_log(log), m_name(std::move(name)) {
        m_log.push_back(m_name + L" +");
    }
    virtual ~CTrackedObject() { m_log.push_back(m_name + L" -"); }

private:
    std::vector<std::wstring>& m_log;
    std::wstring m_name;
};

class CFakeUIService : public CNullUIService, public CTrackedObject {
public:
    using CTrackedObject::CTrackedObject;
};

class CFakeMenuBuilder : public CFakeUIService, public CNullMenuBuilder {
public:
    using CFakeUIService::CFakeUIService;
};

class CFakeDocumentation : public CNullDocumentationService, public CTrackedObject {
public:
    using CTrackedObject::CTrackedObject;
    void SetUIService(IUIService* service) override {
        uiService = service;
        ++uiServiceCalls;
    }
    IUIService* uiService = nullptr;
    int uiServiceCalls = 0;
};

class CFakeObserve : public CNullObserveService, public CTrackedObject {
public:
    using CTrackedObject::CTrackedObject;
};

class CFakeDescriptionServices : public IDescriptionServicesFactory {
public:
    std::unique_ptr<IUIService> CreateLayoutUIService(const CUIServiceContext& context,
                                                      const std::wstring& layoutFilePath) override {
        Check(L"layout service");
        uiContext = context;
        layoutPath = layoutFilePath;
        return std::make_unique<CFakeUIService>(log, L"layout service");
    }
    std::unique_ptr<IUIService> CreateMenuBuilder(const CUIServiceContext& context) override {
        Check(L"menu builder");
        uiContext = context;
        return std::make_unique<CFakeMenuBuilder>(log, L"menu builder");
    }
    std::unique_ptr<IDocumentationService>
    CreateDocumentationService(ICommonServices*, CParameters*, IDeviceTypeVersion*, IFunctionCatalog*,
                               IDocumentationBuilderFactory*, CCommunicationService*, IDTMBase*) override {
        Check(L"documentation");
        auto service = std::make_unique<CFakeDocumentation>(log, L"documentation");
        documentation = service.get();
        return service;
    }
    std::unique_ptr<IObserveService> CreateObserveService(const CObserveEnvironment&) override {
        Check(L"observe");
        return std::make_unique<CFakeObserve>(log, L"observe");
    }

    void Check(const std::wstring& name) const {
        if (name == failOn)
            throw std::runtime_error("cannot create");
    }

    std::vector<std::wstring> log;
    std::wstring failOn;
    std::wstring layoutPath;
    CUIServiceContext uiContext;
    CFakeDocumentation* documentation = nullptr;
};

class CFakeDTMBase : public IDTMBase {
public:
    CDTMBase* GetDTMObject() override { return nullptr; }
    IUIManager* GetUIManager() override { return &ui; }
    CFunctionManager* GetFunctionManager() override { return nullptr; }
    CDeviceType* GetDeviceType() override { return nullptr; }
    CPersistenceManager* GetPersistenceManager() override { return nullptr; }
    IContainerServices* GetContainerServices() override { return nullptr; }
    IDTMStatus* GetStatus() override { return &frame; }
    IDTMNotification* GetNotification() override { return &frame; }
    std::wstring GetDTMFolder() override { return L"/dtm/"; }
    IUserDialog* GetUserDialog() override { return &frame; }
    IDataSetPersistence* GetDataSetPersistence() override { return &frame; }
    IAuditFunctionEventBuilder* GetAuditFunctionEventBuilder() override { return &frame; }
    IAuditTrailEventBuilder* GetAuditTrailEventBuilder() override { return nullptr; }
    IChannelAdministration* GetChannelAdministration() override { return nullptr; }
    IDTMSession* GetSession() override { return nullptr; }
    IDeviceTypeVersion* GetDeviceTypeVersion() override { return nullptr; }
    IFunctionCatalog* GetFunctionCatalog() override { return nullptr; }
    IDocumentationBuilderFactory* GetDocumentationBuilders() override { return nullptr; }

    CRecordingUIManager ui;
    CRecordingTransferFrame frame;
};

class CFailingExportModel : public CHARTDeviceModel {
public:
    using CHARTDeviceModel::CHARTDeviceModel;

protected:
    void Callback_CreateExportService(IDTMBase*) override {
        throw CBaseException(L"CHARTExportService::CHARTExportService", ERR_NOT_SPECIFIED, L"no channels");
    }
};

class DeviceModelRoot : public ::testing::Test {
protected:
    DeviceModelRoot() {
        texts.AddText(L"ERROR_CREATING_EXPORT_SERVICE", L"Export service failed");
        texts.AddText(L"ERROR_CREATING_OPERATIONS", L"Operations failed");
        texts.AddText(L"ERROR_CREATING_DEVICE_MODEL", L"Device model failed");
    }

    template <class Model = CHARTDeviceModel> Model& Start(LONG uiKind) {
        auto model = std::make_unique<Model>(&factory, generated_double::Factory());
        Model& started = *model;
        this->model = std::move(model);
        started.InitializeFromBaseLibrary(&dtm, &access, uiKind, nullptr, OfflineKey, OnlineKey);
        return started;
    }

    // The device-model log lines, in order.
    std::vector<std::wstring> ModelMessages(int level = -1) {
        std::vector<std::wstring> messages;
        for (const auto& e : log.Entries())
            if (e.category == CDeviceModelLogger::Category && (level < 0 || e.level == level))
                messages.push_back(e.message);
        return messages;
    }

    static void ExpectNoServices(CDeviceModelBase& m) {
        EXPECT_EQ(m.GetCommunicationService(), nullptr);
        EXPECT_EQ(m.GetUIService(), nullptr);
        EXPECT_EQ(m.GetUploadService(), nullptr);
        EXPECT_EQ(m.GetObserveService(), nullptr);
        EXPECT_EQ(m.GetDownloadService(), nullptr);
        EXPECT_EQ(m.GetDocumentationService(), nullptr);
        EXPECT_EQ(m.GetAuditService(), nullptr);
        EXPECT_EQ(m.GetIdentificationService(), nullptr);
        EXPECT_EQ(m.GetPersistenceService(), nullptr);
        EXPECT_EQ(m.GetExportService(), nullptr);
        EXPECT_EQ(m.GetOperations(), nullptr);
        EXPECT_EQ(m.GetOnlineConsistencyService(), nullptr);
        EXPECT_NE(m.GetParameters(), nullptr);
        EXPECT_NE(m.GetCommonServices(), nullptr);
        EXPECT_THROW(m.GetParameters()->GetStore(CParameters::ONLINE_STORE), std::runtime_error);
    }

    generated_double::BodyScope bodies;
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CFakeDescriptionServices factory;
    CFakeDTMBase dtm;
    CScriptedHartAccess access;
    std::unique_ptr<CDeviceModelBase> model;
};

TEST_F(DeviceModelRoot, StartsUpInItsFixedOrder) {
    IOperations* parameterContext = nullptr;
    generated_double::parameterBody = [&](CVirtualMemory*, ICommonServices*, IOperations* context) {
        parameterContext = context;
    };
    bool servicesInitializerKept = false;
    generated_double::servicesBody = [&](IDeviceModel*) {
        servicesInitializerKept = model->GetServicesInitializer() != nullptr;
    };
    CUploadService* listsUpload = nullptr;
    generated_double::communicationServiceBody = [&](CUploadService* upload, CDownloadService*) {
        listsUpload = upload;
    };

    CHARTDeviceModel& m = Start(1);

    EXPECT_EQ(
        ModelMessages(),
        (std::vector<std::wstring>{
            L"Device Model Logger created.", L"Initializing Device Model!",
            L"Diagnosis Parameters are up and running!", L"Configuration Parameters are up and running!",
            L"Communication is up and running!", L"Identification Service is up and running!",
            L"FDT Services are up and running!", L"Method Layer is up and ready!",
            L"UI Service is up and running!", L"Device Model is up and running!"}));
    EXPECT_EQ(generated_double::runs, (std::vector<std::wstring>{L"methods", L"parameters OnlineParameters",
                                                                 L"parameters OfflineParameters", L"commands",
                                                                 L"service lists", L"menus", L"services"}));
    EXPECT_EQ(factory.log, (std::vector<std::wstring>{L"observe +", L"documentation +", L"menu builder +"}));

    // Every service is there and wired to the others.
    EXPECT_NE(m.GetCommunicationService(), nullptr);
    EXPECT_NE(dynamic_cast<CHARTIdentificationService*>(m.GetIdentificationService()), nullptr);
    EXPECT_NE(dynamic_cast<CHartUploadService*>(m.GetUploadService()), nullptr);
    EXPECT_NE(m.GetDownloadService(), nullptr);
    EXPECT_NE(m.GetAuditService(), nullptr);
    EXPECT_TRUE(m.GetAuditService()->IsAuditTrailEnabled());
    EXPECT_NE(m.GetPersistenceService(), nullptr);
    EXPECT_NE(m.GetExportService(), nullptr);
    EXPECT_NE(m.GetObserveService(), nullptr);
    EXPECT_NE(m.GetOnlineConsistencyService(), nullptr);
    ASSERT_NE(m.GetOperations(), nullptr);
    EXPECT_EQ(parameterContext, m.GetOperations());
    EXPECT_EQ(listsUpload, m.GetUploadService());
    EXPECT_TRUE(servicesInitializerKept);
    EXPECT_EQ(m.GetServicesInitializer(), nullptr);
    ASSERT_NE(m.GetMethodEnvironment(), nullptr);
    EXPECT_EQ(m.GetMethodEnvironment()->m_pOperations, m.GetOperations());
    EXPECT_EQ(m.GetMethodEnvironment()->m_pUIService, m.GetUIService());
    EXPECT_EQ(factory.documentation->uiService, m.GetUIService());
    EXPECT_EQ(factory.uiContext.m_pOperations, m.GetOperations());
    EXPECT_EQ(factory.uiContext.m_pDocumentation, m.GetDocumentationService());

    // The online store is current; only the offline data set edits into a working copy.
    CParameters& registry = *m.GetParameters();
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);
    CVirtualMemory* offline = registry.GetStore(CParameters::OFFLINE_STORE);
    CVirtualMemory* online = registry.GetStore(CParameters::ONLINE_STORE);
    EXPECT_EQ(offline->GetName(), L"OfflineParameters");
    EXPECT_EQ(online->GetName(), L"OnlineParameters");
    EXPECT_NE(offline->GetBuffer(true), offline->GetBuffer(false));
    EXPECT_EQ(online->GetBuffer(true), online->GetBuffer(false));
    EXPECT_EQ(offline->GetNotificationKeys(), std::vector<std::wstring>{OfflineKey});
    EXPECT_EQ(online->GetNotificationKeys(), std::vector<std::wstring>{OnlineKey});
}

TEST_F(DeviceModelRoot, UIKindDecidesServiceMenusAndTheUpdatersFirstContext) {
    struct Case {
        LONG kind;
        const wchar_t* created; // the UI service the factory was asked for, if any
        bool menus;
    };
    const Case cases[] = {{0, L"layout service +", false}, {1, L"menu builder +", true}, {2, nullptr, false}};
    std::vector<CCountingUpdater*> updaters;
    generated_double::parameterBody = [&](CVirtualMemory* store, ICommonServices*, IOperations*) {
        auto* parameter = new CUInt8Parameter(store, 5, L"p5");
        store->Add(parameter, 5);
        auto* updater = new CCountingUpdater(store);
        parameter->AddUpdater(updater);
        updaters.push_back(updater);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        factory.log.clear();
        generated_double::runs.clear();
        updaters.clear();

        CHARTDeviceModel& m = Start(c.kind);

        const bool menus = std::find(generated_double::runs.begin(), generated_double::runs.end(),
                                     L"menus") != generated_double::runs.end();
        EXPECT_EQ(menus, c.menus);
        EXPECT_EQ(
            std::count(factory.log.begin(), factory.log.end(), std::wstring(c.created ? c.created : L"")),
            c.created ? 1 : 0);
        EXPECT_EQ(m.GetUIService() != nullptr, c.created != nullptr);
        void* expectedContext = dynamic_cast<IMenuBuilder*>(m.GetUIService());
        EXPECT_EQ(expectedContext != nullptr, c.menus);
        ASSERT_EQ(updaters.size(), 2u);
        for (CCountingUpdater* updater : updaters)
            EXPECT_EQ(updater->lastExtraContext, expectedContext);
        EXPECT_EQ(factory.documentation->uiServiceCalls, 1);
        EXPECT_EQ(factory.documentation->uiService, m.GetUIService());
        EXPECT_EQ(m.GetMethodEnvironment()->m_pUIService, m.GetUIService());
        if (c.kind == 0) {
            EXPECT_EQ(factory.layoutPath, L"/dtm/");
        }
        model.reset();
    }
}

TEST_F(DeviceModelRoot, RefusesNullInterfacesAndCreatesNothing) {
    struct Case {
        const char* name;
        std::function<void(CHARTDeviceModel&)> start;
        const wchar_t* message;
        const wchar_t* logLine;
    };
    const Case cases[] = {
        {"no base-library interfaces",
         [&](CHARTDeviceModel& m) { m.Initialize(&dtm, 1, nullptr, OfflineKey, OnlineKey); },
         L"m_pBaseLibraryInterfaces is NULL",
         L"Device Model can not be initialized because m_pBaseLibraryInterfaces is NULL!"},
        {"no DTM base",
         [&](CHARTDeviceModel& m) {
             m.InitializeFromBaseLibrary(nullptr, &access, 1, nullptr, OfflineKey, OnlineKey);
         },
         L"pDTMBase is NULL", L"Device Model can not be initialized because pDTMBase is NULL!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHARTDeviceModel m(&factory, generated_double::Factory());
        try {
            c.start(m);
            ADD_FAILURE() << "start-up did not refuse";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorCode(), ERR_NOT_SPECIFIED);
            EXPECT_EQ(e.GetMessage(), c.message);
        }
        EXPECT_EQ(m.GetOfflineProgId(), OfflineKey);
        EXPECT_EQ(m.GetOnlineProgId(), OnlineKey);
        const auto info = ModelMessages(LOG_LEVEL_INFO);
        EXPECT_EQ(std::count(info.begin(), info.end(), std::wstring(c.logLine)), 1);
        EXPECT_EQ(std::count(info.begin(), info.end(), std::wstring(L"Initializing Device Model!")), 0);
        ExpectNoServices(m);
        EXPECT_TRUE(factory.log.empty());
        EXPECT_TRUE(generated_double::runs.empty());
    }
}

TEST_F(DeviceModelRoot, BundleWithoutHartAccessGivesNoIdentificationService) {
    CHARTDeviceModel m(&factory, generated_double::Factory());
    auto interfaces = std::make_unique<CBaseLibraryInterfaces>();
    interfaces->m_pDTMBaseAccess = &dtm;
    interfaces->m_pUIManager = &dtm.ui;
    m.SetBaseLibraryInterfaces(std::move(interfaces));

    m.Initialize(&dtm, 1, nullptr, OfflineKey, OnlineKey);

    EXPECT_EQ(m.GetIdentificationService(), nullptr);
    EXPECT_NE(m.GetOnlineConsistencyService(), nullptr);
    const auto info = ModelMessages(LOG_LEVEL_INFO);
    EXPECT_EQ(
        std::count(info.begin(), info.end(), std::wstring(L"Identification Service is up and running!")), 0);
    EXPECT_EQ(info.back(), L"Device Model is up and running!");
}

TEST_F(DeviceModelRoot, OnlyTheOnlinePassRegistersNames) {
    generated_double::parameterBody = [](CVirtualMemory* store, ICommonServices* services, IOperations*) {
        CParameterFactory factory(store, services);
        factory.CreateNumericParameter(10, L"pressure", EUInt8);
        if (!store->IsOnline())
            factory.CreateNumericParameter(11, L"offline_only", EUInt8);
    };

    CHARTDeviceModel& m = Start(1);

    INameLookup* lookup = m.GetCommonServices()->GetLookup();
    EXPECT_EQ(lookup->GetName(10), L"pressure");
    EXPECT_FALSE(lookup->HasID(11));
    EXPECT_TRUE(m.GetParameters()->GetStore(CParameters::OFFLINE_STORE)->Contains(11));
}

TEST_F(DeviceModelRoot, SecondStartIsRefusedAndChangesNothing) {
    CHARTDeviceModel& m = Start(1);
    IUIService* ui = m.GetUIService();
    const size_t created = factory.log.size();

    EXPECT_THROW(m.InitializeFromBaseLibrary(&dtm, &access, 1, nullptr, OfflineKey, OnlineKey),
                 CBaseException);
    EXPECT_THROW(m.Initialize(&dtm, 1, nullptr, OfflineKey, OnlineKey), CBaseException);

    EXPECT_EQ(m.GetUIService(), ui);
    EXPECT_EQ(factory.log.size(), created);
}

TEST_F(DeviceModelRoot, FailedStartIsSignalledAndTearDownDeletesExactlyWhatWasCreated) {
    struct Case {
        const char* name;
        bool failExport;
        const wchar_t* failOn;
        std::vector<std::wstring> signals;
        std::vector<std::wstring> errorLines;
        std::vector<std::wstring> lifeCycle;
    };
    const Case cases[] = {
        {"export service",
         true,
         L"",
         {L"Export service failed", L"Device model failed"},
         {L"Could not create Export Service", L"Could not create Device Model"},
         {L"observe +", L"documentation +", L"documentation -", L"observe -"}},
        {"documentation service",
         false,
         L"documentation",
         {L"Device model failed"},
         {L"Could not create Device Model"},
         {L"observe +", L"observe -"}},
        {"menu builder",
         false,
         L"menu builder",
         {L"Device model failed"},
         {L"Could not create Device Model"},
         {L"observe +", L"documentation +", L"documentation -", L"observe -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factory.log.clear();
        factory.failOn = c.failOn;
        dtm.frame.errors.clear();
        CRecordingLogger caseLog;
        try {
            if (c.failExport)
                Start<CFailingExportModel>(1);
            else
                Start(1);
            ADD_FAILURE() << "start-up did not fail";
        } catch (const CBaseException& e) {
            EXPECT_NE(e.GetLocation().find(L"CDeviceModelBase::Initialize"), std::wstring::npos);
        }
        EXPECT_EQ(dtm.frame.errors, c.signals);
        std::vector<std::wstring> errorLines;
        for (const auto& e : caseLog.Entries())
            if (e.category == CDeviceModelLogger::Category && e.level == LOG_LEVEL_ERROR)
                errorLines.push_back(e.message);
        EXPECT_EQ(errorLines, c.errorLines);
        // What the failed step and the steps after it would have made is not there.
        EXPECT_EQ(model->GetUIService(), nullptr);
        EXPECT_EQ(model->GetOnlineConsistencyService(), nullptr);
        EXPECT_NE(model->GetCommunicationService(), nullptr);

        model.reset();
        EXPECT_EQ(factory.log, c.lifeCycle);
    }
}

// ---- One road through every service over the HART command layer ----

constexpr LONG Pressure = 10;

class CTestParameterDocument : public IDTMParameterDocument {
public:
    explicit CTestParameterDocument(const std::wstring& xml)
        : dom(GetXMLLoader().LoadFromString(xml, false, GetNullNamespaceManager())) {}
    CComPtr<IXMLDOMDocument> GetDocument() override { return CComPtr<IXMLDOMDocument>(dom.p); }
    std::wstring Xml() {
        CComBSTR xml;
        dom->get_xml(&xml);
        return xml.str();
    }
    CComPtr<IXMLDOMDocument2> dom;
};

std::wstring Hex(BYTE value) {
    const wchar_t* digits = L"0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

TEST_F(DeviceModelRoot, RunsTheWholeRoadOverHart) {
    // The generated layer of a device with one 8-bit value, read by command 3 and written by 6.
    generated_double::parameterBody = [](CVirtualMemory* store, ICommonServices* services, IOperations*) {
        CParameterFactory factory(store, services);
        CNumericParameter* pressure = factory.CreateNumericParameter(Pressure, L"pressure", EUInt8);
        if (store->IsOnline())
            pressure->AddUpdater(new CCountingUpdater(store));
    };
    generated_double::commandBody = [](CCommandAssembler* assembler, CCommandSelector* selector) {
        for (LONG number : {3, 6}) {
            auto command = std::make_unique<CHARTCommand>(number);
            command->AddResponseCode(std::make_unique<CHARTResponseCode>(0, 0, L"success", L""));
            if (number == 6)
                command->AddRequestParameter(Pressure, 0);
            command->AddResponseParameter(Pressure, 0);
            assembler->AddCommand(std::move(command), number);
        }
        selector->AddCommandIdentifier(Pressure, 3, 0, 0);
        selector->AddCommandIdentifier(Pressure, 6, 0, 1);
    };
    generated_double::communicationServiceBody = [](CUploadService* upload, CDownloadService* download) {
        upload->AddParameterId(Pressure);
        download->AddParameterId(Pressure);
    };
    generated_double::servicesBody = [](IDeviceModel* deviceModel) {
        dynamic_cast<CHARTIdentificationService*>(deviceModel->GetIdentificationService())
            ->SetExpectedDeviceType(0x36, 0x0D, 1);
        deviceModel->GetExportService()->RegisterParameter(Pressure);
    };
    // The transmitter: identity on command 0, its one value on 3 and 6.
    BYTE deviceValue = 0;
    access.onExchange = [&](BYTE command) {
        if (command == 0)
            access.AnswerCode(0, L"FE360D050501");
        else if (command == 3)
            access.AnswerCode(0, Hex(deviceValue));
        else if (command == 6) {
            deviceValue = static_cast<BYTE>(std::stoi(access.exchanges.back().request, nullptr, 16));
            access.AnswerCode(0, access.exchanges.back().request);
        }
    };

    CHARTDeviceModel& m = Start(1);
    CParameters& registry = *m.GetParameters();
    auto value = [&](LONG store) {
        return registry.GetStore(store)->GetPrimitiveParameter(Pressure)->GetValueWrapper()->GetUChar();
    };
    auto set = [&](LONG store, BYTE v) {
        registry.GetStore(store)->GetPrimitiveParameter(Pressure)->GetValueWrapper()->SetUChar(v);
    };

    // Read and write on the online data set.
    deviceValue = 0x2A;
    m.GetCommunicationService()->ReadParameter(Pressure);
    EXPECT_EQ(value(CParameters::ONLINE_STORE), 0x2A);
    set(CParameters::ONLINE_STORE, 0x33);
    m.GetCommunicationService()->WriteParameter(Pressure, 0);
    EXPECT_EQ(deviceValue, 0x33);

    // Upload into and download from the offline data set.
    deviceValue = 0x07;
    bool aborted = false;
    EXPECT_TRUE(m.GetUploadService()->PerformUploadFromDevice(aborted));
    EXPECT_EQ(value(CParameters::OFFLINE_STORE), 0x07);
    set(CParameters::OFFLINE_STORE, 0x11);
    EXPECT_TRUE(m.GetDownloadService()->PerformDownloadToDevice(aborted));
    EXPECT_EQ(deviceValue, 0x11);

    // The consistency run reads the parameters with updaters into the online data set.
    deviceValue = 0x55;
    EXPECT_TRUE(m.GetOnlineConsistencyService()->CreateConsistentOnlineDataSet());
    EXPECT_EQ(value(CParameters::ONLINE_STORE), 0x55);

    // Export of the offline value, then an import of a changed one.
    CTestParameterDocument exported(
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' "
        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice fdt:tag='T1'/></FDT>");
    m.GetExportService()->ExportVariables(&exported);
    EXPECT_NE(exported.Xml().find(L"pressure"), std::wstring::npos) << exported.Xml();
    CTestParameterDocument imported(
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DtmDevice fdt:tag='T1'><ExportedVariables><fdt:DtmVariables name='DTM Variables'>"
        L"<fdt:DtmVariable name='pressure'><fdt:Value><fdt:Variant><fdt:NumberData "
        L"number='66'/></fdt:Variant>"
        L"</fdt:Value><fdt:StatusInformation readAccess='1' writeAccess='1'/></fdt:DtmVariable>"
        L"</fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>");
    m.GetExportService()->ImportVariables(&imported);
    EXPECT_EQ(value(CParameters::OFFLINE_STORE), 66);
    EXPECT_EQ(dtm.frame.errors, std::vector<std::wstring>{});
    // Upload and download each checked the device identity first.
    const std::vector<BYTE> commands = access.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0), 2);

    model.reset();
    const auto messages = ModelMessages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], L"Shutting down Device Model ...");
    EXPECT_EQ(messages.back(), L"Device Model Logger terminated.");
    EXPECT_FALSE(access.held);
}

} // namespace
