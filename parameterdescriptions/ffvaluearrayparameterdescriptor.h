// An FF value array's description: its elements as texts, and the writes of single elements or of
// all of them, which the DTM takes as one text "<count>;<index>:<hex bytes>;...".
#pragma once

#include "parameterdescriptions/parameterdescriptor.h"

#include <optional>
#include <vector>

struct FFArrayElement {
    std::wstring index;
    std::wstring value;
    std::wstring description;
};

// The writes answer false for every refusal (an index outside the elements, lists of different
// sizes, hexadecimal text of the wrong length or not convertible, no elements, a refusal text of
// the DTM) and send nothing but for the last; a failing DTM call leaves as _com_error. They write
// into the data set of the construction's mode and do not read the descriptor again.
class CFFValueArrayParameterDescriptor final : public CParameterDescriptor {
public:
    CFFValueArrayParameterDescriptor(LONG mode, LONG parameterId, IParameterAccess* access,
                                     const std::wstring& controlData);

    size_t GetElementCount() const { return m_elements.size(); }
    const std::vector<FFArrayElement>& GetElements() const { return m_elements; }
    const std::wstring& GetElementType() const { return m_elementType; }
    const std::wstring& GetArrayValueType() const { return m_arrayValueType; }
    // The text given at construction.
    std::wstring GetControlData() const { return m_controlData; }

    bool SetElement(LONG index, const BYTE* bytes, size_t byteCount);
    // byteCount bytes from each pointer.
    bool SetElements(const std::vector<LONG>& indexes, const std::vector<const BYTE*>& bytes,
                     size_t byteCount);
    // The same bytes into every element.
    bool SetAllElements(const BYTE* bytes, size_t byteCount);
    // The text has as many characters as the first element's value.
    bool SetElementFromHex(LONG index, const std::wstring& hex);
    // The elements' bytes one after the other: element count times the first element's length.
    bool SetAllElementsFromHex(const std::wstring& hex);

private:
    void ReadTyped(IXMLDOMNode* controlData) override;
    bool IsElement(LONG index) const { return index >= 0 && static_cast<size_t>(index) < m_elements.size(); }
    // Null for text that is no even number of hexadecimal digits.
    static std::optional<std::vector<BYTE>> HexBytes(const std::wstring& hex);
    static std::wstring ComposeWriteText(const std::vector<LONG>& indexes,
                                         const std::vector<const BYTE*>& bytes, size_t byteCount);
    bool SendWriteText(const std::wstring& text);

    std::wstring m_elementType, m_arrayValueType;
    std::vector<FFArrayElement> m_elements;
    std::wstring m_controlData;
    LONG m_mode;
};
