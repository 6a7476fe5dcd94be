#include "DeviceModel/BinaryBuffer.h"

#include "common/Conversions.h"
#include "common/RangeError.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

namespace {

// The allocation failure keeps the text the rest of the model reports for it.
class CBufferAllocationError : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "No memory at CBinaryBuffer::EnsureSize"; }
};

} // namespace

CBinaryBuffer::CBinaryBuffer(const CBinaryBuffer& other) {
    *this = other;
}

CBinaryBuffer& CBinaryBuffer::operator=(const CBinaryBuffer& other) {
    if (this == &other)
        return *this;
    std::unique_ptr<BYTE[]> copy;
    if (other.m_capacity > 0) {
        copy.reset(new (std::nothrow) BYTE[other.m_capacity]);
        if (!copy)
            throw CBufferAllocationError();
        std::memcpy(copy.get(), other.m_data.get(), other.m_capacity);
    }
    m_data = std::move(copy);
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    m_swap = other.m_swap;
    return *this;
}

CBinaryBuffer::~CBinaryBuffer() = default;

bool CBinaryBuffer::operator==(const CBinaryBuffer& other) const {
    if (m_length != other.m_length)
        return false;
    return m_length == 0 || std::memcmp(m_data.get(), other.m_data.get(), m_length) == 0;
}

void CBinaryBuffer::EnsureSize(ULONG count) {
    if (count <= m_capacity)
        return;
    std::unique_ptr<BYTE[]> grown(new (std::nothrow) BYTE[count]);
    if (!grown)
        throw CBufferAllocationError();
    if (m_length > 0)
        std::memcpy(grown.get(), m_data.get(), m_length);
    std::memset(grown.get() + m_length, 0, count - m_length);
    m_data = std::move(grown);
    m_capacity = count;
}

// Appends one at a time stay linear: the capacity at least doubles, or grows exactly when the
// doubled array cannot be had.
void CBinaryBuffer::Grow(ULONG count) {
    const ULONGLONG doubled = std::min<ULONGLONG>(2ull * m_capacity, 0xFFFFFFFFull);
    if (doubled > count) {
        try {
            EnsureSize(static_cast<ULONG>(doubled));
            return;
        } catch (const CBufferAllocationError&) {
        }
    }
    EnsureSize(count);
}

void CBinaryBuffer::SetData(const BYTE* bytes, ULONG count) {
    if (!bytes || count == 0) {
        m_data.reset();
        m_length = 0;
        m_capacity = 0;
        return;
    }
    EnsureSize(count);
    std::memmove(m_data.get(), bytes, count);
    m_length = count;
}

void CBinaryBuffer::SetLength(ULONG length) {
    m_length = std::min(length, m_capacity);
}

ULONG CBinaryBuffer::Read(ULONG offset, void* destination, ULONG count) const {
    if (offset >= m_length)
        throw std::runtime_error("Invalid index at CBinaryBuffer::Read");
    const ULONG copied = std::min(count, m_length - offset);
    std::memcpy(destination, m_data.get() + offset, copied);
    return copied;
}

void CBinaryBuffer::Write(const void* source, ULONG count, ULONG offset) {
    if (count == 0)
        return;
    const ULONGLONG end = static_cast<ULONGLONG>(offset) + count;
    if (end > 0xFFFFFFFFull)
        throw CBufferAllocationError();
    const BYTE* from = static_cast<const BYTE*>(source);
    std::unique_ptr<BYTE[]> own;
    if (end > m_capacity && std::greater_equal<const BYTE*>()(from, m_data.get()) &&
        std::less<const BYTE*>()(from, m_data.get() + m_capacity)) {
        // The source lies in the array that the growth is about to free.
        own.reset(new (std::nothrow) BYTE[count]);
        if (!own)
            throw CBufferAllocationError();
        std::memcpy(own.get(), from, count);
        from = own.get();
    }
    if (end > m_capacity)
        Grow(static_cast<ULONG>(end));
    std::memmove(m_data.get() + offset, from, count);
    m_length = std::max(m_length, static_cast<ULONG>(end));
}

