#include "DeviceModel/HARTDeviceModel.h"

#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/CustomInitializers.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/DownloadService.h"
#include "DeviceModel/HARTCommunicationService.h"
#include "DeviceModel/HARTExportService.h"
#include "DeviceModel/HARTIdentificationService.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/InitializerFactoryInterfaces.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/OperationsEntry.h"
#include "DeviceModel/UploadService.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"

void CHARTDeviceModel::InitializeFromBaseLibrary(IDTMBase* dtmBase, IHartAccess* hartAccess, LONG uiKind,
                                                 CDeviceType* /*deviceType*/,
                                                 const std::wstring& offlineProgId,
                                                 const std::wstring& onlineProgId,
                                                 IDeviceIdentityGate* identityGate) {
    auto interfaces = std::make_unique<CHartBaseLibraryInterfaces>();
    if (dtmBase) {
        interfaces->m_pDTMBase = dtmBase->GetDTMObject();
        interfaces->m_pDTMBaseAccess = dtmBase;
        interfaces->m_pUIManager = dtmBase->GetUIManager();
        interfaces->m_dtmFolder = dtmBase->GetDTMFolder();
        interfaces->m_pDeviceType = dtmBase->GetDeviceTypeVersion();
        interfaces->m_pContainerServices = dtmBase->GetContainerServices();
        interfaces->m_pFunctions = dtmBase->GetFunctionCatalog();
        interfaces->m_pDocumentationBuilders = dtmBase->GetDocumentationBuilders();
        interfaces->m_pStatus = dtmBase->GetStatus();
        interfaces->m_pPersistenceManager = dtmBase->GetPersistenceManager();
    }
    interfaces->m_pHartAccess = hartAccess;
    interfaces->m_pIdentityGate = identityGate;
    SetBaseLibraryInterfaces(std::move(interfaces));
    Initialize(dtmBase, uiKind, dtmBase ? dtmBase->GetDeviceType() : nullptr, offlineProgId, onlineProgId);
}

void CHARTDeviceModel::Callback_CreateCommunicationService() {
    IDTMBase* dtmBase = m_baseLibrary->m_pDTMBaseAccess;
    auto service = std::make_unique<CHARTCommunicationService>(
        m_parameters, m_commonServices.get(), dtmBase ? dtmBase->GetNotification() : nullptr,
        dtmBase ? dtmBase->GetUserDialog() : nullptr, m_baseLibrary->m_pUIManager);
    service->SetBaseLibraryInterfaces(m_baseLibrary.get());
    m_communication = std::move(service);
    Log(2, L"Communication is up and running!");
}

void CHARTDeviceModel::Callback_CreateIdentificationService() {
    auto* hart = dynamic_cast<CHartBaseLibraryInterfaces*>(m_baseLibrary.get());
    if (!hart)
        return;
    m_identification =
        std::make_unique<CHARTIdentificationService>(hart->m_pHartAccess, hart->m_pIdentityGate);
    Log(2, L"Identification Service is up and running!");
}

void CHARTDeviceModel::Callback_CreateMethodLayer() {
    m_methodEnvironment = std::make_unique<CHARTMethodEnvironment>(
        m_baseLibrary.get(), &m_parameters, dynamic_cast<CHARTCommunicationService*>(m_communication.get()),
        m_commonServices.get(), m_identification.get());
    m_methodEnvironment->m_pInitializers = m_pInitializers;
    m_operations = std::make_unique<COperations>(m_methodEnvironment.get());
    if (m_pInitializers)
        if (auto methods = m_pInitializers->CreateMethodInitializer(m_methodEnvironment.get()))
            methods->Initialize();
    if (m_communication)
        m_communication->SetOperations(m_operations.get());
    Log(2, L"Method Layer is up and ready!");
}

void CHARTDeviceModel::Callback_CreateExportService(IDTMBase* dtmBase) {
    if (!m_communication)
        return;
    IDTMBase* bundleBase = m_baseLibrary->m_pDTMBaseAccess;
    auto service = std::make_unique<CHARTExportService>(
        m_commonServices.get(), m_audit.get(), &m_parameters,
        bundleBase ? bundleBase->GetNotification() : nullptr, dtmBase->GetDTMObject(),
        dtmBase->GetChannelAdministration(), m_communication.get());
    service->SetAuditTrailEventBuilder(dtmBase->GetAuditTrailEventBuilder());
    m_export = std::move(service);
}

void CHARTDeviceModel::Callback_CreateUpDownLoadServices(CUpDownLoadEnvironment environment,
                                                         const CTransferNeighbours& neighbours) {
    m_upload = std::make_unique<CHartUploadService>(environment, neighbours);
    m_download = std::make_unique<CDownloadService>(environment, neighbours);
}

void CHARTDeviceModel::Callback_RunInitializers(CDeviceType* /*deviceType*/) {
    CBaseException failure;
    try {
        CHARTParameterInitializer onlineParameters(m_onlineStore.get(), m_commonServices.get(),
                                                   m_operations.get(), m_pInitializers);
        // Without common services: the names were registered by the online pass.
        CHARTParameterInitializer offlineParameters(m_offlineStore.get(), nullptr, m_operations.get(),
                                                    m_pInitializers);
        onlineParameters.Initialize();
        offlineParameters.Initialize();
        if (!m_pInitializers)
            return;

        ICommandBasedCommunication* commands = m_communication.get();
        CCommandInitializerCustom commandTable(
            m_pInitializers->CreateCommandInitializer(commands ? commands->GetCommandAssembler() : nullptr,
                                                      commands ? commands->GetCommandSelector() : nullptr));
        commandTable.Initialize();
        if (auto serviceLists =
                m_pInitializers->CreateCommunicationServiceInitializer(m_upload.get(), m_download.get()))
            serviceLists->Initialize();

        if (auto* menuBuilder = dynamic_cast<IMenuBuilder*>(m_uiService.get()))
            if (auto menus = m_pInitializers->CreateMenuInitializer(menuBuilder))
                menus->Initialize();

        m_servicesInitializer = m_pInitializers->CreateDeviceModelServicesInitializer(this);
        if (m_servicesInitializer)
            m_servicesInitializer->Initialize();
        m_servicesInitializer.reset();
    } catch (...) {
        failure =
            ConvertCaughtException(L"CHARTDeviceModel::Callback_RunInitializers", DTM_SOURCE_FILE, __LINE__);
    }
    if (failure.IsSet()) {
        m_servicesInitializer.reset();
        failure.Rethrow(DTM_LOCATION(L"CHARTDeviceModel::Callback_RunInitializers"));
    }
}
