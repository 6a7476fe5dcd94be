#include "DeviceModel/ExportServiceBase.h"

#include "DeviceModel/AuditServiceInterfaces.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/NumericParameter.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/LanguageSupport.h"
#include "common/XMLComHelpers.h"
#include "common/XMLUtilities.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

namespace {

constexpr const wchar_t* FdtNamespace = L"x-schema:FDTDataTypesSchema.xml";

// How a data type travels in the document; codes without a row are neither exported nor imported.
enum class ValueForm { None, Number, Enumeration, BitEnumeration, String, Time };

struct TypeRow {
    ValueForm form;
    const wchar_t* dataType;
    const wchar_t* importQuery;
    const wchar_t* importAttribute;
    const wchar_t* importFailure;
};

TypeRow RowFor(LONG code) {
    static const wchar_t* NumberQuery = L".//fdt:NumberData";
    static const wchar_t* NumberFailure = L"Error setting numeric parameter";
    switch (code) {
    case EUInt8:
    case EUInt16:
    case EUInt24:
    case EUInt32:
    case EInt8:
    case EInt16:
    case EInt24:
    case EInt32:
        return {ValueForm::Number, L"int", NumberQuery, L"number", NumberFailure};
    case EFloat:
        return {ValueForm::Number, L"float", NumberQuery, L"number", NumberFailure};
    case EDouble:
        return {ValueForm::Number, L"double", NumberQuery, L"number", NumberFailure};
    case EEnum8:
        return {ValueForm::Enumeration, L"enumerator",
                L".//fdt:Value/fdt:Variant/fdt:EnumeratorVariable/fdt:Variable/fdt:EnumeratorEntry", L"index",
                L"Error setting enum parameter"};
    case EBitEnum8:
    case EBitEnum16:
    case EBitEnum32:
        return {ValueForm::BitEnumeration, L"bitEnumerator",
                L".//fdt:Value/fdt:Variant/fdt:BitEnumeratorVariable/fdt:BitVariable/fdt:EnumeratorEntry",
                L"index", L"Error setting bit enum parameter"};
    case EPackedAscii:
        return {ValueForm::String, L"packedAscii", L".//fdt:Value/fdt:Variant/fdt:StringData", L"string",
                L"Error setting string parameter"};
    case EAscii:
        return {ValueForm::String, L"ascii", L".//fdt:Value/fdt:Variant/fdt:StringData", L"string",
                L"Error setting string parameter"};
    case EDate:
        return {ValueForm::Time, L"date", L".//fdt:Value/fdt:Variant/fdt:TimeData", L"time",
                L"Error setting date parameter"};
    default:
        return {ValueForm::None, L"", L"", L"", L""};
    }
}

CComPtr<IXMLDOMElement> CreateElement(IXMLDOMDocument* document, const std::wstring& name,
                                      const std::wstring& namespaceUri) {
    CComPtr<IXMLDOMNode> node;
    CComBSTR nameText(name);
    CComBSTR uriText(namespaceUri);
    xmlcom::Check(document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), nameText, uriText, &node),
                  document);
    CComPtr<IXMLDOMElement> element;
    if (!node || FAILED(node.QueryInterface(&element)) || !element)
        xmlcom::ThrowPointer();
    return element;
}

CComPtr<IXMLDOMElement> CreateFdtElement(IXMLDOMDocument* document, const std::wstring& localName) {
    return CreateElement(document, L"fdt:" + localName, FdtNamespace);
}

void SetAttribute(IXMLDOMElement* element, const std::wstring& name, const std::wstring& value) {
    CComBSTR nameText(name);
    xmlcom::Check(element->setAttribute(nameText, CComVariant(value)), element);
}

void Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
    CXMLUtilities::InsertNode(parent, child, false, false);
}

CComPtr<IXMLDOMElement> AppendFdtChild(IXMLDOMDocument* document, IXMLDOMNode* parent,
                                       const std::wstring& name) {
    CComPtr<IXMLDOMElement> child = CreateFdtElement(document, name);
    Append(parent, child);
    return child;
}

