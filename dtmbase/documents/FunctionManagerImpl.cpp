#include "dtmbase/documents/FunctionManagerImpl.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/Translator.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/documents/DTMBaseCallback.h"
#include "dtmbase/documents/DocumentXml.h"
#include "dtmbase/documents/Function.h"
#include "fdtenums/FdtEnums.h"
#include "platform/com/Activation.h"
#include "platform/com/Memory.h"

#include <exception>

using xmlcom::Check;

#define MANAGER_LOCATION(operation) L"CFunctionManagerImpl::" operation

namespace {

const wchar_t kFunctionsNamespace[] = L"x-schema:DTMFunctionsSchema.xml";
const wchar_t kApplicationIdNamespace[] = L"x-schema:FDTApplicationIdSchema.xml";

const wchar_t kDefaultTemplate[] =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' >\t<Functions label='---' fdt:name='' help=''>\t"
    L"</Functions></FDT>";

const wchar_t kFunctionCallTemplate[] =
    L"<?xml version='1.0'?>\t\t <FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
    L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' >\t\t <FDTFunctionCall func:functionId='' "
    L"ops:operationPhase='' />\t\t </FDT>";

std::wstring IdText(LONG functionId) {
    return CConversions::to_string(static_cast<long>(functionId));
}

std::wstring Flag(bool value) {
    return value ? L"1" : L"0";
}

std::wstring ElementsOf(LONG functionId) {
    return L"//*[@functionId='" + IdText(functionId) + L"']";
}

// Sets the attribute the query selects below the node, only where it exists.
void UpdateExisting(IXMLDOMNode* node, const wchar_t* query, const std::wstring& value) {
    if (CComPtr<IXMLDOMNode> attribute = xmlcom::SelectSingleNode(node, query))
        Check(attribute->put_nodeValue(CComVariant(value)), attribute.p);
}

std::wstring OperationPhaseText(LONG phase) {
    return fdtenums::OperationPhaseToString(static_cast<int>(phase));
}

} // namespace

CFunctionManagerImpl::CFunctionManagerImpl() = default;

CFunctionManagerImpl::~CFunctionManagerImpl() {
    m_functions.clear();
    m_document = nullptr;
}

void CFunctionManagerImpl::Initialize(IDTMStatus* status, IDTMNotification* notification,
                                      IUIControlRegistry* uiManager, IDTMBaseCallback* owner) {
    m_status = status;
    m_notification = notification;
    m_uiManager = uiManager;
    m_owner = owner;
    m_document = GetXMLLoader().LoadFromString(kDefaultTemplate, false, GetFdtCommonNamespaceManager());
}

// ---- registration ----

void CFunctionManagerImpl::RequireFreeId(LONG functionId) const {
    if (m_functions.count(functionId))
        throw CBaseException(DTM_LOCATION(MANAGER_LOCATION(L"RegisterFunction")), ERR_INVALID_KEY, L"");
}

void CFunctionManagerImpl::RegisterFunction(IFunction* entry) {
    std::unique_ptr<IFunction> owned(entry);
    if (!owned)
        return;
    const LONG id = owned->GetId();
    RequireFreeId(id);
    if (auto* base = dynamic_cast<CFunctionBase*>(owned.get()))
        base->SetStatus(m_status);
    m_functions[id] = std::move(owned);
}

IFunction* CFunctionManagerImpl::FindEntry(LONG functionId) const {
    auto found = m_functions.find(functionId);
    return found == m_functions.end() ? nullptr : found->second.get();
}

CComPtr<IXMLDOMElement> CFunctionManagerImpl::WriteFunctionElement(
    const wchar_t* name, const std::vector<std::pair<std::wstring, std::wstring>>& attributes) {
    if (!m_document)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMElement> element = fdtdoc::NewElement(m_document, name, kFunctionsNamespace);
    for (const auto& [attribute, value] : attributes)
        CXMLUtilities::SetAttributeValue(element, L"", attribute, value);
    CComPtr<IXMLDOMElement> status = fdtdoc::NewElement(m_document, L"Status", kFunctionsNamespace);
    for (const wchar_t* flag : {L"toggle", L"checked", L"hidden", L"enabled", L"separator"})
        CXMLUtilities::SetAttributeValue(status, L"", flag, L"0");
    CXMLUtilities::InsertNode(element, status, false, false);
    CXMLUtilities::InsertNodeAt(m_document, L"//Functions", element, false, false);
    return element;
}

