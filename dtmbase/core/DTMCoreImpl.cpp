#include "dtmbase/core/DTMCoreImpl.h"

#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/Descriptions/DocumentationService.h"
#include "DeviceModel/ExportServiceInterfaces.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PersistenceService.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/Conversions.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/Paths.h"
#include "common/Services.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/XmlEscape.h"
#include "dtmbase/UIManager.h"
#include "dtmbase/documents/DTMInformationDocumentImpl.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/documents/DocumentXml.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Version.h"

#include <optional>

namespace {

const wchar_t kSettingsFile[] = L".\\XML\\DTMSettings.xml";
const wchar_t kBrandingFile[] = L".\\XML\\DTMInfo.xml";
const wchar_t kLogFolder[] = L"Orbelle\\DTMlogging";
const wchar_t kOfflineProgId[] = L"Calderis.KorvanePyrel1Ctrl";
const wchar_t kOnlineProgId[] = L"Sorrelin.KorvanePyrel1Ctrl";
constexpr LONG kMenuBuilderUI = 1;
constexpr LONG kOfflineStore = 1;
constexpr LONG kOnlineStore = 2;
constexpr LONG kExecuteCommandRequest = 2;
constexpr LONG kDeviceCommandKind = 14;
constexpr int kIconWithoutState = 3;
constexpr LONG kSlaveAddressParameter = 1;
constexpr CLSID kDTMClassId = DTM_GUID("{8aa83eda-82ab-441f-abbe-b5676ad5b43d}");

// The branding's DTM information as text; a branding without it is a pointer error.
std::wstring DTMInformationText(const CBrandingManager& branding) {
    CComPtr<IXMLDOMNode> information = branding.GetDTMInformation();
    if (!information)
        xmlcom::ThrowPointer();
    return fdtdoc::NodeXml(information);
}

// The VersionInformation name, "" when the element lacks one: two nameless device types match.
std::wstring VersionName(CDeviceType& deviceType) {
    try {
        return deviceType.GetVerInfo_Name();
    } catch (const CBaseException& failure) {
        if (failure.GetErrorCode() != ERR_INVALID_XPATH)
            throw;
    }
    return std::wstring();
}

DWORD OperatingSystemMajorVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    return GetVersionExW(&info) ? info.dwMajorVersion : 0;
}

} // namespace

CDTMCoreImpl::CDTMCoreImpl() {
    m_pDeviceModel = std::make_unique<CHARTDeviceModel>(&m_descriptionServices, &m_generatedLayer);
}

// The model goes first, since it uses the HART access; the documentation event closes before the
// shutdown thread is joined, and the worker stops before the communication it runs on goes.
CDTMCoreImpl::~CDTMCoreImpl() {
    m_pDeviceModel.reset();
    m_documentation.CloseEvent();
    m_communication.JoinShutdownThread();
    m_worker.Stop(false);
}

bool CDTMCoreImpl::Initialize(HMODULE module, IDtm* self) {
    m_settings.dtmFolder = GetModuleDirectory(module);
    ReadSettings();
    m_branding.Initialize(kBrandingFile);
    return CDTMBase::Initialize(module, self);
}

void CDTMCoreImpl::ReadSettings() {
    try {
        CComPtr<IXMLDOMDocument2> settings = GetXMLLoader().LoadFromFile(
            JoinPath(m_settings.dtmFolder, kSettingsFile), false, GetNullNamespaceManager());
        if (CComPtr<IXMLDOMNode> logger = xmlcom::SelectSingleNode(settings, L"//add[@key='Logger']")) {
            m_settings.logLevel = CXMLUtilities::GetAttributeValue(logger, L"", L"LogLevel", true);
            m_settings.logFileName = CXMLUtilities::GetAttributeValue(logger, L"", L"LogFilename", true);
            m_settings.truncate = CXMLUtilities::GetAttributeValue(logger, L"", L"Truncate", true);
        }
        if (CComPtr<IXMLDOMNode> reading =
                xmlcom::SelectSingleNode(settings, L"//add[@key='CyclicParameterReading']"))
            m_settings.cyclicInterval =
                CConversions::to_uint(CXMLUtilities::GetAttributeValue(reading, L"", L"TimeInterval", true));
    } catch (...) {
        // Settings are optional: the defaults and whatever was read stay.
    }
}

void CDTMCoreImpl::Callback_ConfigureLogger() {
    try {
        std::wstring outFile;
        if (OperatingSystemMajorVersion() >= 6) {
            const std::wstring& fileName = m_settings.logFileName;
            const size_t separator = fileName.find(L'\\');
            const std::wstring filePart =
                separator == std::wstring::npos ? fileName : fileName.substr(separator + 1);
            const std::wstring folder = GetAppDataFolder() + L"\\" + kLogFolder;
            outFile = JoinPath(folder, filePart);
            CreateDirectoryPath(folder);
        } else {
            outFile = JoinPath(m_settings.dtmFolder, m_settings.logFileName);
        }
        // Escaped, so that a file name with a quote or an ampersand still configures the logger.
        GetLogger().Configure(L"<Configuration outFile='" + EscapeXmlText(outFile) + L"' truncate='" +
                              EscapeXmlText(m_settings.truncate) + L"' logLevel='" +
                              EscapeXmlText(m_settings.logLevel) + L"'/>");
    } catch (...) {
        // Without its configuration the logger keeps its defaults; the DTM works on.
    }
}