bool IsUnbounded(const CNumericRange& range) {
    return range.GetMinimum() == -DBL_MAX && range.GetMaximum() == DBL_MAX;
}

bool IsSignedCode(LONG code) {
    return code >= EInt8 && code <= EInt32;
}

// A range limit as the parameter writes its own limit texts: in display units, formatted as a value.
std::wstring LimitText(CNumericParameter* parameter, DOUBLE limit) {
    const CNumericOptions* options = parameter->GetOptions();
    const DOUBLE display =
        options->m_conversion ? options->m_conversion->DisplayFromRaw(limit) : limit * options->m_factor;
    const LONG code = parameter->GetDataType();
    if (code == EFloat || code == EDouble)
        return CNumericParameter::FormatFloatValue(display, options->GetEditFormat());
    return CNumericParameter::FormatIntegerValue(display, options->GetEditFormat(), IsSignedCode(code));
}

} // namespace

CExportServiceBase::CExportServiceBase(CParameters* registry, IAuditService* auditService,
                                       ICommonServices* commonServices, IDTMNotification* notification)
    : m_pCommonServices(commonServices), m_pRegistry(registry), m_pAuditService(auditService),
      m_pNotification(notification) {}

bool CExportServiceBase::RegisterParameter(LONG id) {
    if (!m_registered.insert(id).second)
        return false;
    m_exportOrder.push_back(id);
    return true;
}

void CExportServiceBase::ExportVariables(IDTMParameterDocument* document) {
    const wchar_t* failure = L"Error during export variables in parameter document.";
    try {
        CCurrentStoreScope offline(*m_pRegistry, CParameters::OFFLINE_STORE);
        try {
            CComPtr<IXMLDOMDocument> dom = document ? document->GetDocument() : nullptr;
            if (dom) {
                if (CComPtr<IXMLDOMNode> old = xmlcom::SelectSingleNode(dom, L"//ExportedVariables"))
                    CXMLUtilities::RemoveXMLElement(old);
                if (!m_exportOrder.empty())
                    WriteVariables(dom);
            }
        } catch (const CBaseException& e) {
            LogError(failure, e.GetMessage());
        } catch (...) {
            LogError(failure, std::wstring());
        }
    } catch (...) {
        // Without an offline store there is nothing to export.
        LogError(failure, std::wstring());
    }
}

void CExportServiceBase::WriteVariables(IXMLDOMDocument* document) {
    CComPtr<IXMLDOMNode> exported = xmlcom::SelectSingleNode(document, L"//ExportedVariables");
    if (!exported) {
        CComPtr<IXMLDOMElement> root;
        xmlcom::Check(document->get_documentElement(&root), document);
        if (!root)
            xmlcom::ThrowPointer();
        CComBSTR rootNamespace;
        xmlcom::Check(root->get_namespaceURI(&rootNamespace), root.p);
        CComPtr<IXMLDOMElement> created = CreateElement(document, L"ExportedVariables", rootNamespace.str());
        CXMLUtilities::InsertNodeAt(document, L"/FDT/DtmDevice", created, false, false);
        CXMLUtilities::InsertNode(created, CreateFdtElement(document, L"DtmVariables"), false, true);
        exported = created.p;
    }
    CComPtr<IXMLDOMNode> variables =
        xmlcom::SelectSingleNode(document, L"//ExportedVariables/fdt:DtmVariables");
    if (!variables) {
        CComPtr<IXMLDOMElement> created = CreateFdtElement(document, L"DtmVariables");
        CXMLUtilities::InsertNode(exported, created, false, true);
        variables = created.p;
    }
    if (!xmlcom::SelectSingleNode(variables, L"@name"))
        CXMLUtilities::SetAttributeValue(variables, L"", L"name", L"DTM Variables");

    CVirtualMemory* store = m_pRegistry->GetCurrentStore();
    for (LONG id : m_exportOrder) {
        // The store logs an unknown id itself; such an id has nothing to export.
        if (!store->Contains(id))
            continue;
        WriteVariable(document, variables, store->GetParameter(id));
    }
}

