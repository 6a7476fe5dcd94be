#include "DeviceModel/Descriptions/DocumentationService.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/DataType.h"
#include "DeviceModel/DocumentationSourceInterfaces.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/NumericParameter.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/XmlEscape.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

using descxml::ForEachSelected;

namespace {

constexpr LONGLONG kOnlineValueAge = 10;

// The failure being handled, as one text for a log entry.
std::wstring CaughtText(const wchar_t* function) {
    const CBaseException e = ConvertCaughtException(function, DTM_SOURCE_FILE, __LINE__);
    return e.GetDescription() + (e.GetMessage().empty() ? L"" : L" " + e.GetMessage());
}

CComPtr<IXMLDOMDocument2> Load(const std::wstring& text) {
    return GetXMLLoader().LoadFromString(text, false, GetNullNamespaceManager());
}

bool IsNumericType(LONG code) {
    return (code >= EUInt8 && code <= 25) || code == EFloat || code == EDouble;
}

std::wstring BitDisplay(const CPrimitiveParameter& parameter) {
    const ULONG value = CConversions::to_ulong(parameter.GetEngineeringValue(), 10);
    switch (parameter.GetDataType()) {
    case EBitEnum8:
        return text::Format(L"0x%02X", value);
    case EBitEnum16:
        return text::Format(L"0x%04X", value);
    case EBitEnum24:
        return text::Format(L"0x%06X", value);
    default:
        return text::Format(L"0x%08X", value);
    }
}

} // namespace

struct CDocumentationService::Walk {
    IUserInfo* user = nullptr;
    std::wstring progId;
    LONG dataSetId = 0;
    CVirtualMemory* store = nullptr;
    CComPtr<IXMLDOMDocument2> layout;
};

CDocumentationService::CDocumentationService(IDTMBase* dtmBase, ICommonServices* commonServices,
                                             CParameters* parameters, IDeviceTypeVersion* deviceType,
                                             IFunctionCatalog* functions,
                                             IDocumentationBuilderFactory* builders,
                                             ICommunication* communication)
    : m_pDTMBase(dtmBase), m_pCommonServices(commonServices), m_pDeviceType(deviceType),
      m_pFunctions(functions), m_pBuilders(builders), m_pParameters(parameters),
      m_pCommunication(communication) {}

CDocumentationService::~CDocumentationService() = default;

void CDocumentationService::LogError(const std::wstring& message, const std::wstring& details) {
    if (IDeviceModelLogger* logger = m_pCommonServices ? m_pCommonServices->GetLogger() : nullptr)
        logger->Log(0, message, details);
}

void CDocumentationService::SignalError(const std::wstring& text) {
    if (IDTMNotification* notification = m_pDTMBase ? m_pDTMBase->GetNotification() : nullptr)
        notification->SignalError(text);
}

// Printing and user documentation -----------------------------------------------------------------

void CDocumentationService::RequestPrint(LONG functionId) {
    try {
        if (!m_pFunctions)
            throw std::runtime_error("No function list");
        m_pFunctions->CheckFunctionAvailable(functionId, true);
        if (IDTMNotification* notification = m_pDTMBase ? m_pDTMBase->GetNotification() : nullptr)
            notification->SignalPrint(functionId, true);
    } catch (...) {
        LogError(L"Error requesting printing.", CaughtText(L"CDocumentationService::RequestPrint"));
    }
}

bool CDocumentationService::RegisterFunctionDocumentation(LONG functionId,
                                                          const std::wstring& documentation) {
    try {
        return m_userDocumentation.emplace(functionId, documentation).second;
    } catch (...) {
        LogError(L"Error registering function documentation.",
                 CaughtText(L"CDocumentationService::RegisterFunctionDocumentation"));
        return false;
    }
}

bool CDocumentationService::UnregisterFunctionDocumentation(LONG functionId) {
    return m_userDocumentation.erase(functionId) != 0;
}

LONG CDocumentationService::GetFunctionCallId(const std::wstring& functionCall) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(functionCall, true, GetNullNamespaceManager());
    return CConversions::to_long(
        CXMLUtilities::GetAttributeValue(document, L"//FDTFunctionCall", L"func:functionId", true), 10);
}

