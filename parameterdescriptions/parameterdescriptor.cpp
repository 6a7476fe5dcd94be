#include "parameterdescriptions/parameterdescriptor.h"

#include "common/StringUtilities.h"
#include "platform/com/ComUtil.h"
#include "userinterface/globalutilities.h"

#include <stdexcept>
#include <utility>

namespace {

template <class Code, size_t N>
Code Lookup(const std::pair<const wchar_t*, Code> (&table)[N], const std::wstring& text, const char* error) {
    const std::wstring lower = CStringUtilities::ToLower(text);
    for (const auto& [name, code] : table)
        if (lower == name)
            return code;
    throw std::invalid_argument(error);
}

constexpr std::pair<const wchar_t*, EValueType> kValueTypes[] = {
    {L"euint8", EValueType::EUInt8},
    {L"euint16", EValueType::EUInt16},
    {L"euint24", EValueType::EUInt24},
    {L"euint32", EValueType::EUInt32},
    {L"eint8", EValueType::EInt8},
    {L"eint16", EValueType::EInt16},
    {L"eint24", EValueType::EInt24},
    {L"eint32", EValueType::EInt32},
    {L"eindex8", EValueType::EIndex8},
    {L"eindex16", EValueType::EIndex16},
    {L"eindex24", EValueType::EIndex24},
    {L"eindex32", EValueType::EIndex32},
    {L"efloat", EValueType::EFloat},
    {L"edouble", EValueType::EDouble},
    {L"eenum8", EValueType::EEnum8},
    {L"eenum16", EValueType::EEnum16},
    {L"eenum24", EValueType::EEnum24},
    {L"eenum32", EValueType::EEnum32},
    {L"ebitenum8", EValueType::EBitEnum8},
    {L"ebitenum16", EValueType::EBitEnum16},
    {L"ebitenum24", EValueType::EBitEnum24},
    {L"ebitenum32", EValueType::EBitEnum32},
    {L"epackedascii", EValueType::EPackedAscii},
    {L"eascii", EValueType::EAscii},
    {L"ebitstring", EValueType::EBitString},
    {L"edate", EValueType::EDate},
    {L"etime", EValueType::ETime},
    {L"effvisible", EValueType::EFFVisible},
    {L"efftimevalue", EValueType::EFFTimeValue},
    {L"effdateandtime", EValueType::EFFDateAndTime},
    {L"effduration", EValueType::EFFDuration},
    {L"effvaluearray", EValueType::EFFValueArray},
    {L"eboolean", EValueType::EBoolean},
    {L"eunknownvaluetype", EValueType::EUnknownValueType},
};

constexpr std::pair<const wchar_t*, eParameterType> kParameterTypes[] = {
    {L"eprimitive", eParameterType::ePrimitive},
    {L"ereferencearray", eParameterType::eReferenceArray},
    {L"evaluestruct", eParameterType::eValueStruct},
    {L"ereferencestruct", eParameterType::eReferenceStruct},
    {L"eunspecifiedparametertype", eParameterType::eUnspecifiedParameterType},
};

} // namespace

EValueType StringToValueType(const std::wstring& text) {
    return Lookup(kValueTypes, text, "Can't convert the passed string to EValueType");
}

eParameterType StringToParameterType(const std::wstring& text) {
    return Lookup(kParameterTypes, text, "Can't convert the passed string to eParameterType");
}

CParameterDescriptor::CParameterDescriptor(LONG parameterId, IParameterAccess* access)
    : m_access(access), m_parameterId(parameterId) {}

void CParameterDescriptor::Load(LONG mode, const std::wstring& controlData) {
    if (controlData.empty())
        Refresh(mode);
    else
        Parse(controlData);
}

IParameterAccess& CParameterDescriptor::Access() const {
    if (!m_access)
        _com_issue_error(E_POINTER);
    return *m_access;
}

void CParameterDescriptor::Refresh(LONG mode) {
    // Asked with a type slot: without one the DTM answers an empty ControlData.
    LONG ignoredType = 0;
    CComBSTR controlData;
    com::ThrowIfFailed(Access().GetParameterDescription(mode, m_parameterId, &ignoredType, &controlData));
    Parse(controlData.str());
}

void CParameterDescriptor::Parse(const std::wstring& controlData) {
    Read(LoadControlData(controlData));
}

void CParameterDescriptor::Read(IXMLDOMNode* document) {
    const CComPtr<IXMLDOMNode> element = SelectNode(document, L"//ControlData");
    if (!element)
        return;
    ReadCommonAttributes(element);
    ReadValueType(element);
    ReadTyped(element);
}

void CParameterDescriptor::ReadCommonAttributes(IXMLDOMNode* controlData) {
    m_label = Attribute(controlData, L"./@label");
    m_unit = Attribute(controlData, L"./@unit");
    m_name = Attribute(controlData, L"./@name");
    m_value = Attribute(controlData, L"./@value");
    m_toolTip = Attribute(controlData, L"./@tooltip");
}

void CParameterDescriptor::ReadValueType(IXMLDOMNode* controlData) {
    try {
        m_valueType = StringToValueType(Attribute(controlData, L"./@valueType"));
    } catch (...) {
        m_valueType = EValueType::EUnknownValueType;
    }
}

CComPtr<IXMLDOMDocument2> CParameterDescriptor::LoadControlData(const std::wstring& controlData) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(controlData);
    if (!document)
        throw std::runtime_error("The parameter's ControlData is not a well-formed document");
    return document;
}

CComPtr<IXMLDOMNode> CParameterDescriptor::SelectNode(IXMLDOMNode* node, const wchar_t* xpath) {
    CComPtr<IXMLDOMNode> found;
    if (node)
        node->selectSingleNode(CComBSTR(xpath), &found);
    return found;
}

std::vector<CComPtr<IXMLDOMNode>> CParameterDescriptor::SelectNodes(IXMLDOMNode* node, const wchar_t* xpath) {
    std::vector<CComPtr<IXMLDOMNode>> nodes;
    CComPtr<IXMLDOMNodeList> list;
    long count = 0;
    if (!node || FAILED(node->selectNodes(CComBSTR(xpath), &list)) || !list ||
        FAILED(list->get_length(&count)))
        return nodes;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> item;
        if (SUCCEEDED(list->get_item(i, &item)) && item)
            nodes.push_back(item);
    }
    return nodes;
}

std::wstring CParameterDescriptor::Attribute(IXMLDOMNode* node, const wchar_t* xpath) {
    return CGlobalUtilities::GetNodeValue(node, xpath, L"");
}
