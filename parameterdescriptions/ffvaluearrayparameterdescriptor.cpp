#include "parameterdescriptions/ffvaluearrayparameterdescriptor.h"

#include "common/Conversions.h"
#include "platform/com/ComUtil.h"

#include <numeric>
#include <optional>

CFFValueArrayParameterDescriptor::CFFValueArrayParameterDescriptor(LONG mode, LONG parameterId,
                                                                   IParameterAccess* access,
                                                                   const std::wstring& controlData)
    : CParameterDescriptor(parameterId, access), m_controlData(controlData), m_mode(mode) {
    Load(mode, controlData);
}

void CFFValueArrayParameterDescriptor::ReadTyped(IXMLDOMNode* controlData) {
    m_elements.clear();
    const CComPtr<IXMLDOMNode> array = SelectNode(controlData, L"//FFValueArray");
    if (!array)
        return;
    m_elementType = Attribute(array, L"./@elementType");
    m_arrayValueType = Attribute(array, L"./@valueType");
    for (const CComPtr<IXMLDOMNode>& element : SelectNodes(array, L"ArrayElement"))
        m_elements.push_back({Attribute(element, L"./@index"), Attribute(element, L"./@value"),
                              Attribute(element, L"./@description")});
}

bool CFFValueArrayParameterDescriptor::SetElement(LONG index, const BYTE* bytes, size_t byteCount) {
    if (!IsElement(index))
        return false;
    return SendWriteText(ComposeWriteText({index}, {bytes}, byteCount));
}

bool CFFValueArrayParameterDescriptor::SetElements(const std::vector<LONG>& indexes,
                                                   const std::vector<const BYTE*>& bytes, size_t byteCount) {
    if (indexes.size() != bytes.size())
        return false;
    for (LONG index : indexes)
        if (!IsElement(index))
            return false;
    return SendWriteText(ComposeWriteText(indexes, bytes, byteCount));
}

bool CFFValueArrayParameterDescriptor::SetAllElements(const BYTE* bytes, size_t byteCount) {
    std::vector<LONG> indexes(m_elements.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    return SendWriteText(
        ComposeWriteText(indexes, std::vector<const BYTE*>(indexes.size(), bytes), byteCount));
}

bool CFFValueArrayParameterDescriptor::SetElementFromHex(LONG index, const std::wstring& hex) {
    if (!IsElement(index) || hex.size() != m_elements.front().value.size())
        return false;
    const std::optional<std::vector<BYTE>> bytes = HexBytes(hex);
    return bytes && SendWriteText(ComposeWriteText({index}, {bytes->data()}, bytes->size()));
}

bool CFFValueArrayParameterDescriptor::SetAllElementsFromHex(const std::wstring& hex) {
    if (m_elements.empty() || hex.size() != m_elements.size() * m_elements.front().value.size())
        return false;
    const std::optional<std::vector<BYTE>> bytes = HexBytes(hex);
    if (!bytes)
        return false;
    const size_t entrySize = bytes->size() / m_elements.size();
    std::vector<LONG> indexes;
    std::vector<const BYTE*> entries;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        indexes.push_back(static_cast<LONG>(i));
        entries.push_back(bytes->data() + i * entrySize);
    }
    return SendWriteText(ComposeWriteText(indexes, entries, entrySize));
}

std::optional<std::vector<BYTE>> CFFValueArrayParameterDescriptor::HexBytes(const std::wstring& hex) {
    try {
        return CConversions::to_byte_array(hex);
    } catch (...) {
        return std::nullopt;
    }
}

std::wstring CFFValueArrayParameterDescriptor::ComposeWriteText(const std::vector<LONG>& indexes,
                                                                const std::vector<const BYTE*>& bytes,
                                                                size_t byteCount) {
    std::wstring text = CConversions::to_string(static_cast<unsigned long>(indexes.size())) + L";";
    for (size_t i = 0; i < indexes.size(); ++i) {
        text += CConversions::to_string(indexes[i]) + L":";
        // An element of no bytes is written as nothing, where the conversion would refuse it.
        if (byteCount > 0)
            text += CConversions::to_hex_string(bytes[i], byteCount);
        text += L";";
    }
    return text;
}

bool CFFValueArrayParameterDescriptor::SendWriteText(const std::wstring& text) {
    CComBSTR answer;
    com::ThrowIfFailed(Access().SetEngineeringValue(m_mode, ParameterId(), CComBSTR(text), &answer));
    return answer.Length() == 0;
}
