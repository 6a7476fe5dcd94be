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
#include "DeviceModel/Descriptions/TextElement.h"
#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "common/AutoLock.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"

#include <cstdio>
#include <type_traits>
#include <typeinfo>

using descxml::CDomElement;

namespace {

// Every description starts from these attributes in this order; later steps overwrite them in place.
const std::pair<const wchar_t*, const wchar_t*> kTemplate[] = {
    {L"tag", L""},      {L"name", L""},       {L"label", L""},    {L"value", L""},     {L"unit", L""},
    {L"dynamic", L"0"}, {L"available", L"1"}, {L"enabled", L"1"}, {L"modified", L"0"},
};
const wchar_t kEmpty[] = L"<ControlData />";
const wchar_t kElement[] = L"ControlData";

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

template <class Element>
void AddNumericItems(CNumericParameter& numeric, LONG dataType, Element& controlData) {
    std::wstring minimum, maximum;
    numeric.GetMinText(minimum);
    numeric.GetMaxText(maximum);
    controlData.Set(L"min", minimum);
    controlData.Set(L"max", maximum);
    const std::wstring editFormat = numeric.GetEditFormat();
    const std::wstring secondFormat = numeric.GetDisplayFormat();
    if (!secondFormat.empty())
        controlData.Set(L"editFormat", secondFormat);
    else if (!editFormat.empty())
        controlData.Set(L"editFormat", editFormat);
    const bool floating =
        dataType == EFloat || dataType == EDouble || editFormat.find_first_of(L"fF") != std::wstring::npos;
    CUILayoutDescriptionWriter::WriteNumericRangeValidator(controlData, floating ? 1 : 0, minimum, maximum);
}

template <class Element> void AddEnumerationItems(CEnumParameter& enumeration, Element& controlData) {
    controlData.Set(L"selectedIndex", std::to_wstring(enumeration.GetCurrentIndex()));
    for (const auto& possible : enumeration.GetPossibleValues())
        CUILayoutDescriptionWriter::WriteChoice(controlData, GetText(possible->GetDescription()),
                                                Unsigned(possible->GetValue()));
}

template <class Element>
void AddIndexItems(CPrimitiveParameter& parameter, CVirtualMemory* store, Element& controlData) {
    controlData.Set(L"selectedIndex", Unsigned(parameter.GetValueWrapper()->GetULong()));
    auto* index = dynamic_cast<IIndexParameter*>(&parameter);
    if (!index || !store || !store->Contains(index->GetIndexArrayId()))
        return;
    auto* array = dynamic_cast<CHARTIndexArray*>(store->GetParameter(index->GetIndexArrayId()));
    if (!array)
        return;
    for (const ArrayElement& element : array->GetElements())
        CUILayoutDescriptionWriter::WriteChoice(controlData, GetText(element.name),
                                                Unsigned(static_cast<ULONG>(element.index)));
}

template <class Element> void AddBitItems(CBitEnumParameter& bits, Element& controlData) {
    for (const auto& possible : bits.GetPossibleValues()) {
        const std::wstring& help = possible->GetHelp();
        CUILayoutDescriptionWriter::WriteBitEnumerator(
            controlData, GetText(possible->GetDescription()), possible->GetValue(),
            help.empty() ? L"" : GetText(help), BitStatusName(possible->GetStatus()));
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
        if (!m_pStore)
            return answer;
        CAutoLock lock(m_pStore->GetLock());
        CParameterBase* parameter = m_pStore->GetParameter(id);
        if (!parameter)
            return answer;
        // Only this class is known to add no custom attributes.
        if (typeid(*this) == typeid(CParameterDescriptionBuilder)) {
            CTextElement controlData(kElement);
            Describe(parameter, editable, controlData);
            answer = controlData.DocumentXml();
        } else {
            CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(
                std::wstring(L"<") + kElement + L"/>", false, GetNullNamespaceManager());
            CComPtr<IXMLDOMElement> root;
            xmlcom::Check(document->get_documentElement(&root), document.p);
            CDomElement controlData(root);
            Describe(parameter, editable, controlData);
            answer = descxml::Xml(document);
        }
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
    CComQIPtr<IXMLDOMElement> element(node);
    if (!element || !parameter)
        xmlcom::ThrowPointer();
    CDomElement controlData(element);
    DescribeKind(parameter, controlData);
}

template <class Element>
void CParameterDescriptionBuilder::Describe(CParameterBase* parameter, bool editable, Element& controlData) {
    for (const auto& [name, value] : kTemplate)
        controlData.Set(name, value);
    const bool online = m_pStore->IsOnline();
    if (online && IsOutdated(parameter))
        controlData.Set(L"available", L"0");
    DescribeKind(parameter, controlData);
    if (!editable)
        controlData.Set(L"enabled", L"0");
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
    if (primitive && online && !primitive->IsValueValid())
        controlData.Set(L"available", L"0");
}

template <class Element>
void CParameterDescriptionBuilder::DescribeKind(CParameterBase* parameter, Element& controlData) {
    switch (parameter->GetKind()) {
    case KIND_PRIMITIVE:
        if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter))
            BuildValueDescription(primitive, controlData);
        break;
    case KIND_IMAGE:
        controlData.Set(L"tag", Unsigned(static_cast<ULONG>(parameter->GetId())));
        if (auto* image = dynamic_cast<CImageParameter*>(parameter))
            controlData.Set(L"imagePath", MakeAbsolutePath(GetText(image->GetImagePath())));
        break;
    default:
        break;
    }
}

