#include "DeviceModel/NumericParameters.h"

#include "DeviceModel/BinaryBuffer.h"
#include "common/Conversions.h"
#include "platform/base/Text.h"

#include <memory>
#include <stdexcept>

CUInt8Parameter::CUInt8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EUInt8);
    SetValueWrapper(std::make_unique<CUInt8ValueWrapper>(store, id));
}

CUInt16Parameter::CUInt16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EUInt16);
    SetValueWrapper(std::make_unique<CUInt16ValueWrapper>(store, id));
}

CUInt24Parameter::CUInt24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EUInt24);
    SetValueWrapper(std::make_unique<CUInt24ValueWrapper>(store, id));
}

CUInt32Parameter::CUInt32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EUInt32);
    SetValueWrapper(std::make_unique<CUInt32ValueWrapper>(store, id));
}

// ---- signed 8-bit ----

CInt8Parameter::CInt8ValueWrapper::CInt8ValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(EInt8, store, parameterId) {
    const BYTE zero = 0;
    ReserveBytes(&zero, 1);
}
std::wstring CInt8Parameter::CInt8ValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(static_cast<int>(GetChar()));
}
SHORT CInt8Parameter::CInt8ValueWrapper::GetShort(USHORT) const {
    return GetChar();
}
LONG CInt8Parameter::CInt8ValueWrapper::GetLong(USHORT) const {
    return GetChar();
}
CHAR CInt8Parameter::CInt8ValueWrapper::GetChar(USHORT) const {
    return static_cast<CHAR>(ReadByte());
}
DOUBLE CInt8Parameter::CInt8ValueWrapper::GetDouble(USHORT) const {
    return GetChar();
}
void CInt8Parameter::CInt8ValueWrapper::SetLong(LONG value, USHORT) {
    if (value < -128 || value > 127)
        return;
    StoreByte(static_cast<BYTE>(static_cast<CHAR>(value)));
}
void CInt8Parameter::CInt8ValueWrapper::SetChar(CHAR value, USHORT) {
    StoreByte(static_cast<BYTE>(value));
}

CInt8Parameter::CInt8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EInt8);
    SetValueWrapper(std::make_unique<CInt8ValueWrapper>(store, id));
}

// ---- signed 16-bit ----

CInt16Parameter::CInt16ValueWrapper::CInt16ValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(EInt16, store, parameterId) {
    m_offset = static_cast<LONG>(ValueBuffer().Reserve16());
}
std::wstring CInt16Parameter::CInt16ValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(static_cast<int>(GetShort()));
}
SHORT CInt16Parameter::CInt16ValueWrapper::GetShort(USHORT) const {
    return ReadInt16();
}
LONG CInt16Parameter::CInt16ValueWrapper::GetLong(USHORT) const {
    return ReadInt16();
}
DOUBLE CInt16Parameter::CInt16ValueWrapper::GetDouble(USHORT) const {
    return ReadInt16();
}
void CInt16Parameter::CInt16ValueWrapper::SetShort(SHORT value, USHORT) {
    StoreInt16(value);
}
void CInt16Parameter::CInt16ValueWrapper::SetChar(CHAR value, USHORT) {
    StoreInt16(value);
}
void CInt16Parameter::CInt16ValueWrapper::SetUChar(BYTE value, USHORT) {
    StoreInt16(value);
}

CInt16Parameter::CInt16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EInt16);
    SetValueWrapper(std::make_unique<CInt16ValueWrapper>(store, id));
}

void CInt16Parameter::SetValue(SHORT value) {
    GetValueWrapper()->SetShort(value, CValueWrapper::CURRENT_BUFFER);
}

SHORT CInt16Parameter::GetValue() const {
    return GetValueWrapper()->GetShort(CValueWrapper::CURRENT_BUFFER);
}

void CInt16Parameter::Increment() {
    const SHORT value = GetValue();
    SetValue(static_cast<SHORT>(static_cast<USHORT>(value) + 1u));
}

// ---- signed 24-bit ----

CInt24Parameter::CInt24ValueWrapper::CInt24ValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(EInt24, store, parameterId) {
    m_offset = static_cast<LONG>(ValueBuffer().Reserve24());
}
void CInt24Parameter::CInt24ValueWrapper::SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector) {
    CopyRawBytes(bytes, count, false, selector);
}
std::wstring CInt24Parameter::CInt24ValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(static_cast<int>(GetLong()));
}
LONG CInt24Parameter::CInt24ValueWrapper::GetLong(USHORT) const {
    return ReadInt24();
}
DOUBLE CInt24Parameter::CInt24ValueWrapper::GetDouble(USHORT) const {
    return ReadInt24();
}
void CInt24Parameter::CInt24ValueWrapper::SetShort(SHORT value, USHORT) {
    StoreInt24(value);
}
void CInt24Parameter::CInt24ValueWrapper::SetLong(LONG value, USHORT) {
    if (value < -8388608 || value > 8388607)
        throw std::range_error("Int32 used for Int24Parameters is bigger than INT24_MAX");
    StoreInt24(value);
}
void CInt24Parameter::CInt24ValueWrapper::SetChar(CHAR value, USHORT) {
    StoreInt24(value);
}

