#include "DeviceModel/EnumParameter.h"

#include "DeviceModel/EnumWidth.h"
#include "DeviceModel/ValueWrapper.h"
#include "common/LanguageSupport.h"
#include "common/Logger.h"
#include "common/Services.h"

#include <memory>
#include <stdexcept>

using namespace enum_width;

// ---- enumerations ----

CEnumParameter::CEnumParameter(CVirtualMemory* store, LONG id) : CPrimitiveParameter(store, id) {
    SetTransmitAsIs(0);
}

CEnumParameter::~CEnumParameter() {
    ClearPossibleValues();
}

void CEnumParameter::ClearPossibleValues() {
    m_possibleValues.clear();
}

const CPossibleEnumValue* CEnumParameter::Find(ULONG value) const {
    return FindIn(m_possibleValues, value);
}

void CEnumParameter::AddPossibleValue(ULONG value, const std::wstring& descriptionKey,
                                      const std::wstring& helpKey) {
    m_possibleValues.push_back(
        std::make_unique<CPossibleEnumValue>(CutToWidth(GetDataType(), value), descriptionKey, helpKey));
}

std::wstring CEnumParameter::GetDescriptionForValue(ULONG value) const {
    const CPossibleEnumValue* entry = Find(value);
    return entry ? entry->GetDescription() : std::wstring(UNKNOWN_VALUE_KEY);
}

std::wstring CEnumParameter::GetHelpForValue(ULONG value) const {
    const CPossibleEnumValue* entry = Find(value);
    return entry ? entry->GetHelp() : std::wstring(UNKNOWN_VALUE_KEY);
}

void CEnumParameter::GetDescription(std::wstring& text) const {
    text = GetDescriptionForValue(GetValue());
}

void CEnumParameter::GetHelp(std::wstring& text) const {
    text = GetHelpForValue(GetValue());
}

bool CEnumParameter::IsDefinedValue(ULONG value) const {
    return Find(value) != nullptr;
}

LONG CEnumParameter::GetCurrentIndex() const {
    const ULONG value = GetValue();
    for (size_t i = 0; i < m_possibleValues.size(); ++i) {
        if (m_possibleValues[i]->GetValue() == value)
            return static_cast<LONG>(i);
    }
    return 0;
}

LONG CEnumParameter::GetPossibleValueCount() const {
    return static_cast<LONG>(m_possibleValues.size());
}

void CEnumParameter::SetDefaultValue(ULONG value) {
    m_defaultValue = value;
    m_hasDefault = true;
}

bool CEnumParameter::GetPossibleValueAt(LONG index, ULONG& value) const {
    if (index < 0 || static_cast<size_t>(index) >= m_possibleValues.size())
        return false;
    value = m_possibleValues[static_cast<size_t>(index)]->GetValue();
    return true;
}

ULONG CEnumParameter::GetValue() const {
    return GetValueWrapper()->GetULong();
}

void CEnumParameter::ApplyDefaultValue() {
    if (!m_hasDefault && m_possibleValues.empty())
        return;
    const ULONG value = m_hasDefault ? m_defaultValue : m_possibleValues.front()->GetValue();
    // A default wider than the value is left out rather than cut into it.
    if (FitsWidth(GetDataType(), value))
        WriteAtWidth(*GetValueWrapper(), GetDataType(), value);
}

bool CEnumParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    if (text.empty()) {
        message = ::GetText(L"ENUMPARAMETER_EMPTY_STRING");
        return false;
    }
    ULONG value = 0;
    try {
        value = ParseAtWidth(GetDataType(), text);
    } catch (const std::exception&) {
        message = ::GetText(L"ENUMPARAMETER_INVALID_VALUE");
        return false;
    }
    if (!IsDefinedValue(value)) {
        message = ::GetText(L"ENUMPARAMETER_VALUE_NOT_DEFINED");
        return false;
    }
    try {
        WriteAtWidth(*GetValueWrapper(), GetDataType(), value);
    } catch (...) {
        message = ::GetText(L"ENUMPARAMETER_INVALID_VALUE");
        return false;
    }
    return true;
}

bool CEnumParameter::RunReadNotifications() {
    m_logFailedCheck = true;
    try {
        const bool result = CPrimitiveParameter::RunReadNotifications();
        m_logFailedCheck = false;
        return result;
    } catch (...) {
        m_logFailedCheck = false;
        throw;
    }
}

bool CEnumParameter::CheckValue(std::wstring& message) {
    const bool valid = CPrimitiveParameter::CheckValue(message);
    if (!valid && m_logFailedCheck)
        GetLogger().WriteLine(message);
    return valid;
}

CEnum8Parameter::CEnum8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CEnumParameter(store, id) {
    SetName(name);
    SetDataType(EEnum8);
    SetValueWrapper(std::make_unique<CUInt8ValueWrapper>(store, id));
}

CEnum16Parameter::CEnum16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CEnumParameter(store, id) {
    SetName(name);
    SetDataType(EEnum16);
    SetValueWrapper(std::make_unique<CUInt16ValueWrapper>(store, id));
}

CEnum24Parameter::CEnum24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CEnumParameter(store, id) {
    SetName(name);
    SetDataType(EEnum24);
    SetValueWrapper(std::make_unique<CUInt24ValueWrapper>(store, id));
}

CEnum32Parameter::CEnum32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CEnumParameter(store, id) {
    SetName(name);
    SetDataType(EEnum32);
    SetValueWrapper(std::make_unique<CUInt32ValueWrapper>(store, id));
}

bool CEnum8Parameter::GetPossibleValueAt(LONG index, BYTE& value) const {
    ULONG wide = 0;
    if (!CEnumParameter::GetPossibleValueAt(index, wide))
        return false;
    value = static_cast<BYTE>(wide);
    return true;
}

BYTE CEnum8Parameter::GetValue() const {
    return GetValueWrapper()->GetUChar();
}

bool CEnum16Parameter::GetPossibleValueAt(LONG index, USHORT& value) const {
    ULONG wide = 0;
    if (!CEnumParameter::GetPossibleValueAt(index, wide))
        return false;
    value = static_cast<USHORT>(wide);
    return true;
}