// The attributes of a Function element in the order the frame reads them.
static std::vector<std::pair<std::wstring, std::wstring>> FunctionAttributes(LONG functionId, bool printable,
                                                                             bool hasGui) {
    const std::wstring id = IdText(functionId);
    std::vector<std::pair<std::wstring, std::wstring>> attributes = {{L"fdt:name", id},
                                                                     {L"help", L""},
                                                                     {L"printable", Flag(printable)},
                                                                     {L"label", L""},
                                                                     {L"hasGUI", Flag(hasGui)}};
    if (hasGui)
        attributes.emplace_back(L"resizable", L"1");
    attributes.emplace_back(L"functionId", id);
    return attributes;
}

IFunction* CFunctionManagerImpl::AddFunction(LONG functionId, const std::wstring& labelKey, LONG availability,
                                             bool printable) {
    RequireFreeId(functionId);
    WriteFunctionElement(L"Function", FunctionAttributes(functionId, printable, false));
    auto* entry = new CFunctionBase(functionId);
    RegisterFunction(entry);
    entry->SetAvailability(availability);
    entry->SetLabel(labelKey);
    return entry;
}

IFunction* CFunctionManagerImpl::AddActiveXFunction(LONG functionId, const std::wstring& labelKey,
                                                    const std::wstring& progId, LONG availability,
                                                    bool printable) {
    RequireFreeId(functionId);
    WriteFunctionElement(L"Function", FunctionAttributes(functionId, printable, true));
    auto* entry = new CFunctionActiveX(functionId, progId, m_uiManager);
    RegisterFunction(entry);
    entry->SetAvailability(availability);
    entry->SetLabel(labelKey);
    return entry;
}

IFunction* CFunctionManagerImpl::AddStandardFunction(LONG functionId, LONG applicationId,
                                                     const std::wstring& progId, LONG availability,
                                                     bool printable) {
    RequireFreeId(functionId);
    const std::wstring id = IdText(functionId);
    CComPtr<IXMLDOMElement> element =
        WriteFunctionElement(L"StandardFunction", {{L"fdt:name", id},
                                                   {L"help", L""},
                                                   {L"printableStandardFunction", Flag(printable)},
                                                   {L"functionId", id}});
    CComPtr<IXMLDOMElement> application =
        fdtdoc::NewElement(m_document, L"appId:ApplicationId", kApplicationIdNamespace);
    CXMLUtilities::SetAttributeValue(application, L"", L"applicationId",
                                     fdtenums::ApplicationIdToString(static_cast<int>(applicationId)));
    CXMLUtilities::InsertNode(element, application, false, false);
    auto* entry = new CFunctionActiveX(functionId, progId, m_uiManager);
    RegisterFunction(entry);
    entry->SetAvailability(availability);
    return entry;
}

// ---- the functions document ----

LONG CFunctionManagerImpl::GetOperationPhase(const std::wstring& operationPhaseDocument) {
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(operationPhaseDocument, false, GetFdtCommonNamespaceManager());
        GetXMLLoader().CheckNamespace(document, L"x-schema:FDTOperationPhaseSchema.xml");
        int phase = 0;
        fdtenums::StringToOperationPhase(CXMLUtilities::GetNodeValue(document, L"//@operationPhase", false),
                                         phase);
        return phase;
    }
    DTM_CATCH_AND_CONVERT(MANAGER_LOCATION(L"GetOperationPhase"))
}

