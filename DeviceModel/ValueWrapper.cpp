#include "DeviceModel/ValueWrapper.h"

#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/Conversions.h"
#include "common/LanguageSupport.h"
#include "platform/base/Text.h"

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

[[noreturn]] void ThrowSlotOutside() {
    throw std::runtime_error("Invalid index at CBinaryBuffer::Read");
}

} // namespace

void ThrowEngineeringValueOutOfRange(DOUBLE minimum, DOUBLE maximum) {
    throw std::range_error(text::ToUtf8(
        FormatLanguageText(GetText(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE"), minimum, maximum)));
}

CValueWrapper::CValueWrapper(LONG storageType, CVirtualMemory* store, LONG parameterId)
    : m_storageType(storageType), m_parameterId(parameterId), m_pStore(store) {}

void CValueWrapper::Unsupported() {
    throw std::exception();
}

CBinaryBuffer& CValueWrapper::ValueBuffer() const {
    CBinaryBuffer* buffer = m_pStore ? m_pStore->GetBuffer(false) : nullptr;
    if (!buffer)
        ThrowSlotOutside();
    return *buffer;
}

CBinaryBuffer& CValueWrapper::CurrentBuffer() const {
    CBinaryBuffer* buffer = m_pStore ? m_pStore->GetBuffer(true) : nullptr;
    if (!buffer)
        ThrowSlotOutside();
    return *buffer;
}

bool CValueWrapper::SlotInside(const CBinaryBuffer& buffer) const {
    if (m_offset < 0)
        return false;
    return static_cast<ULONGLONG>(m_offset) + static_cast<ULONGLONG>(GetSize()) <= buffer.GetLength();
}

const CBinaryBuffer& CValueWrapper::ReadableCurrent() const {
    const CBinaryBuffer& buffer = CurrentBuffer();
    if (!SlotInside(buffer))
        ThrowSlotOutside();
    return buffer;
}

const BYTE* CValueWrapper::GetDataPointer(USHORT) const {
    CBinaryBuffer* buffer = m_pStore ? m_pStore->GetBuffer(false) : nullptr;
    if (!buffer || !SlotInside(*buffer))
        return nullptr;
    return buffer->GetData() + m_offset;
}

void CValueWrapper::CopyRawBytes(const BYTE* bytes, ULONG count, bool checkSelector, USHORT selector) {
    if (checkSelector && selector != CURRENT_BUFFER)
        Unsupported();
    if (!bytes || count != static_cast<ULONG>(GetSize()) || m_offset < 0)
        throw std::invalid_argument("Value size does not fit the parameter");
    CBinaryBuffer& current = CurrentBuffer();
    CBinaryBuffer& value = ValueBuffer();
    current.Write(bytes, count, static_cast<ULONG>(m_offset));
    if (&value != &current)
        value.Write(bytes, count, static_cast<ULONG>(m_offset));
}

void CValueWrapper::SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector) {
    CopyRawBytes(bytes, count, true, selector);
}

std::wstring CValueWrapper::ToString(USHORT) const {
    Unsupported();
}
void CValueWrapper::FromString(const std::wstring&, USHORT) {
    Unsupported();
}
SHORT CValueWrapper::GetShort(USHORT) const {
    Unsupported();
}
LONG CValueWrapper::GetLong(USHORT) const {
    Unsupported();
}
CHAR CValueWrapper::GetChar(USHORT) const {
    Unsupported();
}
USHORT CValueWrapper::GetUShort(USHORT) const {
    Unsupported();
}
ULONG CValueWrapper::GetULong(USHORT) const {
    Unsupported();
}
BYTE CValueWrapper::GetUChar(USHORT) const {
    Unsupported();
}
DOUBLE CValueWrapper::GetDouble(USHORT) const {
    Unsupported();
}
FLOAT CValueWrapper::GetFloat(USHORT) const {
    Unsupported();
}
void CValueWrapper::SetFloat(FLOAT, USHORT) {
    Unsupported();
}
void CValueWrapper::SetDouble(DOUBLE, USHORT) {
    Unsupported();
}
void CValueWrapper::SetShort(SHORT, USHORT) {
    Unsupported();
}
void CValueWrapper::SetLong(LONG, USHORT) {
    Unsupported();
}
void CValueWrapper::SetChar(CHAR, USHORT) {
    Unsupported();
}
void CValueWrapper::SetUShort(USHORT, USHORT) {
    Unsupported();
}
void CValueWrapper::SetULong(ULONG, USHORT) {
    Unsupported();
}
void CValueWrapper::SetUChar(BYTE, USHORT) {
    Unsupported();
}
void CValueWrapper::SetDay(BYTE, USHORT) {
    Unsupported();
}
BYTE CValueWrapper::GetDay(USHORT) const {
    Unsupported();
}
void CValueWrapper::SetMonth(BYTE, USHORT) {
    Unsupported();
}
BYTE CValueWrapper::GetMonth(USHORT) const {
    Unsupported();
}
void CValueWrapper::SetYear(USHORT, USHORT) {
    Unsupported();
}
USHORT CValueWrapper::GetYear(USHORT) const {
    Unsupported();
}

bool CValueWrapper::IsEqual(const CValueWrapper& other) const {
    if (GetSize() != other.GetSize())
        return false;
    const BYTE* mine = GetDataPointer();
    const BYTE* theirs = other.GetDataPointer();
    if (!mine || !theirs)
        return false;
    return std::memcmp(mine, theirs, static_cast<size_t>(GetSize())) == 0;
}

bool CValueWrapper::IsEqualToWorkingCopy() const {
    return IsEqualToBuffer(CurrentBuffer());
}

bool CValueWrapper::IsEqualToBuffer(const CBinaryBuffer& buffer) const {
    const BYTE* mine = GetDataPointer();
    if (!mine || !SlotInside(buffer))
        return false;
    return std::memcmp(mine, buffer.GetData() + m_offset, static_cast<size_t>(GetSize())) == 0;
}

bool CValueWrapper::IsEqualToBytes(const BYTE* bytes, ULONG count) const {
    const BYTE* mine = GetDataPointer();
    if (!mine || !bytes || count != static_cast<ULONG>(GetSize()))
        return false;
    return std::memcmp(mine, bytes, count) == 0;
}

std::vector<BYTE> CValueWrapper::CopyBytes() const {
    const CBinaryBuffer& buffer = ReadableCurrent();
    const BYTE* first = buffer.GetData() + m_offset;
    return std::vector<BYTE>(first, first + GetSize());
}

BYTE CValueWrapper::ReadByte() const {
    return ReadableCurrent().GetData()[m_offset];
}
SHORT CValueWrapper::ReadInt16() const {
    return ReadableCurrent().ReadInt16(static_cast<ULONG>(m_offset));
}
LONG CValueWrapper::ReadInt24() const {
    return ReadableCurrent().ReadInt24(static_cast<ULONG>(m_offset));
}
ULONG CValueWrapper::ReadUInt24() const {
    return ReadableCurrent().ReadUInt24(static_cast<ULONG>(m_offset));
}
LONG CValueWrapper::ReadInt32() const {
    return ReadableCurrent().ReadInt32(static_cast<ULONG>(m_offset));
}
FLOAT CValueWrapper::ReadFloat() const {
    return ReadableCurrent().ReadFloat(static_cast<ULONG>(m_offset));
}
DOUBLE CValueWrapper::ReadDouble() const {
    return ReadableCurrent().ReadDouble(static_cast<ULONG>(m_offset));
}

void CValueWrapper::NotifyWritten() {
    if (m_pStore)
        m_pStore->RunReadNotifications(m_parameterId);
}

template <class T, class Read, class Write>
void CValueWrapper::StoreIfChanged(T value, Read read, Write write) {
    CBinaryBuffer& current = CurrentBuffer();
    // A slot beyond a shortened buffer has no current value to compare with: the write grows it.
    if (SlotInside(current) && read() == value)
        return;
    write(current, value);
    NotifyWritten();
}

void CValueWrapper::StoreByte(BYTE value) {
    StoreIfChanged(
        value, [this] { return ReadByte(); },
        [this](CBinaryBuffer& b, BYTE v) { b.Write(&v, 1, static_cast<ULONG>(m_offset)); });
}
void CValueWrapper::StoreInt16(SHORT value) {
    StoreIfChanged(
        value, [this] { return ReadInt16(); },
        [this](CBinaryBuffer& b, SHORT v) { b.WriteInt16(v, static_cast<ULONG>(m_offset)); });
}
void CValueWrapper::StoreInt24(LONG value) {
    StoreIfChanged(
        value, [this] { return ReadInt24(); },
        [this](CBinaryBuffer& b, LONG v) { b.WriteInt24(v, static_cast<ULONG>(m_offset)); });
}
void CValueWrapper::StoreUInt24(ULONG value) {
    StoreIfChanged(
        value, [this] { return ReadUInt24(); },
        [this](CBinaryBuffer& b, ULONG v) { b.WriteUInt24(v, static_cast<ULONG>(m_offset)); });
}
void CValueWrapper::StoreInt32(LONG value) {
    StoreIfChanged(
        value, [this] { return ReadInt32(); },
        [this](CBinaryBuffer& b, LONG v) { b.WriteInt32(v, static_cast<ULONG>(m_offset)); });
}
void CValueWrapper::StoreFloat(FLOAT value) {
    StoreIfChanged(
        value, [this] { return ReadFloat(); },
        [this](CBinaryBuffer& b, FLOAT v) { b.WriteInt32(v, static_cast<ULONG>(m_offset)); });
}
void CValueWrapper::StoreDouble(DOUBLE value) {
    StoreIfChanged(
        value, [this] { return ReadDouble(); },
        [this](CBinaryBuffer& b, DOUBLE v) { b.WriteInt64(v, static_cast<ULONG>(m_offset)); });
}

void CValueWrapper::ReserveBytes(const BYTE* initial, ULONG count) {
    CBinaryBuffer& buffer = ValueBuffer();
    if (count == 0) {
        m_offset = static_cast<LONG>(buffer.GetLength());
        return;
    }
    m_offset = static_cast<LONG>(buffer.Append(initial, count));
}

// ---- unsigned wrappers ----

CUInt8ValueWrapper::CUInt8ValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(10, store, parameterId) {
    const BYTE zero = 0;
    ReserveBytes(&zero, 1);
}
void CUInt8ValueWrapper::SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector) {
    CopyRawBytes(bytes, count, false, selector);
}
std::wstring CUInt8ValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(static_cast<int>(ReadByte()));
}
LONG CUInt8ValueWrapper::GetLong(USHORT) const {
    return ReadByte();
}
USHORT CUInt8ValueWrapper::GetUShort(USHORT) const {
    return ReadByte();
}
ULONG CUInt8ValueWrapper::GetULong(USHORT) const {
    return ReadByte();
}
BYTE CUInt8ValueWrapper::GetUChar(USHORT) const {
    return ReadByte();
}
DOUBLE CUInt8ValueWrapper::GetDouble(USHORT) const {
    return ReadByte();
}
void CUInt8ValueWrapper::SetChar(CHAR value, USHORT) {
    if (value < 0)
        return;
    StoreByte(static_cast<BYTE>(value));
}
void CUInt8ValueWrapper::SetULong(ULONG value, USHORT) {
    if (value > 255)
        ThrowEngineeringValueOutOfRange(0, 255);
    StoreByte(static_cast<BYTE>(value));
}
void CUInt8ValueWrapper::SetUChar(BYTE value, USHORT) {
    StoreByte(value);
}

CUInt16ValueWrapper::CUInt16ValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(11, store, parameterId) {
    m_offset = static_cast<LONG>(ValueBuffer().Reserve16());
}
void CUInt16ValueWrapper::SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector) {
    CopyRawBytes(bytes, count, false, selector);
}
std::wstring CUInt16ValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(static_cast<ULONG>(GetUShort()));
}
USHORT CUInt16ValueWrapper::GetUShort(USHORT) const {
    return static_cast<USHORT>(ReadInt16());
}
ULONG CUInt16ValueWrapper::GetULong(USHORT) const {
    return GetUShort();
}
DOUBLE CUInt16ValueWrapper::GetDouble(USHORT) const {
    return GetUShort();
}
void CUInt16ValueWrapper::SetChar(CHAR value, USHORT) {
    if (value < 0)
        return;
    StoreInt16(static_cast<SHORT>(value));
}
void CUInt16ValueWrapper::SetUShort(USHORT value, USHORT) {
    StoreInt16(static_cast<SHORT>(value));
}
void CUInt16ValueWrapper::SetUChar(BYTE value, USHORT) {
    StoreInt16(static_cast<SHORT>(value));
}

