// CBinaryBuffer: the device model's growable byte array (store values, HART requests and replies).
#pragma once

#include "platform/base/ByteOrder.h"
#include "platform/base/Types.h"

#include <memory>
#include <string>

// Typed reads and writes at a byte offset, appends that hand out the offset of a new slot, and hex
// text. When the swap flag is 1 multi-byte values are stored with their bytes reversed; every buffer
// of the model is created with swap 0. EnsureSize grows exactly, a write beyond the capacity at least
// doubles it; bytes added by growth are zero.
// Failures: std::bad_alloc-derived "No memory at CBinaryBuffer::EnsureSize", std::runtime_error
// "Invalid index at CBinaryBuffer::Read", and the 24-bit range errors as CRangeError
// (common/RangeError.h), which the standard handlers do not catch. A failed call leaves the buffer
// as it was. No lock: a buffer belongs to the thread that holds the registry lock or to one call.
class CBinaryBuffer {
public:
    CBinaryBuffer() = default;
    CBinaryBuffer(const CBinaryBuffer& other);
    CBinaryBuffer& operator=(const CBinaryBuffer& other);
    virtual ~CBinaryBuffer();

    // Equal lengths and equal bytes up to the length; capacity and swap are not compared.
    bool operator==(const CBinaryBuffer& other) const;
    bool operator!=(const CBinaryBuffer& other) const { return !(*this == other); }

    // Grows the array to exactly count bytes when count exceeds the capacity.
    void EnsureSize(ULONG count);
    // Non-null bytes with a nonzero count replace the content (capacity is kept); anything else
    // frees the array.
    void SetData(const BYTE* bytes, ULONG count);

    // Copies min(count, length - offset) bytes and returns that count; an offset at or beyond the
    // length throws.
    ULONG Read(ULONG offset, void* destination, ULONG count) const;
    // Copies count bytes as they are; length becomes max(length, offset + count).
    void Write(const void* source, ULONG count, ULONG offset);
    // Appends the block (reversed when swap and count > 1) and returns its offset.
    ULONG Append(const void* source, ULONG count);

    // Bytes missing at the end of the buffer read as zero (before any reversal).
    SHORT ReadInt16(ULONG offset) const;
    LONG ReadInt24(ULONG offset) const;
    ULONG ReadUInt24(ULONG offset) const;
    LONG ReadInt32(ULONG offset) const;
    FLOAT ReadFloat(ULONG offset) const;
    DOUBLE ReadDouble(ULONG offset) const;

    void WriteInt16(SHORT value, ULONG offset);
    // Values above 0x7FFFFF throw; negative values are stored modulo 2^24.
    void WriteInt24(LONG value, ULONG offset);
    // Values above 0xFFFFFF throw.
    void WriteUInt24(ULONG value, ULONG offset);
    void WriteInt32(LONG value, ULONG offset);
    void WriteInt32(FLOAT value, ULONG offset);
    void WriteInt64(LONGLONG value, ULONG offset);
    void WriteInt64(DOUBLE value, ULONG offset);

    // Each appends zero bytes and returns the new slot's offset.
    ULONG Reserve16();
    ULONG Reserve24();
    ULONG Reserve32();
    ULONG AppendInt32(LONG value);
    ULONG AppendInt32(FLOAT value);
    ULONG AppendInt64(LONGLONG value);
    ULONG AppendInt64(DOUBLE value);

    // Two upper-case digits per byte up to the length; empty for an empty buffer.
    std::wstring ToHexString() const;

    BYTE* GetData() { return m_data.get(); }
    const BYTE* GetData() const { return m_data.get(); }
    ULONG GetLength() const { return m_length; }
    ULONG GetCapacity() const { return m_capacity; }
    LONG GetSwap() const { return m_swap; }
    void SetSwap(LONG swap) { m_swap = swap; }
    // For users that write single bytes directly: at most the capacity.
    void SetLength(ULONG length);

private:
    bool Swapped() const { return m_swap == 1; }
    byteorder::Order Order() const { return byteorder::FromReversedFlag(Swapped()); }
    template <class T> T ReadValue(ULONG offset) const;
    template <class T> void WriteValue(T value, ULONG offset);
    template <class T> ULONG AppendValue(T value);
    void WriteLow24(ULONG value, ULONG offset);
    void Grow(ULONG count);

    std::unique_ptr<BYTE[]> m_data;
    ULONG m_length = 0;
    ULONG m_capacity = 0;
    LONG m_swap = 0;
};