std::wstring CDocumentationService::GetDocumentationForFunctionCall(const std::wstring& functionCall,
                                                                    bool online) {
    LONG functionId = 0;
    try {
        functionId = GetFunctionCallId(functionCall);
    } catch (...) {
        return std::wstring();
    }
    return GetDocumentation(functionId, online);
}

// Building ------------------------------------------------------------------------------------------

std::wstring CDocumentationService::GetDocumentation(LONG functionId, bool online) {
    std::wstring answer;
    std::unique_ptr<IDocumentationBuilder> document;
    try {
        auto user = m_userDocumentation.find(functionId);
        if (user != m_userDocumentation.end()) {
            answer = user->second;
            try {
                GetXMLLoader().LoadFromString(answer, true, GetNullNamespaceManager());
            } catch (const CBaseException& e) {
                LogError(L"Failed to validate user documentation XML", e.GetMessage());
            }
            return answer;
        }
        CDMDocumentation* declared = FindDocumentation(functionId);
        if (!declared || !m_pBuilders)
            return answer;
        document = m_pBuilders->CreateDocumentationBuilder();
        const std::wstring name = m_pDeviceType ? m_pDeviceType->GetVerInfo_Name() : std::wstring();
        const std::wstring version = m_pDeviceType ? m_pDeviceType->GetVerInfo_Version() : std::wstring();
        document->CreateDocument(declared->m_name.empty() ? name + L" " + version : declared->m_name, name,
                                 m_pDeviceType ? m_pDeviceType->GetVerInfo_Vendor() : std::wstring(), version,
                                 m_pDeviceType ? m_pDeviceType->GetVerInfo_Date(0) : std::wstring(), L"");
        if (m_dataSetIds.count(functionId) != 0) {
            WalkLayout(functionId, online, *document);
        } else {
            CVirtualMemory* store = nullptr;
            try {
                store = m_pParameters ? m_pParameters->GetStore(CParameters::OFFLINE_STORE) : nullptr;
            } catch (const std::exception&) {
            }
            if (!store)
                return answer;
            WriteSections(*declared, store, *document);
        }
        answer = document->GetXML();
    } catch (...) {
        LogCaughtException(L"CDocumentationService::GetDocumentation", DTM_SOURCE_FILE, __LINE__);
        SignalError(GetText(L"DOCUMENTATION_SERVICE_CONSTRUCTING_ERROR"));
        // What was built before the failure still goes to the printout.
        try {
            if (answer.empty() && document)
                answer = document->GetXML();
        } catch (...) {
            // The failure is already logged and signalled; the printout stays empty.
        }
    }
    return answer;
}

void CDocumentationService::WriteSections(CDMDocumentation& declared, CVirtualMemory* store,
                                          IDocumentationBuilder& document) {
    if (declared.m_sections.size() > 1) {
        for (LONG id : declared.m_order) {
            CDocumentSection* section = declared.FindSection(id);
            if (!section)
                continue;
            if (section->m_id == 0 && section->m_name.empty())
                section->m_name = L"General";
            document.PushVariableList(section->m_name);
            for (LONG parameterId : section->m_parameters)
                InsertDocumentVariable(parameterId, store, document);
            document.PopVariableList();
        }
    } else if (declared.m_sections.size() == 1) {
        CDocumentSection& section = *declared.m_sections.begin()->second;
        if (!section.m_name.empty())
            CXMLUtilities::SetAttributeValue(document.GetDocument(), L"/FDT/DocumentVariables", L"fdt:name",
                                             section.m_name);
        for (LONG parameterId : section.m_parameters)
            InsertDocumentVariable(parameterId, store, document);
    }
}

