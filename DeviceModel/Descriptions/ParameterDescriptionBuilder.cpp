#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/BrandingManager.h"
#include "DeviceModel/DataType.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameter.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "common/AutoLock.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"

#include <cstdio>

using xmlcom::Check;

using descxml::SetAttribute;

namespace {

const wchar_t kTemplate[] =
    L"<ControlData tag='' name='' label='' value='' unit='' dynamic='0' available='1' "
    L"enabled='1' modified='0' />";
const wchar_t kEmpty[] = L"<ControlData />";

std::wstring Unsigned(ULONG value) {
    return std::to_wstring(value);
}

std::wstring Flag(bool value) {
    return value ? L"1" : L"0";
}

bool IsInRange(LONG code, LONG first, LONG last) {
    return code >= first && code <= last;
}

bool IsNumericType(LONG code) {
    return IsInRange(code, EUInt8, EUInt32) || IsInRange(code, EInt8, EInt32) || code == EFloat ||
           code == EDouble;
}

std::wstring HandlingName(LONG handling) {
    switch (handling) {
    case 0:
        return L"ParameterHandlingRead";
    case 1:
        return L"ParameterHandlingWrite";
    case 2:
        return L"ParameterHandlingBoth";
    default:
        return L"ParameterHandlingNone";
    }
}

std::wstring BitStatusName(LONG status) {
    switch (status) {
    case 1:
        return L"warning";
    case 2:
        return L"error";
    default:
        return L"ok";
    }
}

void AddNumericItems(CNumericParameter& numeric, LONG dataType, IXMLDOMElement* controlData) {
    std::wstring minimum, maximum;
    numeric.GetMinText(minimum);
    numeric.GetMaxText(maximum);
    SetAttribute(controlData, L"min", minimum);
    SetAttribute(controlData, L"max", maximum);
    const std::wstring editFormat = numeric.GetEditFormat();
    const std::wstring secondFormat = numeric.GetDisplayFormat();
    if (!secondFormat.empty())
        SetAttribute(controlData, L"editFormat", secondFormat);
    else if (!editFormat.empty())
        SetAttribute(controlData, L"editFormat", editFormat);
    const bool floating =
        dataType == EFloat || dataType == EDouble || editFormat.find_first_of(L"fF") != std::wstring::npos;
    CUILayoutDescriptionWriter::AddNumericRangeValidator(controlData, floating ? 1 : 0, minimum, maximum);
}

void AddEnumerationItems(CEnumParameter& enumeration, IXMLDOMElement* controlData) {
    SetAttribute(controlData, L"selectedIndex", std::to_wstring(enumeration.GetCurrentIndex()));
    for (const auto& possible : enumeration.GetPossibleValues())
        CUILayoutDescriptionWriter::AddChoice(controlData, GetText(possible->GetDescription()),
                                              Unsigned(possible->GetValue()));
}

void AddIndexItems(CPrimitiveParameter& parameter, CVirtualMemory* store, IXMLDOMElement* controlData) {
    SetAttribute(controlData, L"selectedIndex", Unsigned(parameter.GetValueWrapper()->GetULong()));
    auto* index = dynamic_cast<IIndexParameter*>(&parameter);
    if (!index || !store || !store->Contains(index->GetIndexArrayId()))
        return;
    auto* array = dynamic_cast<CHARTIndexArray*>(store->GetParameter(index->GetIndexArrayId()));
    if (!array)
        return;
    for (const ArrayElement& element : array->GetElements())
        CUILayoutDescriptionWriter::AddChoice(controlData, GetText(element.name),
                                              Unsigned(static_cast<ULONG>(element.index)));
}

void AddBitItems(CBitEnumParameter& bits, IXMLDOMElement* controlData) {
    for (const auto& possible : bits.GetPossibleValues()) {
        const std::wstring& help = possible->GetHelp();
        CUILayoutDescriptionWriter::AddBitEnumerator(controlData, GetText(possible->GetDescription()),
                                                     possible->GetValue(), help.empty() ? L"" : GetText(help),
                                                     BitStatusName(possible->GetStatus()));
    }
}

std::wstring DateText(const CValueWrapper& wrapper) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02d-%02d", int{wrapper.GetYear()}, int{wrapper.GetMonth()},
                  int{wrapper.GetDay()});
    return text;
}

} // namespace

