// Growable byte buffer with typed access and a byte-order flag.
#pragma once

#include "platform/base/ByteOrder.h"
#include "platform/base/HResult.h"
#include "platform/base/Types.h"
#include "platform/com/Variant.h"

#include <memory>
#include <string>

// When the byte-order flag is 1 every multi-byte value is stored with its bytes reversed (big-endian
// in the buffer); any other flag stores values as they lie in memory. Failures are standard
// exceptions, except the 24-bit range errors (CRangeError, common/RangeError.h); a failed call leaves
// the buffer as it was. Bytes between size and capacity are zero after every growth.
// A value owned by one thread at a time.
class CBinaryData {
public:
    CBinaryData() = default;
    explicit CBinaryData(ULONG capacity);
    CBinaryData(const BYTE* bytes, ULONG count);
    // Copies size, capacity, flag and every capacity byte.
    CBinaryData(const CBinaryData& other);
    CBinaryData& operator=(const CBinaryData& other);
    CBinaryData(CBinaryData&& other) noexcept;
    CBinaryData& operator=(CBinaryData&& other) noexcept;
    virtual ~CBinaryData() = default;

    // Grows to exactly capacity when that is larger; never shrinks.
    void Reserve(ULONG capacity);
    // Frees the bytes; the flag stays.
    void Clear();
    // Null or count 0 clears.
    void Assign(const BYTE* bytes, ULONG count);
    // Takes the array over as size and capacity.
    void Attach(std::unique_ptr<BYTE[]> bytes, ULONG count);
    // Throws what CConversions::to_byte_array throws, leaving the content unchanged.
    void AssignHexString(const std::wstring& hex);
    // All capacity bytes zero, size 0.
    void ZeroFill();
    void Reset(ULONG capacity);
    void SetByteOrder(LONG flag) { m_byteOrder = flag; }

    BYTE* GetData() { return m_data.get(); }
    const BYTE* GetData() const { return m_data.get(); }
    ULONG GetSize() const { return m_size; }
    ULONG GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return !m_data || m_size == 0; }
    // Compares the valid bytes only (not flag, not capacity).
    bool operator==(const CBinaryData& other) const;
    bool operator!=(const CBinaryData& other) const { return !(*this == other); }
    std::wstring ToHexString() const;
    // At most the bytes up to size.
    std::wstring ToHexString(ULONG offset, ULONG count) const;

    // std::invalid_argument for an index at or beyond size.
    BYTE& operator[](ULONG index);
    const BYTE& operator[](ULONG index) const;
    // Copies what lies between position and size, at most count bytes; std::runtime_error for a
    // position at or beyond size. Returns the bytes copied.
    ULONG Read(void* destination, ULONG count, ULONG position) const;
    // Grows as needed; a gap between the old size and position is zero. Returns the new size.
    ULONG Write(const void* bytes, ULONG count, ULONG position);
    static void ReverseBytes(void* bytes, ULONG count);

    // Typed reads: bytes missing at the end read as zero (before any reversal).
    CHAR ReadInt8(ULONG position) const;
    SHORT ReadInt16(ULONG position) const;
    LONG ReadInt24(ULONG position) const;
    LONG ReadInt32(ULONG position) const;
    BYTE ReadUInt8(ULONG position) const;
    USHORT ReadUInt16(ULONG position) const;
    ULONG ReadUInt24(ULONG position) const;
    ULONG ReadUInt32(ULONG position) const;
    FLOAT ReadFloat(ULONG position) const;
    DOUBLE ReadDouble(ULONG position) const;

    // Typed writes return the new size; appends return the position written.
    ULONG WriteInt8(CHAR value, ULONG position);
    ULONG WriteInt16(SHORT value, ULONG position);
    // Refuses values above 8388607; smaller values keep their low three bytes.
    ULONG WriteInt24(LONG value, ULONG position);
    ULONG WriteInt32(LONG value, ULONG position);
    ULONG WriteUInt8(BYTE value, ULONG position);
    ULONG WriteUInt16(USHORT value, ULONG position);
    // Refuses values above 16777215.
    ULONG WriteUInt24(ULONG value, ULONG position);
    ULONG WriteUInt32(ULONG value, ULONG position);
    ULONG WriteFloat(FLOAT value, ULONG position);
    ULONG WriteDouble(DOUBLE value, ULONG position);

    ULONG AppendInt8(CHAR value);
    ULONG AppendInt16(SHORT value);
    ULONG AppendInt24(LONG value);
    ULONG AppendInt32(LONG value);
    ULONG AppendUInt8(BYTE value);
    ULONG AppendUInt16(USHORT value);
    ULONG AppendUInt24(ULONG value);
    ULONG AppendUInt32(ULONG value);
    ULONG AppendFloat(FLOAT value);
    ULONG AppendDouble(DOUBLE value);
    // Reverses the appended bytes when the flag is 1.
    ULONG AppendBytes(const BYTE* bytes, ULONG count);

    // VT_ARRAY | VT_UI1 with a new zero-based array of the size bytes.
    CComVariant ToVariant() const;
    // std::invalid_argument for any other type; clears before taking the array.
    void AssignFromVariant(const VARIANT& value);
    // Takes the array's element count as a byte count; an empty array leaves the content. Returns
    // the result of the final unlock.
    HRESULT AssignFromSafeArray(SAFEARRAY* array);

    // The character count (32 bits, subject to the flag), then the UTF-16 code units; byteCount gets
    // 4 + 2 * characters.
    void WriteString(const std::wstring& text, ULONG position, ULONG& byteCount);
    // std::runtime_error when the characters would run past size.
    std::wstring ReadString(ULONG position, ULONG& byteCount) const;

private:
    bool Swapped() const { return m_byteOrder == 1; }
    byteorder::Order Order() const { return byteorder::FromReversedFlag(Swapped()); }
    template <class T> T ReadValue(ULONG position) const;
    template <class T> ULONG WriteValue(T value, ULONG position);
    template <class T> ULONG AppendValue(T value);
    ULONG WriteBytes24(ULONG value, ULONG position);

    std::unique_ptr<BYTE[]> m_data;
    ULONG m_size = 0;
    ULONG m_capacity = 0;
    LONG m_byteOrder = 0;
};