void CDocumentationService::WalkLayout(LONG functionId, bool online, IDocumentationBuilder& document) {
    Walk walk;
    walk.dataSetId = m_dataSetIds.at(functionId);
    m_onlineUpload = online && walk.dataSetId == CParameters::ONLINE_STORE;
    if (!m_pParameters || !m_pFunctions || !m_pUIService)
        throw std::runtime_error("The layout walk lacks the registry, the function list or the UI service");
    walk.store = m_pParameters->GetStore(walk.dataSetId);
    walk.progId = m_pFunctions->FindActiveXProgId(m_pFunctions->GetFunctionCall(functionId, false));
    IDTMSession* session = m_pDTMBase ? m_pDTMBase->GetSession() : nullptr;
    walk.user = session ? session->GetUserInfo() : nullptr;
    walk.layout = Load(m_pUIService->GetLayoutDescription(walk.user, walk.progId, walk.dataSetId));
    ForEachSelected(walk.layout, L"//NavigationArea/Entry",
                    [&](IXMLDOMNode* entry) { DocumentEntry(walk, entry, document); });
}

void CDocumentationService::DocumentEntry(Walk& walk, IXMLDOMNode* entry, IDocumentationBuilder& document) {
    const std::wstring label = CXMLUtilities::GetAttributeValue(entry, L"", L"label", false);
    std::wstring viewId = CXMLUtilities::GetAttributeValue(entry, L"", L"assignedApplicationViewId", false);
    if (viewId.empty())
        viewId = L"0";
    document.PushVariableList(label);

    CComPtr<IXMLDOMNode> view;
    if (std::optional<std::wstring> literal = QuoteXPathLiteral(viewId)) {
        const std::wstring query = L"//ApplicationArea/GenericView[@viewId=" + *literal + L"]";
        CComPtr<IXMLDOMDocument2> viewLayout = Load(m_pUIService->GetMenuLayoutDescription(
            walk.user, walk.progId, walk.dataSetId, CConversions::to_long(viewId, 10)));
        view = xmlcom::SelectSingleNode(viewLayout, query);
        if (!view)
            view = xmlcom::SelectSingleNode(walk.layout, query);
    }
    if (view) {
        std::vector<LONG> ids;
        ForEachSelected(view, L".//@tag", [&](IXMLDOMNode* tag) {
            try {
                ids.push_back(CConversions::to_long(xmlcom::NodeValueText(tag), 10));
            } catch (const std::exception&) {
                // Method names and picture tags name no parameter.
            }
        });
        IDTMSession* session = m_pDTMBase ? m_pDTMBase->GetSession() : nullptr;
        if (m_onlineUpload && session && session->HasCommunication())
            m_onlineUpload = UploadParametersForOnlinePrinting(ids, walk.store);
        for (LONG id : ids)
            InsertDocumentVariable(id, walk.store, document);
    }
    ForEachSelected(entry, L"./Entry", [&](IXMLDOMNode* child) { DocumentEntry(walk, child, document); });
    document.PopVariableList();
}

bool CDocumentationService::UploadParametersForOnlinePrinting(const std::vector<LONG>& ids,
                                                              CVirtualMemory* store) {
    for (LONG id : ids) {
        try {
            bool outdated = false;
            {
                CAutoLock lock(store->GetLock());
                outdated = store->Contains(id) && CParameterBase::CurrentTimeStamp() -
                                                          store->GetParameter(id)->GetChangeTimeStamp() >
                                                      kOnlineValueAge;
            }
            if (outdated) {
                if (!m_pCommunication)
                    throw std::runtime_error("No communication service");
                m_pCommunication->ReadParameter(id);
            }
        } catch (...) {
            LogCaughtException(L"CDocumentationService::UploadParametersForOnlinePrinting", DTM_SOURCE_FILE,
                               __LINE__);
            SignalError(GetText(L"ERROR_UPLOAD_PRINT"));
            return false;
        }
    }
    return true;
}