void CExportServiceBase::WriteVariable(IXMLDOMDocument* document, IXMLDOMNode* variables,
                                       CParameterBase* parameter) {
    CComPtr<IXMLDOMElement> variable = CreateFdtElement(document, L"DtmVariable");
    SetAttribute(variable, L"name", parameter->GetName());
    CComPtr<IXMLDOMElement> value = AppendFdtChild(document, variable, L"Value");
    AppendFdtChild(document, value, L"Variant");

    const std::wstring unit = parameter->GetUnitText();
    if (!unit.empty()) {
        CComPtr<IXMLDOMElement> unitElement = AppendFdtChild(document, variable, L"Unit");
        CComPtr<IXMLDOMElement> enumerator = AppendFdtChild(document, unitElement, L"EnumeratorVariable");
        CComPtr<IXMLDOMElement> inner = AppendFdtChild(document, enumerator, L"Variable");
        CComPtr<IXMLDOMElement> entry = AppendFdtChild(document, inner, L"EnumeratorEntry");
        SetAttribute(entry, L"index", L"1");
        SetAttribute(entry, L"name", unit);
    }

    bool written = false;
    if (parameter->GetKind() == KIND_PRIMITIVE)
        written = WriteTypedValue(document, variable, static_cast<CPrimitiveParameter*>(parameter));

    CComPtr<IXMLDOMElement> status = AppendFdtChild(document, variable, L"StatusInformation");
    SetAttribute(status, L"readAccess", L"1");
    SetAttribute(status, L"writeAccess", L"0");
    CComPtr<IXMLDOMElement> statusEntry = CreateFdtElement(document, L"EnumeratorEntry");
    SetAttribute(statusEntry, L"index", L"0");
    SetAttribute(statusEntry, L"name", L"");
    CXMLUtilities::InsertNode(status, statusEntry, false, true);

    if (written)
        Append(variables, variable);
}

bool CExportServiceBase::WriteTypedValue(IXMLDOMDocument* document, IXMLDOMElement* variable,
                                         CPrimitiveParameter* parameter) {
    const TypeRow row = RowFor(parameter->GetDataType());
    if (row.form == ValueForm::None)
        return false;
    CComPtr<IXMLDOMNode> variantNode = xmlcom::SelectSingleNode(variable, L"./fdt:Value/fdt:Variant");
    CComPtr<IXMLDOMElement> variant;
    if (!variantNode || FAILED(variantNode.QueryInterface(&variant)) || !variant)
        xmlcom::ThrowPointer();

    switch (row.form) {
    case ValueForm::Number:
        WriteNumber(document, variable, variant, parameter);
        break;
    case ValueForm::Enumeration: {
        auto* enumeration = dynamic_cast<CEnumParameter*>(parameter);
        if (!enumeration)
            return false;
        CComPtr<IXMLDOMElement> outer = AppendFdtChild(document, variant, L"EnumeratorVariable");
        CComPtr<IXMLDOMElement> current = AppendFdtChild(document, outer, L"Variable");
        CComPtr<IXMLDOMElement> entry = AppendFdtChild(document, current, L"EnumeratorEntry");
        SetAttribute(entry, L"index", parameter->GetEngineeringValue());
        SetAttribute(entry, L"name", enumeration->GetDescriptionForValue(enumeration->GetValue()));
        CComPtr<IXMLDOMElement> entries = AppendFdtChild(document, outer, L"EnumeratorEntries");
        for (const auto& possible : enumeration->GetPossibleValues()) {
            CComPtr<IXMLDOMElement> item = AppendFdtChild(document, entries, L"EnumeratorEntry");
            SetAttribute(item, L"index", std::to_wstring(possible->GetValue()));
            SetAttribute(item, L"name", possible->GetDescription());
        }
        break;
    }
    case ValueForm::BitEnumeration: {
        auto* bits = dynamic_cast<CBitEnumParameter*>(parameter);
        if (!bits)
            return false;
        CComPtr<IXMLDOMElement> outer = AppendFdtChild(document, variant, L"BitEnumeratorVariable");
        CComPtr<IXMLDOMElement> current = AppendFdtChild(document, outer, L"BitVariable");
        CComPtr<IXMLDOMElement> entry = AppendFdtChild(document, current, L"EnumeratorEntry");
        SetAttribute(entry, L"index", parameter->GetEngineeringValue());
        SetAttribute(entry, L"name", bits->GetDescriptionForValue(bits->GetValue()));
        CComPtr<IXMLDOMElement> entries = AppendFdtChild(document, outer, L"EnumeratorEntries");
        for (const auto& possible : bits->GetPossibleValues()) {
            CComPtr<IXMLDOMElement> item = AppendFdtChild(document, entries, L"EnumeratorEntry");
            SetAttribute(item, L"index", std::to_wstring(possible->GetValue()));
            SetAttribute(item, L"name", possible->GetDescription());
        }
        break;
    }
    case ValueForm::String: {
        CComPtr<IXMLDOMElement> data = AppendFdtChild(document, variant, L"StringData");
        // An ASCII value comes padded with NULs, which XML cannot carry.
        std::wstring text = parameter->GetEngineeringValue();
        text.erase(std::find(text.begin(), text.end(), L'\0'), text.end());
        SetAttribute(data, L"string", text);
        break;
    }
    case ValueForm::Time: {
        CComPtr<IXMLDOMElement> data = AppendFdtChild(document, variant, L"TimeData");
        SetAttribute(data, L"time", parameter->GetEngineeringValue());
        break;
    }
    case ValueForm::None:
        return false;
    }

    SetAttribute(variant, L"dataType", row.dataType);
    if (parameter->GetSize() > 0)
        SetAttribute(variant, L"byteLength", std::to_wstring(parameter->GetSize()));
    return true;
}