bool CDTMCoreImpl::Callback_IsDeviceTypeSupported(CDeviceType& deviceType) {
    std::unique_ptr<CDTMInformationDocument> information = CreateDTMInformationDocument();
    information->LoadTemplate(DTMInformationText(m_branding));
    const std::wstring name = VersionName(deviceType);
    const LONG count = information->GetDeviceTypeCount();
    for (LONG index = 0; index < count; ++index) {
        CDeviceType supported;
        if (information->GetDeviceType(index, supported) && VersionName(supported) == name)
            return true;
    }
    return false;
}

void CDTMCoreImpl::Callback_FillInformationDocument(CDTMInformationDocumentImpl& document) {
    document.LoadTemplate(DTMInformationText(m_branding));
    CDeviceType first;
    if (document.GetDeviceType(0, first))
        first.AddDeviceIcon(kIconWithoutState, m_branding.GetDeviceIconPath(first.GetVerInfo_Name()));
    OutputDebugStringW(document.GetXML().c_str());
}

void CDTMCoreImpl::Callback_SetDeviceType(CDeviceType& deviceType) {
    // A load that failed after taking the device type leaves the registrations and the started
    // model behind; a later InitNew must not add them again.
    RegisterOwnFunctions();
    const std::wstring name = VersionName(deviceType);
    m_items.SetDeviceTypeName(name);
    m_tag.SetValue(name);
    m_slaveAddress.SetSlaveAddress(0);
    if (!m_modelPrepared)
        PrepareDeviceModel(deviceType);
    LinkSlaveAddressWithDeviceModel();
    if (m_partsRegistered)
        return;
    CPersistenceManager& persistence = GetPersistenceManager();
    persistence.RegisterPart(&m_tag);
    persistence.RegisterPart(&m_slaveAddress);
    if (IPersistenceService* service = m_pDeviceModel ? m_pDeviceModel->GetPersistenceService() : nullptr)
        if (IPersistence* model = service->GetPersistence())
            persistence.RegisterPart(model);
    CStateTracker& tracker = GetStateMachine().GetStateTracker();
    tracker.AddTransitionObserver(DTM_STATE_COMMUNICATION_SET, DTM_STATE_CONFIGURED, this);
    tracker.AddTransitionObserver(DTM_STATE_CONFIGURED, DTM_STATE_COMMUNICATION_SET, this);
    tracker.AddObserver(DTM_STATE_EXISTING_CREATED, this);
    m_partsRegistered = true;
}

namespace {

// The process values: what the device measures and the user interfaces show as numbers. Only what
// can be read can be observed.
void ObserveProcessValues(const CVirtualMemory& online, IObserveService& observe) {
    std::vector<LONG> readable;
    // In id order, as the store keeps them.
    online.GetReadableParameters(readable);
    for (LONG id : readable) {
        const CPrimitiveParameter* parameter = online.GetPrimitiveParameter(id);
        const LONG type = parameter->GetDataType();
        if (parameter->IsDynamic() && parameter->IsVisible() && (type == EFloat || type == EDouble))
            observe.AddParameter(id);
    }
}

} // namespace

void CDTMCoreImpl::PrepareDeviceModel(CDeviceType& deviceType) {
    auto* model = dynamic_cast<CHARTDeviceModel*>(m_pDeviceModel.get());
    if (!model) {
        SignalError(L"No Device Model available. DTM won't work.");
        return;
    }
    // A second start-up of the model is refused, so a failure here is not tried again.
    m_modelPrepared = true;
    model->InitializeFromBaseLibrary(GetDTMBase(), &m_communication.HartAccess(), kMenuBuilderUI, &deviceType,
                                     kOfflineProgId, kOnlineProgId, &m_identity);
    if (auto* documentation = dynamic_cast<CDocumentationService*>(model->GetDocumentationService())) {
        documentation->AddDocumentationForDataSet(2, kOfflineStore, L"Offline UI", L"offline section");
        documentation->AddDocumentationForDataSet(3, kOnlineStore, L"Online UI", L"online section");
    }
    if (IUIService* ui = model->GetUIService()) {
        ui->SetBrandingManager(&m_branding);
        ui->SetValidityPeriod(10);
    }
    if (CVirtualMemory* online = model->GetParameters()->GetStore(kOnlineStore)) {
        online->AddNotificationKey(L"Wendrake.UICtrl");
        if (IObserveService* observe = model->GetObserveService())
            ObserveProcessValues(*online, *observe);
    }
}