void CDocumentationService::InsertDocumentVariable(LONG parameterId, CVirtualMemory* store,
                                                   IDocumentationBuilder& document) {
    CAutoLock lock(store->GetLock());
    if (!store->Contains(parameterId))
        return;
    auto* parameter = dynamic_cast<CPrimitiveParameter*>(store->GetParameter(parameterId));
    if (!parameter || parameter->GetKind() != KIND_PRIMITIVE || !parameter->IsVisible())
        return;
    try {
        const LONG code = parameter->GetDataType();
        std::wstring display;
        if (code >= EEnum8 && code <= EEnum32) {
            std::wstring key;
            if (auto* enumeration = dynamic_cast<CEnumParameter*>(parameter))
                enumeration->GetDescription(key);
            display = GetText(key);
        } else if (code >= EBitEnum8 && code <= EBitEnum32) {
            display = BitDisplay(*parameter);
        } else {
            display = parameter->GetEngineeringValue();
        }
        document.AddDocumentVariable(GetText(parameter->GetLabel()), display, 0);
        document.AddUnit(parameter->GetUnitText());
        auto* numeric = IsNumericType(code) ? dynamic_cast<CNumericParameter*>(parameter) : nullptr;
        if (!numeric || numeric->IsFullTypeRange())
            return;
        LONG index = 0;
        for (const CNumericRange* range = numeric->GetRanges(); range; range = range->GetNext(), ++index) {
            const bool finite = range->GetMinimum() != -DBL_MAX || range->GetMaximum() != DBL_MAX;
            if (finite)
                document.AddRange(numeric->GetRangeBoundText(index, false),
                                  numeric->GetRangeBoundText(index, true));
        }
    } catch (...) {
        LogError(L"CDocumentationService::InsertDocumentVariable - failed to create <DocumentVariable> for "
                 L"Parameter",
                 CaughtText(L"CDocumentationService::InsertDocumentVariable"));
    }
}

// Declarations --------------------------------------------------------------------------------------

CDMDocumentation* CDocumentationService::FindDocumentation(LONG documentationId) const {
    auto it = m_documentations.find(documentationId);
    return it != m_documentations.end() ? it->second.get() : nullptr;
}

bool CDocumentationService::AddDocumentation(LONG documentationId, const std::wstring& name,
                                             const std::wstring& defaultSectionName) {
    if (FindDocumentation(documentationId))
        return false;
    m_documentations[documentationId] = std::make_unique<CDMDocumentation>(name, defaultSectionName);
    return true;
}

bool CDocumentationService::AddDocumentationForDataSet(LONG documentationId, LONG dataSetId,
                                                       const std::wstring& name,
                                                       const std::wstring& defaultSectionName) {
    if (!AddDocumentation(documentationId, name, defaultSectionName))
        return false;
    m_dataSetIds[documentationId] = dataSetId;
    return true;
}

bool CDocumentationService::AddSection(LONG sectionId, const std::wstring& name, LONG documentationId) {
    CDMDocumentation* documentation = FindDocumentation(documentationId);
    if (!documentation || documentation->FindSection(sectionId))
        return false;
    documentation->m_sections[sectionId] = std::make_unique<CDocumentSection>(sectionId, name);
    documentation->m_order.push_back(sectionId);
    return true;
}

bool CDocumentationService::RemoveSection(LONG sectionId, LONG documentationId) {
    CDMDocumentation* documentation = FindDocumentation(documentationId);
    if (!documentation || !documentation->FindSection(sectionId))
        return false;
    documentation->m_sections.erase(sectionId);
    auto it = std::find(documentation->m_order.begin(), documentation->m_order.end(), sectionId);
    if (it != documentation->m_order.end())
        documentation->m_order.erase(it);
    return true;
}

bool CDocumentationService::AddParameter(LONG parameterId, LONG documentationId, LONG sectionId) {
    CDMDocumentation* documentation = FindDocumentation(documentationId);
    if (!documentation)
        return false;
    if (CDocumentSection* section = documentation->FindSection(sectionId))
        section->m_parameters.push_back(parameterId);
    return true;
}

bool CDocumentationService::RemoveParameter(LONG parameterId, LONG documentationId, LONG sectionId) {
    CDMDocumentation* documentation = FindDocumentation(documentationId);
    CDocumentSection* section = documentation ? documentation->FindSection(sectionId) : nullptr;
    if (!section)
        return false;
    std::erase(section->m_parameters, parameterId);
    return true;
}

void CDocumentationService::SetDefaultSectionName(const std::wstring& name, LONG documentationId) {
    CDMDocumentation* documentation = FindDocumentation(documentationId);
    if (CDocumentSection* section = documentation ? documentation->FindSection(0) : nullptr)
        section->m_name = name;
}
