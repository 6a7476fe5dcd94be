#include "DeviceModel/DeviceModelBase.h"

#include "DeviceModel/AuditService.h"
#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/DescriptionServicesFactoryInterfaces.h"
#include "DeviceModel/DownloadService.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/Initializer.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "DeviceModel/OperationsEntry.h"
#include "DeviceModel/PersistenceService.h"
#include "DeviceModel/UploadService.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/ExportServiceInterfaces.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"

namespace {

// Runs one start-up step and hands back what it threw, converted, or an unset placeholder.
template <class Body> CBaseException RunGuarded(const wchar_t* function, int line, Body body) {
    try {
        body();
    } catch (...) {
        return ConvertCaughtException(function, DTM_SOURCE_FILE, line);
    }
    return CBaseException();
}

} // namespace

CDeviceModelBase::CDeviceModelBase(IDescriptionServicesFactory* descriptionServices,
                                   IInitializerFactory* initializers)
    : m_pDescriptionServices(descriptionServices), m_pInitializers(initializers),
      m_commonServices(std::make_unique<CCommonServices>()) {}

CDeviceModelBase::~CDeviceModelBase() {
    if (m_commonServices)
        Log(2, L"Shutting down Device Model ...");
    m_uiService.reset();
    m_upload.reset();
    m_download.reset();
    m_identification.reset();
    m_documentation.reset();
    m_persistence.reset();
    m_export.reset();
    m_audit.reset();
    m_consistency.reset();
    m_observe.reset();
    m_offlineStore.reset();
    m_onlineStore.reset();
    m_communication.reset();
    m_operations.reset();
    m_baseLibrary.reset();
    m_methodEnvironment.reset();
    // Last, so that nothing above finds its logger gone while it is deleted.
    m_commonServices.reset();
}

IAuditService* CDeviceModelBase::GetAuditService() {
    return m_audit.get();
}

IPersistenceService* CDeviceModelBase::GetPersistenceService() {
    return m_persistence.get();
}

ICommonServices* CDeviceModelBase::GetCommonServices() {
    return m_commonServices.get();
}

void CDeviceModelBase::SetBaseLibraryInterfaces(std::unique_ptr<CBaseLibraryInterfaces> interfaces) {
    // The services keep the bundle they were built with.
    if (m_initializeCalled)
        throw CBaseException(DTM_LOCATION(L"CDeviceModelBase::SetBaseLibraryInterfaces"), ERR_NOT_SPECIFIED,
                             L"Device Model is already initialized");
    m_baseLibrary = std::move(interfaces);
}

void CDeviceModelBase::Log(LONG level, const std::wstring& message, const std::wstring& details) const {
    if (IDeviceModelLogger* logger = m_commonServices ? m_commonServices->GetLogger() : nullptr)
        logger->Log(level, message, details);
}

void CDeviceModelBase::SignalError(IDTMBase* dtmBase, const wchar_t* key) {
    if (IDTMNotification* notification = dtmBase ? dtmBase->GetNotification() : nullptr)
        notification->SignalError(GetText(key));
}

void CDeviceModelBase::Initialize(IDTMBase* dtmBase, LONG uiKind, CDeviceType* /*deviceType*/,
                                  const std::wstring& offlineProgId, const std::wstring& onlineProgId) {
    if (m_initializeCalled) {
        Log(2, L"Device Model can not be initialized twice!");
        throw CBaseException(DTM_LOCATION(L"CDeviceModelBase::Initialize"), ERR_NOT_SPECIFIED,
                             L"Device Model is already initialized");
    }
    m_offlineProgId = offlineProgId;
    m_onlineProgId = onlineProgId;
    if (!m_baseLibrary) {
        Log(2, L"Device Model can not be initialized because m_pBaseLibraryInterfaces is NULL!");
        throw CBaseException(DTM_LOCATION(L"CDeviceModelBase::Initialize"), ERR_NOT_SPECIFIED,
                             L"m_pBaseLibraryInterfaces is NULL");
    }
    if (!dtmBase) {
        Log(2, L"Device Model can not be initialized because pDTMBase is NULL!");
        throw CBaseException(DTM_LOCATION(L"CDeviceModelBase::Initialize"), ERR_NOT_SPECIFIED,
                             L"pDTMBase is NULL");
    }
    m_initializeCalled = true;

    CBaseException failure =
        RunGuarded(L"CDeviceModelBase::Initialize", __LINE__, [&] { StartUp(dtmBase, uiKind); });
    if (failure.IsSet()) {
        Log(0, L"Could not create Device Model", failure.GetDescription());
        SignalError(dtmBase, L"ERROR_CREATING_DEVICE_MODEL");
        failure.Rethrow(DTM_LOCATION(L"CDeviceModelBase::Initialize"));
    }
}