void CExportServiceBase::WriteNumber(IXMLDOMDocument* document, IXMLDOMElement* variable,
                                     IXMLDOMNode* variant, CPrimitiveParameter* parameter) {
    CComPtr<IXMLDOMElement> data = AppendFdtChild(document, variant, L"NumberData");
    if (parameter->IsValueValid()) {
        SetAttribute(data, L"number", parameter->GetEngineeringValue());
    } else {
        SetAttribute(data, L"number", L"0");
        SetAttribute(data, L"statusFlag", L"invalid");
    }

    auto* numeric = dynamic_cast<CNumericParameter*>(parameter);
    if (!numeric)
        return;
    std::vector<const CNumericRange*> bounded;
    for (const CNumericRange* range = numeric->GetRanges(); range; range = range->GetNext())
        if (!IsUnbounded(*range))
            bounded.push_back(range);
    if (bounded.empty())
        return;
    CComPtr<IXMLDOMElement> ranges = AppendFdtChild(document, variable, L"Ranges");
    for (const CNumericRange* range : bounded) {
        CComPtr<IXMLDOMElement> rangeElement = AppendFdtChild(document, ranges, L"Range");
        const std::pair<const wchar_t*, DOUBLE> limits[] = {{L"LowerRange", range->GetMinimum()},
                                                            {L"UpperRange", range->GetMaximum()}};
        for (const auto& [name, limit] : limits) {
            CComPtr<IXMLDOMElement> side = AppendFdtChild(document, rangeElement, name);
            CComPtr<IXMLDOMElement> number = AppendFdtChild(document, side, L"NumberData");
            SetAttribute(number, L"number", LimitText(numeric, limit));
        }
    }
}

void CExportServiceBase::ImportVariables(IDTMParameterDocument* document) {
    const wchar_t* failure = L"Error during reading exported variables from parameter document.";
    try {
        CComPtr<IXMLDOMDocument> dom = document ? document->GetDocument() : nullptr;
        if (!dom)
            return;
        CComPtr<IXMLDOMNode> exported = xmlcom::SelectSingleNode(dom, L"//ExportedVariables");
        if (!exported)
            return;
        // Values from the frame land in the offline data set only, whatever the caller had current.
        CCurrentStoreScope offline(*m_pRegistry, CParameters::OFFLINE_STORE);
        CComPtr<IXMLDOMNodeList> list;
        CComBSTR query(L".//fdt:DtmVariable");
        xmlcom::Check(exported->selectNodes(query, &list), exported.p);
        long count = 0;
        xmlcom::Check(list->get_length(&count), list.p);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> variable;
            xmlcom::Check(list->get_item(i, &variable), list.p);
            if (variable)
                ImportVariable(variable);
        }
    } catch (const CBaseException& e) {
        LogError(failure, e.GetMessage());
    } catch (...) {
        LogError(failure, std::wstring());
    }
}