template <class Element>
void CParameterDescriptionBuilder::BuildValueDescription(CPrimitiveParameter* parameter,
                                                         Element& controlData) {
    const std::wstring id = Unsigned(static_cast<ULONG>(parameter->GetId()));
    controlData.Set(L"tag", id);
    controlData.Set(L"parameterID", id);
    controlData.Set(L"name", parameter->GetName());
    controlData.Set(L"label", GetText(parameter->GetLabel()));
    controlData.Set(L"value", parameter->GetEngineeringValue());
    controlData.Set(L"unit", parameter->GetUnitText());
    const std::wstring help = parameter->GetHelp();
    if (!help.empty())
        controlData.Set(L"tooltip", GetText(help));
    const CValueWrapper* wrapper = parameter->GetValueWrapper();
    controlData.Set(L"modified", Flag(wrapper && !wrapper->IsEqualToWorkingCopy()));
    if (parameter->IsDynamic() && m_pStore && m_pStore->IsOnline())
        controlData.Set(L"refreshing", L"1");
    std::wstring message;
    if (!parameter->CheckValue(message) && !message.empty())
        controlData.Set(L"semanticError", message);
    controlData.Set(L"handling", HandlingName(parameter->GetHandling()));
    if (parameter->GetHandling() == 0)
        controlData.Set(L"enabled", L"0");
    controlData.Set(L"visible", Flag(parameter->IsVisible()));
    controlData.Set(L"valueType", DataTypeToString(parameter->GetDataType()));
    AddTypeItems(parameter, controlData);
}

template <class Element>
void CParameterDescriptionBuilder::AddTypeItems(CPrimitiveParameter* parameter, Element& controlData) {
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
            controlData.Set(L"stringLength", Unsigned(code == EOctetString ? 2 * length : length));
        }
    } else if (code == EDate) {
        if (parameter->GetValueWrapper())
            controlData.Set(L"value", DateText(*parameter->GetValueWrapper()));
    } else if (code != 91 && code != 92) {
        // Text is written for this class only, whose hook adds nothing.
        if constexpr (std::is_same_v<Element, CDomElement>)
            AddCustomAttributes(parameter, controlData.Get());
    }
}

bool CParameterDescriptionBuilder::IsOutdated(const CParameterBase* parameter) const {
    const LONGLONG age = CParameterBase::CurrentTimeStamp() - parameter->GetChangeTimeStamp();
    return age > static_cast<LONGLONG>(m_validityPeriod);
}
