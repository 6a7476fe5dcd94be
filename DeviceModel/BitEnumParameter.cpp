#include "DeviceModel/BitEnumParameter.h"

#include "DeviceModel/EnumWidth.h"
#include "DeviceModel/ValueWrapper.h"
#include "common/LanguageSupport.h"

#include <memory>
#include <stdexcept>

using namespace enum_width;

CBitEnum8Parameter::CBitEnum8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CBitEnumParameter(store, id) {
    SetName(name);
    SetDataType(EBitEnum8);
    SetValueWrapper(std::make_unique<CUInt8ValueWrapper>(store, id));
}

CBitEnum16Parameter::CBitEnum16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CBitEnumParameter(store, id) {
    SetName(name);
    SetDataType(EBitEnum16);
    SetValueWrapper(std::make_unique<CUInt16ValueWrapper>(store, id));
}

CBitEnum24Parameter::CBitEnum24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CBitEnumParameter(store, id) {
    SetName(name);
    SetDataType(EBitEnum24);
    SetValueWrapper(std::make_unique<CUInt24ValueWrapper>(store, id));
}

CBitEnum32Parameter::CBitEnum32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CBitEnumParameter(store, id) {
    SetName(name);
    SetDataType(EBitEnum32);
    SetValueWrapper(std::make_unique<CUInt32ValueWrapper>(store, id));
}

// ---- bit enumerations ----

CBitEnumParameter::CBitEnumParameter(CVirtualMemory* store, LONG id) : CPrimitiveParameter(store, id) {
    SetTransmitAsIs(0);
}

CBitEnumParameter::~CBitEnumParameter() {
    ClearPossibleValues();
}

void CBitEnumParameter::ClearPossibleValues() {
    m_possibleBits.clear();
}

LONG CBitEnumParameter::GetPossibleValueCount() const {
    return static_cast<LONG>(m_possibleBits.size());
}

void CBitEnumParameter::SetDefaultValue(ULONG value) {
    m_defaultValue = value;
    m_hasDefault = true;
}

const CPossibleEnumValue* CBitEnumParameter::Find(ULONG mask) const {
    return FindIn(m_possibleBits, mask);
}

void CBitEnumParameter::AddPossibleValue(ULONG mask, const std::wstring& descriptionKey,
                                         const std::wstring& helpKey) {
    m_possibleBits.push_back(
        std::make_unique<CPossibleEnumValue>(CutToWidth(GetDataType(), mask), descriptionKey, helpKey));
}

std::wstring CBitEnumParameter::GetDescriptionForValue(ULONG mask) const {
    const CPossibleEnumValue* entry = Find(mask);
    return entry ? entry->GetDescription() : std::wstring(UNKNOWN_VALUE_KEY);
}

std::wstring CBitEnumParameter::GetHelpForValue(ULONG mask) const {
    const CPossibleEnumValue* entry = Find(mask);
    return entry ? entry->GetHelp() : std::wstring(UNKNOWN_VALUE_KEY);
}

ULONG CBitEnumParameter::GetBitAtIndex(LONG index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_possibleBits.size())
        throw std::runtime_error("Invalid index");
    return m_possibleBits[static_cast<size_t>(index)]->GetValue();
}

LONG CBitEnumParameter::GetBitStatus(ULONG mask) const {
    const CPossibleEnumValue* entry = Find(mask);
    return entry ? entry->GetStatus() : 2;
}

void CBitEnumParameter::SetBitStatus(ULONG mask, LONG status) {
    for (auto& entry : m_possibleBits) {
        if (entry->GetValue() == mask) {
            entry->SetStatus(status);
            return;
        }
    }
}

bool CBitEnumParameter::GetPossibleValueAt(LONG index, ULONG& mask) const {
    if (index < 0 || static_cast<size_t>(index) >= m_possibleBits.size())
        return false;
    mask = m_possibleBits[static_cast<size_t>(index)]->GetValue();
    return true;
}

ULONG CBitEnumParameter::GetValue() const {
    return GetValueWrapper()->GetULong();
}

void CBitEnumParameter::ApplyDefaultValue() {
    const ULONG value = m_hasDefault ? m_defaultValue : 0;
    if (FitsWidth(GetDataType(), value))
        WriteAtWidth(*GetValueWrapper(), GetDataType(), value);
}

bool CBitEnumParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    if (text.empty()) {
        message = ::GetText(L"ENUMPARAMETER_EMPTY_STRING");
        return false;
    }
    try {
        WriteAtWidth(*GetValueWrapper(), GetDataType(), ParseAtWidth(GetDataType(), text));
    } catch (...) {
        message = ::GetText(L"ENUMPARAMETER_INVALID_VALUE");
        return false;
    }
    return true;
}