void CExportServiceBase::ImportVariable(IXMLDOMNode* variable) {
    std::wstring errorText;
    bool failed = false;
    try {
        CComPtr<IXMLDOMNode> writeAccess =
            xmlcom::SelectSingleNode(variable, L"./fdt:StatusInformation/@writeAccess");
        if (!writeAccess || !CConversions::to_bool(xmlcom::NodeValueText(writeAccess)))
            return;
        const std::wstring name = CXMLUtilities::GetAttributeValue(variable, L"", L"name", false);
        const LONG id = m_pCommonServices->GetLookup()->GetIDForName(name);
        CVirtualMemory* store = m_pRegistry->GetCurrentStore();
        if (!store->Contains(id)) {
            errorText = GetText(L"EXPORT_SERVICE_UNKNOWN_PARAM") + std::to_wstring(static_cast<ULONG>(id));
            failed = true;
        } else {
            CParameterBase* parameter = store->GetParameter(id);
            auto* primitive = parameter->GetKind() == KIND_PRIMITIVE
                                  ? static_cast<CPrimitiveParameter*>(parameter)
                                  : nullptr;
            if (!primitive || RowFor(primitive->GetDataType()).form == ValueForm::None) {
                failed = true;
            } else if (!HandlingAllowsWrite(primitive->GetHandling())) {
                throw CBaseException(DTM_LOCATION(L"CExportServiceBase::ImportVariable"), ERR_NOT_SPECIFIED,
                                     L"parameter " + name + L" is read only");
            } else {
                failed = !SetFromText(primitive, variable, errorText);
            }
        }
    } catch (const CBaseException& e) {
        // The lookup puts its reason into the description and leaves the message empty.
        const std::wstring reason = e.GetMessage().empty() ? e.GetDescription() : e.GetMessage();
        errorText = GetText(L"EXPORT_SERVICE_ERROR_SETTING_PARAM") + reason;
        failed = true;
    } catch (...) {
        errorText = GetText(L"EXPORT_SERVICE_ERROR_SETTING_PARAM_UNKNOWN_REASON");
        failed = true;
    }
    if (failed && m_pNotification)
        m_pNotification->SignalError(errorText);
}

bool CExportServiceBase::SetFromText(CPrimitiveParameter* parameter, IXMLDOMNode* variable,
                                     std::wstring& errorText) {
    const TypeRow row = RowFor(parameter->GetDataType());
    const std::wstring text =
        CXMLUtilities::GetAttributeValue(variable, row.importQuery, row.importAttribute, false);
    const std::wstring oldText = parameter->GetEngineeringValue();
    if (!parameter->SetFromEngineeringValue(text, errorText)) {
        LogError(row.importFailure, errorText);
        return false;
    }
    if (m_pAuditService && m_pEventBuilder && m_pAuditService->StartAuditTransaction()) {
        m_pAuditService->LogAuditEvent(m_pEventBuilder->BuildVariableEvent(parameter->GetName(), oldText,
                                                                           parameter->GetEngineeringValue()),
                                       false);
        m_pAuditService->StopAuditTransaction();
    }
    return true;
}

void CExportServiceBase::LogError(const std::wstring& message, const std::wstring& details) const {
    if (m_pCommonServices && m_pCommonServices->GetLogger())
        m_pCommonServices->GetLogger()->Log(0, message, details);
}

void CExportServiceBase::LogWarning(const std::wstring& message, const std::wstring& details) const {
    if (m_pCommonServices && m_pCommonServices->GetLogger())
        m_pCommonServices->GetLogger()->Log(1, message, details);
}
