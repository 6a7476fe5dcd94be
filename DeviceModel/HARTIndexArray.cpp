#include "DeviceModel/HARTIndexArray.h"

#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/BaseException.h"
#include "common/LanguageSupport.h"
#include "platform/base/Text.h"

#include <stdexcept>

CHARTIndexArray::CHARTIndexArray(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CParameterBase(KIND_HART_INDEX_ARRAY, store, id), m_pStore(store) {
    SetName(name);
}

void CHARTIndexArray::SetValueBytes(const BYTE*, ULONG) {
    ThrowUnsupportedOperation();
}
const BYTE* CHARTIndexArray::GetValueData() const {
    ThrowUnsupportedOperation();
}
const BYTE* CHARTIndexArray::GetData() const {
    ThrowUnsupportedOperation();
}
CValueWrapper* CHARTIndexArray::GetValueWrapper() const {
    ThrowUnsupportedOperation();
}
std::wstring CHARTIndexArray::GetEngineeringValue() const {
    ThrowUnsupportedOperation();
}
bool CHARTIndexArray::SetFromEngineeringValue(const std::wstring&, std::wstring&) {
    ThrowUnsupportedOperation();
}
std::wstring CHARTIndexArray::GetUnitText() const {
    ThrowUnsupportedOperation();
}

void CHARTIndexArray::Append(const ArrayElement& element) {
    for (const auto& present : m_elements) {
        if (present.index == element.index && present.parameterId != 0)
            throw std::runtime_error(text::ToUtf8(::GetText(L"COLLECTION_DUPLICATE_PARAMETER")));
    }
    m_elements.push_back(element);
    CParameterBase* parameter = m_pStore ? m_pStore->GetParameter(element.parameterId) : nullptr;
    if (!parameter || m_elementSize != 0)
        return;
    try {
        const LONG size = parameter->GetSize();
        if (size != 0)
            m_elementSize = size;
    } catch (const std::exception&) {
        // A parameter without a size (an image) fixes nothing.
    }
}

void CHARTIndexArray::AddElement(LONG index, LONG parameterId, const std::wstring& name,
                                 const std::wstring& helpKey) {
    Append(ArrayElement(index, parameterId, name, helpKey, ELEMENT_DIRECT, -1, false));
}

void CHARTIndexArray::AddIndexedElement(LONG index, LONG parameterId, LONG indexValue, bool isVariable,
                                        const std::wstring& name, const std::wstring& helpKey) {
    Append(ArrayElement(index, parameterId, name, helpKey, ELEMENT_INDEXED, indexValue, isVariable));
}

ArrayElement CHARTIndexArray::FindElement(LONG index) const {
    for (const auto& element : m_elements) {
        if (element.index == index)
            return element;
    }
    return ArrayElement();
}

CParameterBase* CHARTIndexArray::GetParameterAtIndex(LONG index) const {
    const ArrayElement element = FindElement(index);
    CParameterBase* result = m_pStore ? m_pStore->GetParameter(element.parameterId) : nullptr;
    if (result && element.kind == ELEMENT_INDEXED) {
        const LONG step = ResolveIndexStep(m_pStore, element.indexValue, element.isVariable);
        if (step != -1) {
            auto* record = dynamic_cast<CStandardCollectionParameter*>(result);
            result = record ? record->GetMember(step) : nullptr;
        }
    }
    if (!result) {
        const std::wstring text = ::GetText(L"COLLECTION_PARAMETER_NOT_FOUND");
        throw CBaseException(
            FormatLocation(L"CHARTIndexArray::GetParameterAtIndex", L"HARTIndexArray", __LINE__), text, text);
    }
    return result;
}
