#include "DeviceModel/Descriptions/UIServiceBase.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "DeviceModel/AuditServiceInterfaces.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Descriptions/ViewBuilder.h"
#include "DeviceModel/ExportServiceInterfaces.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/Services.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"

#include <stdexcept>

using descxml::ForEachSelected;

namespace {

const wchar_t kNoViewBuilder[] = L"Error in CUIServiceBase::GetViewData - there is no view builder available";
const wchar_t kNoDescriptionBuilder[] =
    L"Error in CUIServiceBase::GetParameterDescription - there is no parameter description builder available";

void LogPreEditFailure() {
    try {
        const CBaseException e =
            ConvertCaughtException(L"CUIServiceBase::ExecutePreEditActions", DTM_SOURCE_FILE, __LINE__);
        GetLogger().Log(LOG_LEVEL_ERROR, L"", e.GetLocation(), L"Error in ExecutePreEditActions()",
                        e.GetDescription() + L" " + e.GetMessage());
    } catch (...) {
        // Logging the failure failed too; there is nowhere left to report it.
    }
}

} // namespace

CUIServiceBase::CUIServiceBase(CParameters* parameters, CCommunicationService* communication,
                               ICommonServices* commonServices, IDocumentationService* documentation,
                               IDTMBase* dtmBase, IAuditService* auditService, IOperations* operations)
    : m_pParameters(parameters), m_pCommunication(communication), m_pCommonServices(commonServices),
      m_pDocumentation(documentation), m_pDTMBase(dtmBase), m_pAuditService(auditService),
      m_pOperations(operations) {
    if (!m_pParameters)
        return;
    CVirtualMemory* store = m_pParameters->GetCurrentStore();
    auto descriptions = std::make_unique<CParameterDescriptionBuilder>(store);
    m_viewBuilder = std::make_unique<CViewBuilder>(descriptions.get(), m_pOperations, store);
    m_descriptionBuilder = std::move(descriptions);
}

CUIServiceBase::~CUIServiceBase() = default;

void CUIServiceBase::LogError(const std::wstring& message, const std::wstring& details) {
    if (IDeviceModelLogger* logger = m_pCommonServices ? m_pCommonServices->GetLogger() : nullptr)
        logger->Log(0, message, details);
}

CVirtualMemory* CUIServiceBase::SelectStore(LONG storeId) {
    if (!m_pParameters)
        throw std::runtime_error("No parameter registry");
    CVirtualMemory* store = m_pParameters->GetStore(storeId);
    if (m_viewBuilder)
        m_viewBuilder->SetVirtualMemory(store);
    if (m_descriptionBuilder)
        m_descriptionBuilder->SetVirtualMemory(store);
    return store;
}

void CUIServiceBase::DropBuilders() {
    m_viewBuilder.reset();
    m_descriptionBuilder.reset();
}

std::wstring CUIServiceBase::GetViewData(LONG storeId, const std::wstring& listOfControls) {
    if (!m_viewBuilder) {
        LogError(kNoViewBuilder);
        return L"<ViewData />";
    }
    SelectStore(storeId);
    return m_viewBuilder->GetViewData(listOfControls);
}

std::wstring CUIServiceBase::GetViewData(IUserInfo* user, const std::wstring& progId, LONG storeId,
                                         LONG menuId) {
    if (!m_viewBuilder) {
        LogError(kNoViewBuilder);
        return L"<ViewData />";
    }
    const std::wstring layout = GetMenuLayoutDescription(user, progId, storeId, menuId);
    SelectStore(storeId);
    return m_viewBuilder->GetViewData(layout, menuId);
}

std::wstring CUIServiceBase::GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType) {
    if (!parameterType) {
        LogError(L"Error in CUIServiceBase::GetParameterDescription - the pointer for ParameterType is NULL");
        return L"<ControlData />";
    }
    if (!m_descriptionBuilder) {
        LogError(kNoDescriptionBuilder);
        *parameterType = PARAMETER_TYPE_NOT_A_VALUE;
        return L"<ControlData />";
    }
    auto* custom = dynamic_cast<ICustomParameterDescriptionBuilder*>(m_descriptionBuilder.get());
    if (!custom) {
        LogError(
            L"Error in CUIServiceBase::GetParameterDescription - there is no custom parameter description "
            L"builder available");
        *parameterType = PARAMETER_TYPE_NOT_A_VALUE;
        return L"<ControlData />";
    }
    SelectStore(storeId);
    LONG type = PARAMETER_TYPE_NOT_A_VALUE;
    std::wstring description = custom->GetParameterDescription(parameterId, type);
    *parameterType = type;
    return description;
}