std::wstring CDTMCoreImpl::Callback_GetTag() {
    return m_tag.GetValue();
}

bool CDTMCoreImpl::Callback_ApplyParameterDocument(CDTMParameterDocumentImpl& document) {
    const std::wstring text = document.GetXML();
    // Checked first: a document that cannot give the address must leave tag and address alone.
    {
        CSlaveAddressInfo candidate;
        candidate.Parse(text);
        candidate.GetSlaveAddress();
    }
    bool changed = m_tag.SetValue(document.GetTag());
    std::optional<BYTE> before;
    try {
        before = m_slaveAddress.GetSlaveAddress();
    } catch (const CBaseException&) {
        // No address yet: any address read is a change.
    }
    m_slaveAddress.Parse(text);
    if (!before || m_slaveAddress.GetSlaveAddress() != *before)
        changed = true;
    LinkSlaveAddressWithDeviceModel();
    if (IExportService* exporter = m_pDeviceModel ? m_pDeviceModel->GetExportService() : nullptr)
        exporter->ImportVariables(&document);
    return changed;
}

std::wstring CDTMCoreImpl::Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                                       const std::wstring& protocolId) {
    CComPtr<IXMLDOMNode> identification =
        m_branding.GetDeviceIdentInformation(VersionName(deviceType), protocolId);
    if (!identification)
        xmlcom::ThrowPointer();
    return fdtdoc::NodeXml(identification);
}

void CDTMCoreImpl::OnStateChanged(LONG, LONG newState, const std::wstring&) {
    if (newState == DTM_STATE_EXISTING_CREATED)
        LinkSlaveAddressWithDeviceModel();
    SignalFunctionChanged();
}

bool CDTMCoreImpl::ExecuteDeviceCommand(LONG kind, const std::wstring& text) {
    if (kind != kDeviceCommandKind)
        return false;
    // The HART communication service reads the command's document from the second text.
    CCommunicationRequest request(kExecuteCommandRequest, text, std::wstring());
    if (CCommunicationService* communication =
            m_pDeviceModel ? m_pDeviceModel->GetCommunicationService() : nullptr)
        communication->HandleCommunicationRequest(&request);
    return true;
}

void CDTMCoreImpl::ExecuteCommand(CommandRequest* request) {
    try {
        switch (request->kind) {
        case COMMAND_EDIT_ACTION:
            ExecuteEditAction(request);
            break;
        case COMMAND_DOCUMENTATION:
            HandlePrintRequest(request);
            break;
        case COMMAND_DEVICE_METHOD:
            ExecuteMethod(request->text, request->methodCaller);
            break;
        case COMMAND_ATTACH_COMMUNICATION:
            m_communication.Attach();
            break;
        case COMMAND_DETACH_COMMUNICATION:
            m_communication.Detach();
            break;
        case COMMAND_CLOSE_CONNECTION:
            CloseConnection();
            break;
        default:
            break;
        }
    } catch (...) {
        // The worker must survive whatever an executor lets out.
        LogCaughtException(L"CDTMCoreImpl::ExecuteCommand", DTM_SOURCE_FILE, __LINE__, GetTag());
    }
}

bool CDTMCoreImpl::Callback_SetCommunication() {
    m_identity.Forget();
    if (IOnlineConsistencyService* consistency =
            m_pDeviceModel ? m_pDeviceModel->GetOnlineConsistencyService() : nullptr)
        consistency->ClearConsistent();
    return m_communication.SetCommunication(
        [this] { return std::pair<std::wstring, BYTE>(m_tag.GetValue(), m_slaveAddress.GetSlaveAddress()); });
}

void CDTMCoreImpl::Callback_GetClassID(CLSID* classId) {
    if (classId)
        *classId = kDTMClassId;
}

void CDTMCoreImpl::Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) {
    document.SetBusInformation(m_slaveAddress);
    if (IExportService* exporter = m_pDeviceModel ? m_pDeviceModel->GetExportService() : nullptr)
        exporter->ExportVariables(&document);
}

void CDTMCoreImpl::LinkSlaveAddressWithDeviceModel() {
    if (!m_pDeviceModel)
        return;
    try {
        const BYTE address = m_slaveAddress.GetSlaveAddress();
        CVirtualMemory* offline = m_pDeviceModel->GetParameters()->GetStore(CParameters::OFFLINE_STORE);
        offline->GetCheckedParameter(kSlaveAddressParameter)->GetValueWrapper()->SetUChar(address);
        offline->GetBufferAdministration()->Commit();
    } catch (...) {
        const CBaseException failure = ConvertCaughtException(
            L"CDTMCoreImpl::LinkSlaveAddressWithDeviceModel", DTM_SOURCE_FILE, __LINE__);
        GetLogger().Log(LOG_LEVEL_ERROR, DTM_LOCATION(L"CDTMCoreImpl::LinkSlaveAddressWithDeviceModel"),
                        failure.GetLocation(), failure.GetDescription(), failure.GetMessage());
    }
}