ULONG CBinaryBuffer::Append(const void* source, ULONG count) {
    const ULONG offset = m_length;
    Write(source, count, offset);
    if (Swapped() && count > 1)
        byteorder::Reverse(m_data.get() + offset, count);
    return offset;
}

template <class T> T CBinaryBuffer::ReadValue(ULONG offset) const {
    BYTE bytes[sizeof(T)] = {};
    Read(offset, bytes, sizeof(T));
    return byteorder::Load<T>(bytes, Order());
}

template <class T> void CBinaryBuffer::WriteValue(T value, ULONG offset) {
    BYTE bytes[sizeof(T)];
    byteorder::Store(value, bytes, Order());
    Write(bytes, sizeof(T), offset);
}

template <class T> ULONG CBinaryBuffer::AppendValue(T value) {
    const ULONG offset = m_length;
    WriteValue(value, offset);
    return offset;
}

SHORT CBinaryBuffer::ReadInt16(ULONG offset) const {
    return ReadValue<SHORT>(offset);
}

ULONG CBinaryBuffer::ReadUInt24(ULONG offset) const {
    BYTE bytes[3] = {};
    Read(offset, bytes, 3);
    return byteorder::LoadUInt24(bytes, Order());
}

LONG CBinaryBuffer::ReadInt24(ULONG offset) const {
    return byteorder::UnpackInt24(ReadUInt24(offset));
}

LONG CBinaryBuffer::ReadInt32(ULONG offset) const {
    return ReadValue<LONG>(offset);
}

FLOAT CBinaryBuffer::ReadFloat(ULONG offset) const {
    return ReadValue<FLOAT>(offset);
}

DOUBLE CBinaryBuffer::ReadDouble(ULONG offset) const {
    return ReadValue<DOUBLE>(offset);
}

void CBinaryBuffer::WriteInt16(SHORT value, ULONG offset) {
    WriteValue(value, offset);
}

void CBinaryBuffer::WriteLow24(ULONG value, ULONG offset) {
    BYTE bytes[3];
    byteorder::StoreUInt24(value, bytes, Order());
    Write(bytes, 3, offset);
}

void CBinaryBuffer::WriteInt24(LONG value, ULONG offset) {
    if (value > 0x7FFFFF)
        throw CRangeError(L"Value is too large for Int24");
    WriteLow24(byteorder::PackInt24(value), offset);
}

void CBinaryBuffer::WriteUInt24(ULONG value, ULONG offset) {
    if (value > 0xFFFFFFu)
        throw CRangeError(L"Value is too large for UInt24");
    WriteLow24(value, offset);
}

void CBinaryBuffer::WriteInt32(LONG value, ULONG offset) {
    WriteValue(value, offset);
}

void CBinaryBuffer::WriteInt32(FLOAT value, ULONG offset) {
    WriteValue(value, offset);
}

void CBinaryBuffer::WriteInt64(LONGLONG value, ULONG offset) {
    WriteValue(value, offset);
}

void CBinaryBuffer::WriteInt64(DOUBLE value, ULONG offset) {
    WriteValue(value, offset);
}

ULONG CBinaryBuffer::Reserve16() {
    return AppendValue<SHORT>(0);
}

ULONG CBinaryBuffer::Reserve24() {
    const ULONG offset = m_length;
    WriteLow24(0, offset);
    return offset;
}

ULONG CBinaryBuffer::Reserve32() {
    return AppendValue<LONG>(0);
}

ULONG CBinaryBuffer::AppendInt32(LONG value) {
    return AppendValue(value);
}

ULONG CBinaryBuffer::AppendInt32(FLOAT value) {
    return AppendValue(value);
}

ULONG CBinaryBuffer::AppendInt64(LONGLONG value) {
    return AppendValue(value);
}

ULONG CBinaryBuffer::AppendInt64(DOUBLE value) {
    return AppendValue(value);
}

std::wstring CBinaryBuffer::ToHexString() const {
    if (m_length == 0)
        return std::wstring();
    return CConversions::to_hex_string(m_data.get(), m_length);
}