CUInt24ValueWrapper::CUInt24ValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(12, store, parameterId) {
    m_offset = static_cast<LONG>(ValueBuffer().Reserve24());
}
void CUInt24ValueWrapper::SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector) {
    CopyRawBytes(bytes, count, false, selector);
}
std::wstring CUInt24ValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(GetULong());
}
ULONG CUInt24ValueWrapper::GetULong(USHORT) const {
    return ReadUInt24();
}
DOUBLE CUInt24ValueWrapper::GetDouble(USHORT) const {
    return ReadUInt24();
}
void CUInt24ValueWrapper::SetChar(CHAR value, USHORT) {
    if (value < 0)
        return;
    StoreUInt24(static_cast<ULONG>(value));
}
void CUInt24ValueWrapper::SetUShort(USHORT value, USHORT) {
    StoreUInt24(value);
}
void CUInt24ValueWrapper::SetULong(ULONG value, USHORT) {
    if (value > 0xFFFFFFu)
        ThrowEngineeringValueOutOfRange(0, 0xFFFFFF);
    StoreUInt24(value);
}
void CUInt24ValueWrapper::SetUChar(BYTE value, USHORT) {
    StoreUInt24(value);
}

CUInt32ValueWrapper::CUInt32ValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(13, store, parameterId) {
    m_offset = static_cast<LONG>(ValueBuffer().Reserve32());
}
void CUInt32ValueWrapper::SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector) {
    CopyRawBytes(bytes, count, false, selector);
}
std::wstring CUInt32ValueWrapper::ToString(USHORT) const {
    return CConversions::to_string(GetULong());
}
ULONG CUInt32ValueWrapper::GetULong(USHORT) const {
    return static_cast<ULONG>(ReadInt32());
}
DOUBLE CUInt32ValueWrapper::GetDouble(USHORT) const {
    return GetULong();
}
void CUInt32ValueWrapper::SetChar(CHAR value, USHORT) {
    if (value < 0)
        return;
    StoreInt32(static_cast<LONG>(value));
}
void CUInt32ValueWrapper::SetUShort(USHORT value, USHORT) {
    StoreInt32(static_cast<LONG>(value));
}
void CUInt32ValueWrapper::SetULong(ULONG value, USHORT) {
    StoreInt32(static_cast<LONG>(value));
}
void CUInt32ValueWrapper::SetUChar(BYTE value, USHORT) {
    StoreInt32(static_cast<LONG>(value));
}