CInt24Parameter::CInt24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EInt24);
    SetValueWrapper(std::make_unique<CInt24ValueWrapper>(store, id));
}

// ---- signed 32-bit ----

CInt32Parameter::CInt32ValueWrapper::CInt32ValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(EInt32, store, parameterId) {
    m_offset = static_cast<LONG>(ValueBuffer().Reserve32());
}
std::wstring CInt32Parameter::CInt32ValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(static_cast<int>(GetLong()));
}
LONG CInt32Parameter::CInt32ValueWrapper::GetLong(USHORT) const {
    return ReadInt32();
}
DOUBLE CInt32Parameter::CInt32ValueWrapper::GetDouble(USHORT) const {
    return ReadInt32();
}
void CInt32Parameter::CInt32ValueWrapper::SetShort(SHORT value, USHORT) {
    StoreInt32(value);
}
void CInt32Parameter::CInt32ValueWrapper::SetLong(LONG value, USHORT) {
    StoreInt32(value);
}
void CInt32Parameter::CInt32ValueWrapper::SetChar(CHAR value, USHORT) {
    StoreInt32(value);
}
void CInt32Parameter::CInt32ValueWrapper::SetUShort(USHORT value, USHORT) {
    StoreInt32(value);
}
void CInt32Parameter::CInt32ValueWrapper::SetUChar(BYTE value, USHORT) {
    StoreInt32(value);
}

CInt32Parameter::CInt32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EInt32);
    SetValueWrapper(std::make_unique<CInt32ValueWrapper>(store, id));
}

// ---- float ----

CFloatParameter::CFloatValueWrapper::CFloatValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(EFloat, store, parameterId) {
    m_offset = static_cast<LONG>(ValueBuffer().AppendInt32(static_cast<LONG>(0)));
}
std::wstring CFloatParameter::CFloatValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(static_cast<double>(GetFloat()));
}
DOUBLE CFloatParameter::CFloatValueWrapper::GetDouble(USHORT) const {
    return ReadFloat();
}
FLOAT CFloatParameter::CFloatValueWrapper::GetFloat(USHORT) const {
    return ReadFloat();
}
void CFloatParameter::CFloatValueWrapper::SetFloat(FLOAT value, USHORT) {
    StoreFloat(value);
}
void CFloatParameter::CFloatValueWrapper::SetShort(SHORT value, USHORT) {
    StoreFloat(static_cast<FLOAT>(value));
}
void CFloatParameter::CFloatValueWrapper::SetChar(CHAR value, USHORT) {
    StoreFloat(static_cast<FLOAT>(value));
}
void CFloatParameter::CFloatValueWrapper::SetUChar(BYTE value, USHORT) {
    StoreFloat(static_cast<FLOAT>(value));
}

CFloatParameter::CFloatParameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EFloat);
    SetValueWrapper(std::make_unique<CFloatValueWrapper>(store, id));
}

void CFloatParameter::SetValue(FLOAT value) {
    GetValueWrapper()->SetFloat(value, CValueWrapper::CURRENT_BUFFER);
}

FLOAT CFloatParameter::GetValue() const {
    return GetValueWrapper()->GetFloat(CValueWrapper::CURRENT_BUFFER);
}

void CFloatParameter::AssignFrom(const CFloatParameter& other) {
    SetValue(other.GetValue());
}

// ---- double ----

CDoubleParameter::CDoubleValueWrapper::CDoubleValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(EDouble, store, parameterId) {
    m_offset = static_cast<LONG>(ValueBuffer().AppendInt64(static_cast<LONGLONG>(0)));
}
std::wstring CDoubleParameter::CDoubleValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(GetDouble());
}
DOUBLE CDoubleParameter::CDoubleValueWrapper::GetDouble(USHORT) const {
    return ReadDouble();
}
void CDoubleParameter::CDoubleValueWrapper::SetFloat(FLOAT value, USHORT) {
    StoreDouble(value);
}
void CDoubleParameter::CDoubleValueWrapper::SetDouble(DOUBLE value, USHORT) {
    StoreDouble(value);
}
void CDoubleParameter::CDoubleValueWrapper::SetShort(SHORT value, USHORT) {
    StoreDouble(value);
}
void CDoubleParameter::CDoubleValueWrapper::SetChar(CHAR value, USHORT) {
    StoreDouble(value);
}
void CDoubleParameter::CDoubleValueWrapper::SetUChar(BYTE value, USHORT) {
    StoreDouble(value);
}

CDoubleParameter::CDoubleParameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CNumericParameter(store, id) {
    SetName(name);
    SetDataType(EDouble);
    SetValueWrapper(std::make_unique<CDoubleValueWrapper>(store, id));
}