void CDeviceModelBase::StartUp(IDTMBase* dtmBase, LONG uiKind) {
    Log(2, L"Initializing Device Model!");
    m_pUIManager = dtmBase->GetUIManager();
    CreateCore(m_baseLibrary.get());
    CreateCommunicationService();
    CreateIdentificationService();
    CreateFDTServices(m_baseLibrary.get(), dtmBase);
    CreateOperations(dtmBase);
    CreateExportService(dtmBase);
    CreateUIService(uiKind, dtmBase);
    Callback_RunInitializers(dtmBase->GetDeviceType());

    // The first evaluation of every conditional attribute of the device.
    IMenuBuilder* menuBuilder = dynamic_cast<IMenuBuilder*>(m_uiService.get());
    m_offlineStore->RunUpdaters(menuBuilder);
    m_onlineStore->RunUpdaters(menuBuilder);

    // Offline edits always go to the working copy until they are applied.
    if (auto* administration =
            dynamic_cast<IParameterBufferAdministration*>(m_parameters.GetStore(CParameters::OFFLINE_STORE)))
        administration->CreateWorkingCopy();

    CreateOnlineConsistencyService(dtmBase);
    Log(2, L"Device Model is up and running!");
}

void CDeviceModelBase::CreateCore(CBaseLibraryInterfaces* interfaces) {
    CBaseException failure = RunGuarded(L"CDeviceModelBase::CreateCore", __LINE__, [&] {
        m_onlineStore = std::make_unique<CVirtualMemory>(&m_onlineBuffer, m_commonServices.get(),
                                                         L"OnlineParameters", true);
        m_onlineStore->SetUIManager(interfaces->m_pUIManager);
        m_onlineStore->AddNotificationKey(m_onlineProgId);
        Log(2, L"Diagnosis Parameters are up and running!");

        m_offlineStore = std::make_unique<CVirtualMemory>(&m_offlineBuffer, m_commonServices.get(),
                                                          L"OfflineParameters", false);
        m_offlineStore->AddNotificationKey(m_offlineProgId);
        m_offlineStore->SetUIManager(interfaces->m_pUIManager);
        Log(2, L"Configuration Parameters are up and running!");

        m_parameters.AddStore(m_onlineStore.get(), CParameters::ONLINE_STORE);
        m_parameters.AddStore(m_offlineStore.get(), CParameters::OFFLINE_STORE);
        m_parameters.SelectStore(CParameters::ONLINE_STORE);
    });
    if (failure.IsSet())
        failure.Rethrow(DTM_LOCATION(L"CDeviceModelBase::CreateCore"));
}

void CDeviceModelBase::CreateCommunicationService() {
    CBaseException failure = RunGuarded(L"CDeviceModelBase::CreateCommunicationService", __LINE__,
                                        [&] { Callback_CreateCommunicationService(); });
    if (failure.IsSet())
        failure.Rethrow(DTM_LOCATION(L"CDeviceModelBase::CreateCommunicationService"));
}

void CDeviceModelBase::CreateIdentificationService() {
    CBaseException failure = RunGuarded(L"CDeviceModelBase::CreateIdentificationService", __LINE__,
                                        [&] { Callback_CreateIdentificationService(); });
    if (failure.IsSet())
        failure.Rethrow(DTM_LOCATION(L"CDeviceModelBase::CreateIdentificationService"));
}

void CDeviceModelBase::CreateFDTServices(CBaseLibraryInterfaces* interfaces, IDTMBase* dtmBase) {
    CBaseException failure = RunGuarded(L"CDeviceModelBase::CreateFDTServices", __LINE__, [&] {
        IDTMNotification* notification = dtmBase->GetNotification();
        auto audit = std::make_unique<CAuditService>(m_commonServices.get(), notification);
        audit->EnableAuditTrail();
        m_audit = std::move(audit);

        CUpDownLoadEnvironment environment;
        environment.m_pCommunication = m_communication.get();
        environment.m_pParameters = &m_parameters;
        environment.m_pCommonServices = m_commonServices.get();
        environment.m_pDTMBase = interfaces->m_pDTMBase;
        environment.m_pIdentification = m_identification.get();
        environment.m_pStatus = interfaces->m_pStatus;
        environment.m_pPersistenceManager = interfaces->m_pPersistenceManager;
        environment.m_pAuditService = m_audit.get();
        environment.m_pContainerServices = interfaces->m_pContainerServices;
        CTransferNeighbours neighbours;
        neighbours.m_pNotification = notification;
        neighbours.m_pPersistence = dtmBase->GetDataSetPersistence();
        neighbours.m_pUserDialog = dtmBase->GetUserDialog();
        neighbours.m_pEventBuilder = dtmBase->GetAuditFunctionEventBuilder();
        Callback_CreateUpDownLoadServices(environment, neighbours);

        CObserveEnvironment observe;
        observe.m_pParameters = &m_parameters;
        observe.m_pUIManager = interfaces->m_pUIManager;
        Callback_CreateObserveService(observe);

        if (m_pDescriptionServices)
            m_documentation = m_pDescriptionServices->CreateDocumentationService(
                m_commonServices.get(), &m_parameters, interfaces->m_pDeviceType, interfaces->m_pFunctions,
                interfaces->m_pDocumentationBuilders, m_communication.get(), dtmBase);
        m_persistence =
            std::make_unique<CPersistenceService>(m_commonServices.get(), &m_parameters, notification);
        Log(2, L"FDT Services are up and running!");
    });
    if (failure.IsSet())
        failure.Rethrow(DTM_LOCATION(L"CDeviceModelBase::CreateFDTServices"));
}