std::wstring CUIServiceBase::GetParameterDescription(LONG storeId, LONG parameterId) {
    if (!m_descriptionBuilder) {
        LogError(kNoDescriptionBuilder);
        return L"<ControlData />";
    }
    SelectStore(storeId);
    return m_descriptionBuilder->GetParameterDescription(parameterId, true);
}

std::wstring CUIServiceBase::SetEngineeringValue(LONG storeId, LONG parameterId, const std::wstring& value) {
    std::wstring message;
    try {
        CAutoLock lock(m_pParameters ? m_pParameters->GetLock() : nullptr);
        if (!m_pParameters)
            throw std::runtime_error("No parameter registry");
        CVirtualMemory* store = m_pParameters->GetStore(storeId);
        CParameterBase* parameter = store->GetParameter(parameterId);
        if (!parameter) {
            message = GetText(L"UISERVICE_NONEXISTENT_PARAM");
            LogError(message, L"ParameterID: " + std::to_wstring(parameterId));
            return message;
        }
        const std::wstring oldValue = parameter->GetEngineeringValue();
        if (parameter->SetFromEngineeringValue(value, message)) {
            message.clear();
            const std::wstring newValue = parameter->GetEngineeringValue();
            IAuditTrailEventBuilder* events = m_pDTMBase ? m_pDTMBase->GetAuditTrailEventBuilder() : nullptr;
            if (events && m_pAuditService)
                m_pAuditService->LogAuditEvent(
                    events->BuildVariableEvent(parameter->GetName(), oldValue, newValue), true);
        } else if (message.empty()) {
            message = GetText(L"UISERVICE_UNKNOWN_FAIL");
        }
    } catch (const std::invalid_argument&) {
        message = GetText(L"UISERVICE_NONEXISTENT_VIEW");
        LogError(L"Error in CUIServiceBase::SetEngineeringValue - there is no parameter description builder "
                 L"available",
                 message);
    } catch (...) {
        message = GetText(L"UISERVICE_UNKNOWN_ERROR");
        LogError(L"Error in CUIServiceBase::SetEngineeringValue - there is no parameter description builder "
                 L"available",
                 message);
    }
    return message;
}

void CUIServiceBase::SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) {
    // The view builder must never keep the builder that goes now.
    if (m_viewBuilder)
        m_viewBuilder->SetParameterDescriptionBuilder(nullptr);
    m_descriptionBuilder.reset();
    if (builder && m_viewBuilder) {
        m_descriptionBuilder.reset(builder);
        m_viewBuilder->SetParameterDescriptionBuilder(builder);
    }
}

void CUIServiceBase::RunPreEditAction(CVirtualMemory* store, const std::wstring& tag) {
    try {
        const LONG id = CConversions::to_long(tag, 10);
        if (!store->Contains(id))
            return;
        if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(store->GetParameter(id)))
            primitive->ExecutePreEditAction();
    } catch (...) {
        // A method name or an unknown parameter as tag has no pre-edit action.
    }
}

void CUIServiceBase::ExecutePreEditActions(LONG storeId, const std::wstring& layout, LONG viewId) {
    try {
        CVirtualMemory* store = SelectStore(storeId);
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(layout, false, GetNullNamespaceManager());
        CComPtr<IXMLDOMNode> view = xmlcom::SelectSingleNode(
            document,
            L"//UILayoutDescription/ApplicationArea/GenericView[@viewId='" + std::to_wstring(viewId) + L"']");
        if (!view)
            return;
        ForEachSelected(view, L".//@tag",
                        [&](IXMLDOMNode* tag) { RunPreEditAction(store, xmlcom::NodeValueText(tag)); });
    } catch (...) {
        LogPreEditFailure();
    }
}

void CUIServiceBase::ExecutePreEditActions(LONG storeId, const std::wstring& listOfControls) {
    try {
        CVirtualMemory* store = SelectStore(storeId);
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(listOfControls, true, GetNullNamespaceManager());
        ForEachSelected(document, L"/ListOfControls/Control", [&](IXMLDOMNode* control) {
            RunPreEditAction(store, CXMLUtilities::GetAttributeValue(control, L"", L"tag", false));
        });
    } catch (...) {
        LogPreEditFailure();
    }
}

void CUIServiceBase::ExecutePostEditAction(LONG storeId, LONG parameterId) {
    CVirtualMemory* store = SelectStore(storeId);
    if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(store->GetParameter(parameterId)))
        primitive->ExecutePostEditAction();
}

void CUIServiceBase::SetValidityPeriod(ULONG seconds) {
    if (m_descriptionBuilder)
        m_descriptionBuilder->SetValidityPeriod(seconds);
}
