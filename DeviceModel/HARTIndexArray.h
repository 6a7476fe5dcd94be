// CHARTIndexArray: maps index values to parameters, as HART commands address array variables.
#pragma once

#include "DeviceModel/ParameterBase.h"
#include "DeviceModel/ValuelessParameter.h"

#include <string>
#include <vector>

// An element is the parameter itself (kind 1) or selected inside a record by an index step (4).
struct ArrayElement {
    ArrayElement() = default;
    ArrayElement(LONG index_, LONG parameterId_, const std::wstring& name_, const std::wstring& helpKey_,
                 LONG kind_, LONG indexValue_, bool isVariable_)
        : index(index_), parameterId(parameterId_), name(name_), helpKey(helpKey_), kind(kind_),
          indexValue(indexValue_), isVariable(isVariable_) {}
    ArrayElement(const ArrayElement&) = default;
    ArrayElement& operator=(const ArrayElement&) = default;
    virtual ~ArrayElement() = default;

    LONG index = 0;
    LONG parameterId = 0;
    std::wstring name;
    std::wstring helpKey;
    LONG kind = ELEMENT_DIRECT;
    LONG indexValue = -1;
    bool isVariable = false;
};

// Holds no value; its size is the size of one element, fixed by the first element whose
// parameter has one. Thread: as CParameterBase.
class CHARTIndexArray : public CParameterBase {
public:
    CHARTIndexArray(CVirtualMemory* store, LONG id, const std::wstring& name);

    void SetValueBytes(const BYTE* bytes, ULONG count) override;
    LONG GetSize() const override { return m_elementSize; }
    const BYTE* GetValueData() const override;
    const BYTE* GetData() const override;
    CValueWrapper* GetValueWrapper() const override;
    std::wstring GetEngineeringValue() const override;
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
    std::wstring GetUnitText() const override;

    virtual void SetElementSize(LONG size) { m_elementSize = size; }
    virtual LONG GetElementCount() const { return static_cast<LONG>(m_elements.size()); }

    // An index already taken by an element with a parameter throws std::runtime_error (the
    // "COLLECTION_DUPLICATE_PARAMETER" text) and changes nothing.
    void AddElement(LONG index, LONG parameterId, const std::wstring& name, const std::wstring& helpKey);
    void AddIndexedElement(LONG index, LONG parameterId, LONG indexValue, bool isVariable,
                           const std::wstring& name, const std::wstring& helpKey);
    // Resolved at every call. No parameter for the index: CBaseException with the
    // "COLLECTION_PARAMETER_NOT_FOUND" text.
    CParameterBase* GetParameterAtIndex(LONG index) const;
    std::vector<ArrayElement> GetElements() const { return m_elements; }
    // An empty element (parameter id 0) when none has the index.
    ArrayElement FindElement(LONG index) const;

private:
    void Append(const ArrayElement& element);

    std::vector<ArrayElement> m_elements;
    CVirtualMemory* m_pStore;
    LONG m_elementSize = 0;
};