void CDeviceModelBase::CreateOperations(IDTMBase* dtmBase) {
    CBaseException failure = RunGuarded(L"CDeviceModelBase::CreateOperations", __LINE__, [&] {
        Callback_CreateMethodLayer();
        if (m_methodEnvironment)
            m_methodEnvironment->m_pOperations = m_operations.get();
    });
    if (failure.IsSet()) {
        Log(0, L"Could not create operations", failure.GetDescription());
        SignalError(dtmBase, L"ERROR_CREATING_OPERATIONS");
        failure.Rethrow(DTM_LOCATION(L"CDeviceModelBase::CreateOperations"));
    }
}

void CDeviceModelBase::CreateExportService(IDTMBase* dtmBase) {
    CBaseException failure = RunGuarded(L"CDeviceModelBase::CreateExportService", __LINE__,
                                        [&] { Callback_CreateExportService(dtmBase); });
    if (failure.IsSet()) {
        Log(0, L"Could not create Export Service", failure.GetDescription());
        SignalError(dtmBase, L"ERROR_CREATING_EXPORT_SERVICE");
        failure.Rethrow(DTM_LOCATION(L"CDeviceModelBase::CreateExportService"));
    }
}

void CDeviceModelBase::CreateUIService(LONG uiKind, IDTMBase* dtmBase) {
    CBaseException failure = RunGuarded(L"CDeviceModelBase::CreateUIService", __LINE__, [&] {
        CUIServiceContext context;
        context.m_pDTMBase = dtmBase;
        context.m_pAuditService = m_audit.get();
        context.m_pParameters = &m_parameters;
        context.m_pCommunication = m_communication.get();
        context.m_pCommonServices = m_commonServices.get();
        context.m_pDocumentation = m_documentation.get();
        context.m_pOperations = m_operations.get();
        if (m_pDescriptionServices && uiKind == 0)
            m_uiService = m_pDescriptionServices->CreateLayoutUIService(context, m_baseLibrary->m_dtmFolder +
                                                                                     m_uiDescriptionFileName);
        else if (m_pDescriptionServices && uiKind == 1)
            m_uiService = m_pDescriptionServices->CreateMenuBuilder(context);
        Callback_UIServiceCreated();
        Log(2, L"UI Service is up and running!");
        if (m_documentation)
            m_documentation->SetUIService(m_uiService.get());
        if (m_methodEnvironment)
            m_methodEnvironment->m_pUIService = m_uiService.get();
    });
    if (failure.IsSet())
        failure.Rethrow(DTM_LOCATION(L"CDeviceModelBase::CreateUIService"));
}

void CDeviceModelBase::CreateOnlineConsistencyService(IDTMBase* dtmBase) {
    CBaseException failure = RunGuarded(L"CDeviceModelBase::CreateOnlineConsistencyService", __LINE__, [&] {
        m_consistency = std::make_unique<COnlineConsistencyService>(
            m_communication.get(), m_onlineStore.get(), m_baseLibrary.get(), dtmBase->GetNotification());
    });
    // Its location is in the trail already.
    if (failure.IsSet())
        throw failure;
}

void CDeviceModelBase::Callback_CreateUpDownLoadServices(CUpDownLoadEnvironment environment,
                                                         const CTransferNeighbours& neighbours) {
    m_upload = std::make_unique<CUploadService>(environment, neighbours);
    m_download = std::make_unique<CDownloadService>(environment, neighbours);
}

void CDeviceModelBase::Callback_CreateObserveService(const CObserveEnvironment& environment) {
    if (m_pDescriptionServices)
        m_observe = m_pDescriptionServices->CreateObserveService(environment);
}