void CFunctionManagerImpl::UpdateStates(LONG operationPhase) {
    if (!m_document)
        xmlcom::ThrowPointer();
    for (const auto& [id, entry] : m_functions) {
        for (const auto& node : fdtdoc::SelectNodes(m_document, ElementsOf(id))) {
            UpdateExisting(node, L"Status/@enabled", Flag(entry->IsEnabled(operationPhase)));
            UpdateExisting(node, L"Status/@visible", Flag(entry->IsVisible(operationPhase)));
            UpdateExisting(node, L"Status/@checked", Flag(entry->IsChecked(operationPhase)));
            if (entry->HasLabel())
                UpdateExisting(node, L"./@label", entry->GetLabel());
        }
    }
}

std::wstring CFunctionManagerImpl::GetXML(const std::wstring& operationPhaseDocument) {
    if (!m_document)
        throw CBaseException(DTM_LOCATION(MANAGER_LOCATION(L"GetXML")), ERR_CLASS_NOT_INITIALIZED, L"");
    try {
        const LONG phase = GetOperationPhase(operationPhaseDocument);
        UpdateStates(phase);
        if (m_owner)
            m_owner->Callback_GetFunctions(m_document, phase);
        return fdtdoc::NodeXml(m_document);
    }
    DTM_CATCH_AND_CONVERT(MANAGER_LOCATION(L"GetXML"))
}

void CFunctionManagerImpl::LoadTemplate(const std::wstring& xml) {
    try {
        m_document = GetXMLLoader().LoadFromString(xml, false, GetFdtCommonNamespaceManager());
        Translate();
    }
    DTM_CATCH_AND_CONVERT(MANAGER_LOCATION(L"LoadTemplate"))
}

void CFunctionManagerImpl::LoadTemplateFromFile(const std::wstring& path) {
    try {
        m_document = GetXMLLoader().LoadFromFile(path, false, GetFdtCommonNamespaceManager());
        Translate();
    }
    DTM_CATCH_AND_CONVERT(MANAGER_LOCATION(L"LoadTemplateFromFile"))
}

void CFunctionManagerImpl::Translate() {
    try {
        CTranslator().TranslateAttributeValues(m_document);
    }
    DTM_CATCH_AND_CONVERT(MANAGER_LOCATION(L"Translate"))
}

void CFunctionManagerImpl::CheckFunctionAvailable(LONG functionId, bool printable) {
    bool available = false;
    try {
        if (!m_document)
            xmlcom::ThrowPointer();
        if (CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(m_document, ElementsOf(functionId))) {
            const auto is = [&](const wchar_t* query) {
                return CXMLUtilities::GetNodeValue(node, query, false) == L"1";
            };
            available = printable ? is(L"./@printable") || is(L"./@printableStandardFunction")
                                  : is(L"./Status/@enabled");
        }
    } catch (...) {
        LogCaughtException(MANAGER_LOCATION(L"CheckFunctionAvailable"), DTM_SOURCE_FILE, __LINE__);
        available = false;
    }
    if (!available)
        throw CBaseException(DTM_LOCATION(MANAGER_LOCATION(L"CheckFunctionAvailable")),
                             ERR_FUNCTION_NOT_FOUND, IdText(functionId));
}

// ---- function calls ----

LONG CFunctionManagerImpl::GetFunctionId(const std::wstring& functionCall) {
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(functionCall, true, GetFdtCommonNamespaceManager());
        GetXMLLoader().CheckNamespace(document, L"x-schema:DTMFunctionCallSchema.xml");
        CComPtr<IXMLDOMNode> id = xmlcom::SelectSingleNode(document, L"//@func:functionId");
        if (!id)
            return 0;
        CComVariant value = xmlcom::NodeValue(id);
        CComVariant number;
        HRESULT hr = VariantChangeType(&number, &value, 0, VT_I4);
        if (FAILED(hr))
            _com_issue_error(hr);
        return number.lVal;
    }
    DTM_CATCH_AND_CONVERT(MANAGER_LOCATION(L"GetFunctionId"))
}

