#include "fdtenums/BinaryData.h"

#include "common/Conversions.h"
#include "common/RangeError.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The end of a range that must still be addressable with 32 bits.
ULONG RangeEnd(ULONG position, unsigned long long count, const char* what) {
    const unsigned long long end = static_cast<unsigned long long>(position) + count;
    if (end > 0xFFFFFFFFull)
        throw std::length_error(what);
    return static_cast<ULONG>(end);
}

} // namespace

CBinaryData::CBinaryData(ULONG capacity) {
    Reserve(capacity);
}

CBinaryData::CBinaryData(const BYTE* bytes, ULONG count) {
    if (bytes && count > 0) {
        m_data = std::make_unique<BYTE[]>(count);
        std::memcpy(m_data.get(), bytes, count);
        m_size = m_capacity = count;
    }
}

CBinaryData::CBinaryData(const CBinaryData& other)
    : m_size(other.m_size), m_capacity(other.m_capacity), m_byteOrder(other.m_byteOrder) {
    if (other.m_data) {
        m_data = std::make_unique<BYTE[]>(m_capacity);
        std::memcpy(m_data.get(), other.m_data.get(), m_capacity);
    }
}

CBinaryData& CBinaryData::operator=(const CBinaryData& other) {
    if (this != &other) {
        CBinaryData copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CBinaryData::CBinaryData(CBinaryData&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_byteOrder(other.m_byteOrder) {}

CBinaryData& CBinaryData::operator=(CBinaryData&& other) noexcept {
    if (this != &other) {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_byteOrder = other.m_byteOrder;
    }
    return *this;
}

void CBinaryData::Reserve(ULONG capacity) {
    if (capacity <= m_capacity)
        return;
    auto fresh = std::make_unique<BYTE[]>(capacity); // zero-filled
    if (m_data)
        std::memcpy(fresh.get(), m_data.get(), m_size);
    m_data = std::move(fresh);
    m_capacity = capacity;
}

void CBinaryData::Clear() {
    m_data.reset();
    m_size = 0;
    m_capacity = 0;
}

void CBinaryData::Assign(const BYTE* bytes, ULONG count) {
    if (!bytes || count == 0) {
        Clear();
        return;
    }
    Reserve(count);
    std::memmove(m_data.get(), bytes, count);
    m_size = count;
}

void CBinaryData::Attach(std::unique_ptr<BYTE[]> bytes, ULONG count) {
    Clear();
    if (!bytes)
        return;
    m_data = std::move(bytes);
    m_size = m_capacity = count;
}

void CBinaryData::AssignHexString(const std::wstring& hex) {
    const std::vector<BYTE> bytes = CConversions::to_byte_array(hex);
    Assign(bytes.data(), static_cast<ULONG>(bytes.size()));
}

void CBinaryData::ZeroFill() {
    if (m_data)
        std::memset(m_data.get(), 0, m_capacity);
    m_size = 0;
}

void CBinaryData::Reset(ULONG capacity) {
    Reserve(capacity);
    ZeroFill();
}

bool CBinaryData::operator==(const CBinaryData& other) const {
    if (m_size != other.m_size)
        return false;
    return m_size == 0 || std::memcmp(m_data.get(), other.m_data.get(), m_size) == 0;
}

std::wstring CBinaryData::ToHexString() const {
    // An emptied buffer keeps its array; its text is still the empty one.
    if (m_size == 0)
        return std::wstring();
    return CConversions::to_hex_string(m_data.get(), m_size);
}

std::wstring CBinaryData::ToHexString(ULONG offset, ULONG count) const {
    if (offset >= m_size || count == 0)
        return std::wstring();
    return CConversions::to_hex_string(m_data.get() + offset, std::min(count, m_size - offset));
}

BYTE& CBinaryData::operator[](ULONG index) {
    if (index >= m_size)
        throw std::invalid_argument("Invalid index at CBinaryData::operator[]");
    return m_data[index];
}

const BYTE& CBinaryData::operator[](ULONG index) const {
    if (index >= m_size)
        throw std::invalid_argument("Invalid index at CBinaryData::operator[]");
    return m_data[index];
}

ULONG CBinaryData::Read(void* destination, ULONG count, ULONG position) const {
    if (position >= m_size)
        throw std::runtime_error("Invalid index at CBinaryData::Read");
    const ULONG n = std::min(count, m_size - position);
    if (n > 0)
        std::memcpy(destination, m_data.get() + position, n);
    return n;
}

ULONG CBinaryData::Write(const void* bytes, ULONG count, ULONG position) {
    const ULONG end = RangeEnd(position, count, "Invalid size at CBinaryData::Write");
    const ULONG newSize = std::max(end, m_size);
    // Bytes taken from this buffer must outlive the growth that frees the old array.
    std::vector<BYTE> own;
    const BYTE* source = static_cast<const BYTE*>(bytes);
    if (newSize > m_capacity && source && m_data && std::greater_equal<const BYTE*>()(source, m_data.get()) &&
        std::less<const BYTE*>()(source, m_data.get() + m_capacity)) {
        own.assign(source, source + count);
        bytes = own.data();
    }
    Reserve(newSize);
    if (position > m_size)
        std::memset(m_data.get() + m_size, 0, position - m_size);
    if (count > 0 && bytes)
        std::memmove(m_data.get() + position, bytes, count);
    m_size = newSize;
    return m_size;
}

void CBinaryData::ReverseBytes(void* bytes, ULONG count) {
    if (bytes && count > 1)
        byteorder::Reverse(static_cast<BYTE*>(bytes), count);
}

template <class T> T CBinaryData::ReadValue(ULONG position) const {
    BYTE bytes[sizeof(T)] = {};
    Read(bytes, sizeof(T), position);
    return byteorder::Load<T>(bytes, Order());
}

template <class T> ULONG CBinaryData::WriteValue(T value, ULONG position) {
    BYTE bytes[sizeof(T)];
    byteorder::Store(value, bytes, Order());
    return Write(bytes, sizeof(T), position);
}

template <class T> ULONG CBinaryData::AppendValue(T value) {
    const ULONG position = m_size;
    WriteValue(value, position);
    return position;
}

ULONG CBinaryData::WriteBytes24(ULONG value, ULONG position) {
    BYTE bytes[3];
    byteorder::StoreUInt24(value, bytes, Order());
    return Write(bytes, 3, position);
}

CHAR CBinaryData::ReadInt8(ULONG position) const {
    return ReadValue<CHAR>(position);
}
SHORT CBinaryData::ReadInt16(ULONG position) const {
    return ReadValue<SHORT>(position);
}
LONG CBinaryData::ReadInt32(ULONG position) const {
    return ReadValue<LONG>(position);
}
BYTE CBinaryData::ReadUInt8(ULONG position) const {
    return ReadValue<BYTE>(position);
}
USHORT CBinaryData::ReadUInt16(ULONG position) const {
    return ReadValue<USHORT>(position);
}
ULONG CBinaryData::ReadUInt32(ULONG position) const {
    return ReadValue<ULONG>(position);
}
FLOAT CBinaryData::ReadFloat(ULONG position) const {
    return ReadValue<FLOAT>(position);
}
DOUBLE CBinaryData::ReadDouble(ULONG position) const {
    return ReadValue<DOUBLE>(position);
}

ULONG CBinaryData::ReadUInt24(ULONG position) const {
    BYTE bytes[3] = {};
    Read(bytes, 3, position);
    return byteorder::LoadUInt24(bytes, Order());
}

LONG CBinaryData::ReadInt24(ULONG position) const {
    return byteorder::UnpackInt24(ReadUInt24(position));
}

ULONG CBinaryData::WriteInt8(CHAR value, ULONG position) {
    return WriteValue(value, position);
}
ULONG CBinaryData::WriteInt16(SHORT value, ULONG position) {
    return WriteValue(value, position);
}
ULONG CBinaryData::WriteInt32(LONG value, ULONG position) {
    return WriteValue(value, position);
}
ULONG CBinaryData::WriteUInt8(BYTE value, ULONG position) {
    return WriteValue(value, position);
}
ULONG CBinaryData::WriteUInt16(USHORT value, ULONG position) {
    return WriteValue(value, position);
}
ULONG CBinaryData::WriteUInt32(ULONG value, ULONG position) {
    return WriteValue(value, position);
}
ULONG CBinaryData::WriteFloat(FLOAT value, ULONG position) {
    return WriteValue(value, position);
}
ULONG CBinaryData::WriteDouble(DOUBLE value, ULONG position) {
    return WriteValue(value, position);
}

ULONG CBinaryData::WriteInt24(LONG value, ULONG position) {
    if (value > 0x7FFFFF)
        throw CRangeError(L"Value is too large for Int24");
    return WriteBytes24(byteorder::PackInt24(value), position);
}

ULONG CBinaryData::WriteUInt24(ULONG value, ULONG position) {
    if (value > 0xFFFFFFu)
        throw CRangeError(L"Value is too large for UInt24");
    return WriteBytes24(value, position);
}

ULONG CBinaryData::AppendInt8(CHAR value) {
    return AppendValue(value);
}
ULONG CBinaryData::AppendInt16(SHORT value) {
    return AppendValue(value);
}
ULONG CBinaryData::AppendInt32(LONG value) {
    return AppendValue(value);
}
ULONG CBinaryData::AppendUInt8(BYTE value) {
    return AppendValue(value);
}
ULONG CBinaryData::AppendUInt16(USHORT value) {
    return AppendValue(value);
}
ULONG CBinaryData::AppendUInt32(ULONG value) {
    return AppendValue(value);
}
ULONG CBinaryData::AppendFloat(FLOAT value) {
    return AppendValue(value);
}
ULONG CBinaryData::AppendDouble(DOUBLE value) {
    return AppendValue(value);
}

ULONG CBinaryData::AppendInt24(LONG value) {
    if (value > 0x7FFFFF)
        throw CRangeError(L"Value is too large for an Int24");
    const ULONG position = m_size;
    WriteBytes24(byteorder::PackInt24(value), position);
    return position;
}

ULONG CBinaryData::AppendUInt24(ULONG value) {
    if (value > 0xFFFFFFu)
        throw CRangeError(L"Value is too large for an UInt24");
    const ULONG position = m_size;
    WriteBytes24(value, position);
    return position;
}

ULONG CBinaryData::AppendBytes(const BYTE* bytes, ULONG count) {
    const ULONG position = m_size;
    if (count == 0 || !bytes)
        return position;
    std::vector<BYTE> copy(bytes, bytes + count);
    if (Swapped())
        ReverseBytes(copy.data(), count);
    Write(copy.data(), count, position);
    return position;
}

CComVariant CBinaryData::ToVariant() const {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, m_size);
    if (!array)
        throw std::bad_alloc();
    if (m_size > 0) {
        void* target = nullptr;
        if (FAILED(SafeArrayAccessData(array, &target))) {
            SafeArrayDestroy(array);
            throw std::runtime_error("Failed call to ::SafeArrayAccessData");
        }
        std::memcpy(target, m_data.get(), m_size);
        SafeArrayUnaccessData(array);
    }
    CComVariant result;
    result.vt = VT_ARRAY | VT_UI1;
    result.parray = array;
    return result;
}

void CBinaryData::AssignFromVariant(const VARIANT& value) {
    if (value.vt != (VT_ARRAY | VT_UI1))
        throw std::invalid_argument("Variant does not contain a SAFEARRAY");
    Clear();
    AssignFromSafeArray(value.parray);
}

HRESULT CBinaryData::AssignFromSafeArray(SAFEARRAY* array) {
    if (!array)
        throw std::invalid_argument("Pointer to SAFEARRAY is NULL");
    LONG lower = 0;
    LONG upper = 0;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)))
        throw std::runtime_error("Failed call to ::SafeArrayGetLBound");
    if (FAILED(SafeArrayGetUBound(array, 1, &upper)))
        throw std::runtime_error("Failed call to ::SafeArrayGetUBound");
    void* source = nullptr;
    if (FAILED(SafeArrayAccessData(array, &source)))
        throw std::runtime_error("Failed call to ::SafeArrayAccessData");
    const long long count = static_cast<long long>(upper) - lower + 1;
    try {
        if (count > 0)
            Assign(static_cast<const BYTE*>(source), static_cast<ULONG>(count));
    } catch (...) {
        SafeArrayUnaccessData(array);
        throw;
    }
    return SafeArrayUnaccessData(array);
}