std::wstring DataTypeToString(LONG dataType) {
    static const struct {
        LONG code;
        const wchar_t* name;
    } kNames[] = {
        {10, L"EUInt8"},       {11, L"EUInt16"},        {12, L"EUInt24"},       {13, L"EUInt32"},
        {14, L"EUInt40"},      {15, L"EUInt48"},        {16, L"EUInt56"},       {17, L"EUInt64"},
        {18, L"EInt8"},        {19, L"EInt16"},         {20, L"EInt24"},        {21, L"EInt32"},
        {22, L"EInt40"},       {23, L"EInt48"},         {24, L"EInt56"},        {25, L"EInt64"},
        {40, L"EIndex8"},      {41, L"EIndex16"},       {42, L"EIndex24"},      {43, L"EIndex32"},
        {50, L"EFloat"},       {51, L"EDouble"},        {60, L"EEnum8"},        {61, L"EEnum16"},
        {62, L"EEnum24"},      {63, L"EEnum32"},        {70, L"EBitEnum8"},     {71, L"EBitEnum16"},
        {72, L"EBitEnum24"},   {73, L"EBitEnum32"},     {80, L"EPackedAscii"},  {81, L"EAscii"},
        {82, L"EBitString"},   {83, L"EOctetString"},   {90, L"EDate"},         {91, L"ETime"},
        {92, L"ECustomDate"},  {100, L"EFFVisible"},    {101, L"EFFTimeValue"}, {102, L"EFFDateAndTime"},
        {103, L"EFFDuration"}, {104, L"EFFValueArray"}, {110, L"EBoolean"},
    };
    for (const auto& entry : kNames) {
        if (entry.code == dataType)
            return entry.name;
    }
    return L"EUnknownValueType";
}

CParameterDescriptionBuilder::CParameterDescriptionBuilder(CVirtualMemory* store) : m_pStore(store) {}

std::wstring CParameterDescriptionBuilder::GetParameterDescription(LONG id, bool editable) {
    std::wstring answer = kEmpty;
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(kTemplate, false, GetNullNamespaceManager());
        if (!m_pStore)
            return answer;
        CAutoLock lock(m_pStore->GetLock());
        CParameterBase* parameter = m_pStore->GetParameter(id);
        if (!parameter)
            return answer;
        CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document, L"//ControlData");
        CComQIPtr<IXMLDOMElement> controlData(node.p);
        if (!controlData)
            xmlcom::ThrowPointer();
        const bool online = m_pStore->IsOnline();
        if (online && IsOutdated(parameter))
            SetAttribute(controlData, L"available", L"0");
        BuildDescription(parameter, controlData);
        if (!editable)
            SetAttribute(controlData, L"enabled", L"0");
        auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
        if (primitive && online && !primitive->IsValueValid())
            SetAttribute(controlData, L"available", L"0");
        answer = descxml::Xml(document);
    } catch (...) {
        LogCaughtException(L"CParameterDescriptionBuilder::GetParameterDescription", DTM_SOURCE_FILE,
                           __LINE__);
        answer = kEmpty;
    }
    return answer;
}

std::wstring CParameterDescriptionBuilder::GetParameterDescription(LONG id, LONG& parameterType) {
    parameterType = PARAMETER_TYPE_NOT_A_VALUE;
    try {
        parameterType = GetParameterType(id);
    } catch (...) {
        LogCaughtException(L"CParameterDescriptionBuilder::GetParameterDescription", DTM_SOURCE_FILE,
                           __LINE__);
        return kEmpty;
    }
    return GetParameterDescription(id, true);
}

void CParameterDescriptionBuilder::AddCustomAttributes(CPrimitiveParameter*, IXMLDOMElement*) {}

LONG CParameterDescriptionBuilder::GetCustomParameterType(CPrimitiveParameter*) {
    return PARAMETER_TYPE_OTHER;
}

LONG CParameterDescriptionBuilder::GetParameterType(LONG id) {
    if (!m_pStore)
        return PARAMETER_TYPE_OTHER;
    CAutoLock lock(m_pStore->GetLock());
    if (!m_pStore->Contains(id))
        return PARAMETER_TYPE_NOT_A_VALUE;
    CParameterBase* parameter = m_pStore->GetParameter(id);
    const LONG kind = parameter ? parameter->GetKind() : 0;
    if (kind != KIND_PRIMITIVE)
        return kind >= 0 && kind <= 4 ? PARAMETER_TYPE_NOT_A_VALUE : PARAMETER_TYPE_OTHER;
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
    if (!primitive)
        return PARAMETER_TYPE_NOT_A_VALUE;
    const LONG code = primitive->GetDataType();
    if (IsNumericType(code))
        return PARAMETER_TYPE_NUMERIC;
    if (IsInRange(code, EPackedAscii, EOctetString))
        return PARAMETER_TYPE_STRING;
    if (IsInRange(code, EIndex8, EIndex32) || IsInRange(code, EEnum8, EEnum32))
        return PARAMETER_TYPE_ENUMERATION;
    if (IsInRange(code, EBitEnum8, EBitEnum32))
        return PARAMETER_TYPE_BIT_ENUMERATION;
    if (IsInRange(code, EDate, 92))
        return PARAMETER_TYPE_DATE;
    return GetCustomParameterType(primitive);
}