std::wstring CFunctionManagerImpl::CreateFunctionCall(LONG functionId, LONG operationPhase,
                                                      LONG applicationId) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(kFunctionCallTemplate, false, GetFdtCommonNamespaceManager());
    CComPtr<IXMLDOMNode> call = xmlcom::SelectSingleNode(document, L"//FDTFunctionCall");
    CXMLUtilities::SetAttributeValue(call, L"", L"func:functionId",
                                     CConversions::to_string(static_cast<int>(functionId)));
    CXMLUtilities::SetAttributeValue(call, L"", L"ops:operationPhase", OperationPhaseText(operationPhase));
    if (applicationId != 0) {
        CComPtr<IXMLDOMElement> application =
            fdtdoc::NewElement(document, L"appId:ApplicationId", kApplicationIdNamespace);
        CXMLUtilities::SetAttributeValue(application, L"", L"applicationId",
                                         fdtenums::ApplicationIdToString(static_cast<int>(applicationId)));
        CXMLUtilities::InsertNode(call, application, false, false);
    }
    return fdtdoc::NodeXml(document);
}

std::wstring CFunctionManagerImpl::GetFunctionCall(LONG functionId, bool check, LONG operationPhase,
                                                   LONG applicationId) {
    if (check)
        CheckFunctionAvailable(functionId, false);
    return CreateFunctionCall(functionId, operationPhase, applicationId);
}

std::wstring CFunctionManagerImpl::GetPrintFunctionCall(LONG functionId, bool check, LONG operationPhase,
                                                        LONG applicationId) {
    if (check)
        CheckFunctionAvailable(functionId, true);
    return CreateFunctionCall(functionId, operationPhase, applicationId);
}

void CFunctionManagerImpl::ExecuteFunction(const std::wstring& invokeId, const std::wstring& functionCall) {
    const LONG id = GetFunctionId(functionCall);
    CheckFunctionAvailable(id, false);
    IFunction* entry = FindEntry(id);
    if (dynamic_cast<IFunctionActiveXInfo*>(entry))
        throw CBaseException(DTM_LOCATION(MANAGER_LOCATION(L"ExecuteFunction")), ERR_FUNCTION_NOT_FOUND,
                             IdText(id) + L" (is user interface!)");
    if (auto* command = dynamic_cast<IFunctionCommand*>(entry)) {
        command->Execute(invokeId, m_notification);
        return;
    }
    bool result = false;
    bool handled = false;
    std::exception_ptr failure;
    if (m_owner) {
        try {
            std::wstring message;
            result = m_owner->Callback_ExecuteFunction(id, invokeId, message, &handled);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!handled && m_notification)
        m_notification->SignalFunctionFinished(invokeId, failure ? false : result);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        }
        DTM_CATCH_AND_CONVERT(MANAGER_LOCATION(L"ExecuteFunction"))
    }
}

std::wstring CFunctionManagerImpl::FindActiveXProgId(const std::wstring& functionCall) {
    auto* control = dynamic_cast<IFunctionActiveXInfo*>(FindEntry(GetFunctionId(functionCall)));
    if (!control)
        throw CBaseException(DTM_LOCATION(MANAGER_LOCATION(L"FindActiveXProgId")), ERR_FUNCTION_NOT_FOUND,
                             functionCall);
    return control->GetProgId();
}

std::wstring CFunctionManagerImpl::FindActiveXClassId(const std::wstring& functionCall) {
    const std::wstring progId = FindActiveXProgId(functionCall);
    CLSID classId{};
    if (FAILED(CLSIDFromProgID(progId.c_str(), &classId)))
        throw CBaseException(DTM_LOCATION(MANAGER_LOCATION(L"FindActiveXClassId")),
                             ERR_INVALID_ACTIVEX_PROGID, progId);
    LPOLESTR text = nullptr;
    HRESULT hr = StringFromCLSID(classId, &text);
    if (FAILED(hr))
        _com_issue_error(hr);
    std::wstring braced = text;
    CoTaskMemFree(text);
    return braced.size() >= 2 ? braced.substr(1, braced.size() - 2) : braced;
}