void CBinaryData::WriteString(const std::wstring& text, ULONG position, ULONG& byteCount) {
    const std::u16string units = text::ToUtf16(text);
    const unsigned long long bytes = 4ull + 2ull * units.size();
    const ULONG end = RangeEnd(position, bytes, "Invalid size at CBinaryData::WriteString");
    // Grow once up front so that the two writes below cannot fail half-way.
    Reserve(std::max(end, m_size));
    WriteUInt32(static_cast<ULONG>(units.size()), position);
    Write(units.data(), static_cast<ULONG>(2 * units.size()), position + 4);
    byteCount = static_cast<ULONG>(bytes);
}

std::wstring CBinaryData::ReadString(ULONG position, ULONG& byteCount) const {
    const ULONG characters = ReadUInt32(position);
    const unsigned long long bytes = 4ull + 2ull * characters;
    if (characters == 0) {
        byteCount = 4;
        return std::wstring();
    }
    if (static_cast<unsigned long long>(position) + bytes > m_size)
        throw std::runtime_error("Invalid index at CBinaryData::ReadString");
    std::u16string units(characters, u'\0');
    std::memcpy(units.data(), m_data.get() + position + 4, 2ull * characters);
    byteCount = static_cast<ULONG>(bytes);
    return text::FromUtf16(units);
}