void CParameterDescriptionBuilder::BuildDescription(CParameterBase* parameter, IXMLDOMNode* node) {
    CComQIPtr<IXMLDOMElement> controlData(node);
    if (!controlData || !parameter)
        xmlcom::ThrowPointer();
    switch (parameter->GetKind()) {
    case KIND_PRIMITIVE:
        if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter))
            BuildValueDescription(primitive, controlData);
        break;
    case KIND_IMAGE:
        SetAttribute(controlData, L"tag", Unsigned(static_cast<ULONG>(parameter->GetId())));
        if (auto* image = dynamic_cast<CImageParameter*>(parameter))
            SetAttribute(controlData, L"imagePath", MakeAbsolutePath(GetText(image->GetImagePath())));
        break;
    default:
        break;
    }
}

void CParameterDescriptionBuilder::BuildValueDescription(CPrimitiveParameter* parameter,
                                                         IXMLDOMElement* controlData) {
    const std::wstring id = Unsigned(static_cast<ULONG>(parameter->GetId()));
    SetAttribute(controlData, L"tag", id);
    SetAttribute(controlData, L"parameterID", id);
    SetAttribute(controlData, L"name", parameter->GetName());
    SetAttribute(controlData, L"label", GetText(parameter->GetLabel()));
    SetAttribute(controlData, L"value", parameter->GetEngineeringValue());
    SetAttribute(controlData, L"unit", parameter->GetUnitText());
    const std::wstring help = parameter->GetHelp();
    if (!help.empty())
        SetAttribute(controlData, L"tooltip", GetText(help));
    const CValueWrapper* wrapper = parameter->GetValueWrapper();
    SetAttribute(controlData, L"modified", Flag(wrapper && !wrapper->IsEqualToWorkingCopy()));
    if (parameter->IsDynamic() && m_pStore && m_pStore->IsOnline())
        SetAttribute(controlData, L"refreshing", L"1");
    std::wstring message;
    if (!parameter->CheckValue(message) && !message.empty())
        SetAttribute(controlData, L"semanticError", message);
    SetAttribute(controlData, L"handling", HandlingName(parameter->GetHandling()));
    if (parameter->GetHandling() == 0)
        SetAttribute(controlData, L"enabled", L"0");
    SetAttribute(controlData, L"visible", Flag(parameter->IsVisible()));
    SetAttribute(controlData, L"valueType", DataTypeToString(parameter->GetDataType()));
    AddTypeItems(parameter, controlData);
}

void CParameterDescriptionBuilder::AddTypeItems(CPrimitiveParameter* parameter, IXMLDOMElement* controlData) {
    const LONG code = parameter->GetDataType();
    if (IsNumericType(code)) {
        if (auto* numeric = dynamic_cast<CNumericParameter*>(parameter))
            AddNumericItems(*numeric, code, controlData);
    } else if (IsInRange(code, EEnum8, EEnum32)) {
        if (auto* enumeration = dynamic_cast<CEnumParameter*>(parameter))
            AddEnumerationItems(*enumeration, controlData);
    } else if (IsInRange(code, EIndex8, EIndex32)) {
        AddIndexItems(*parameter, m_pStore, controlData);
    } else if (IsInRange(code, EBitEnum8, EBitEnum32)) {
        if (auto* bits = dynamic_cast<CBitEnumParameter*>(parameter))
            AddBitItems(*bits, controlData);
    } else if (IsInRange(code, EPackedAscii, EOctetString)) {
        if (auto* string = dynamic_cast<CStringParameter*>(parameter)) {
            const ULONG length = string->GetLength();
            SetAttribute(controlData, L"stringLength", Unsigned(code == EOctetString ? 2 * length : length));
        }
    } else if (code == EDate) {
        if (parameter->GetValueWrapper())
            SetAttribute(controlData, L"value", DateText(*parameter->GetValueWrapper()));
    } else if (code != 91 && code != 92) {
        AddCustomAttributes(parameter, controlData);
    }
}

bool CParameterDescriptionBuilder::IsOutdated(const CParameterBase* parameter) const {
    const LONGLONG age = CParameterBase::CurrentTimeStamp() - parameter->GetChangeTimeStamp();
    return age > static_cast<LONGLONG>(m_validityPeriod);
}
