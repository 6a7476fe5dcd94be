// CValueWrapper: a value parameter's typed access to its slot in the store's buffers.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

class CBinaryBuffer;
class CVirtualMemory;

// Reserves the slot once, at construction, at the end of the store's value buffer; the slot keeps
// its offset for the life of the store. Reads and writes use the current buffer (the working copy
// when there is one). Every access is checked against the buffer's length: a slot that does not
// lie wholly inside the buffer fails reads with "Invalid index at CBinaryBuffer::Read", while
// writes grow the buffer to hold it. A setter that is given the stored value writes and notifies
// nothing; any other write is followed by the store's read notifications for the parameter.
// Accessors a wrapper does not support throw a text-less std::exception. No lock: callers that
// share a store across threads hold the registry lock.
class CValueWrapper {
public:
    // The one selector callers pass: the current buffer.
    static constexpr USHORT CURRENT_BUFFER = 0xFFFF;

    CValueWrapper(const CValueWrapper&) = delete;
    CValueWrapper& operator=(const CValueWrapper&) = delete;
    virtual ~CValueWrapper() = default;

    // The slot in the value buffer (even with a working copy); null when it lies outside.
    virtual const BYTE* GetDataPointer(USHORT selector = CURRENT_BUFFER) const;
    // Copies the GetSize bytes into the current buffer, then into the value buffer; no conversion,
    // no notification. Another count throws std::invalid_argument.
    virtual void SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector = CURRENT_BUFFER);
    virtual std::wstring ToString(USHORT selector = CURRENT_BUFFER) const;
    virtual void FromString(const std::wstring& text, USHORT selector = CURRENT_BUFFER);

    virtual SHORT GetShort(USHORT selector = CURRENT_BUFFER) const;
    virtual LONG GetLong(USHORT selector = CURRENT_BUFFER) const;
    virtual CHAR GetChar(USHORT selector = CURRENT_BUFFER) const;
    virtual USHORT GetUShort(USHORT selector = CURRENT_BUFFER) const;
    virtual ULONG GetULong(USHORT selector = CURRENT_BUFFER) const;
    virtual BYTE GetUChar(USHORT selector = CURRENT_BUFFER) const;
    virtual DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const;
    virtual FLOAT GetFloat(USHORT selector = CURRENT_BUFFER) const;
    virtual void SetFloat(FLOAT value, USHORT selector = CURRENT_BUFFER);
    virtual void SetDouble(DOUBLE value, USHORT selector = CURRENT_BUFFER);
    virtual void SetShort(SHORT value, USHORT selector = CURRENT_BUFFER);
    virtual void SetLong(LONG value, USHORT selector = CURRENT_BUFFER);
    virtual void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER);
    virtual void SetUShort(USHORT value, USHORT selector = CURRENT_BUFFER);
    virtual void SetULong(ULONG value, USHORT selector = CURRENT_BUFFER);
    virtual void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER);
    virtual void SetDay(BYTE day, USHORT selector = CURRENT_BUFFER);
    virtual BYTE GetDay(USHORT selector = CURRENT_BUFFER) const;
    virtual void SetMonth(BYTE month, USHORT selector = CURRENT_BUFFER);
    virtual BYTE GetMonth(USHORT selector = CURRENT_BUFFER) const;
    virtual void SetYear(USHORT year, USHORT selector = CURRENT_BUFFER);
    virtual USHORT GetYear(USHORT selector = CURRENT_BUFFER) const;

    // Equal sizes and equal bytes in the two value buffers.
    virtual bool IsEqual(const CValueWrapper& other) const;
    // The value buffer and the working copy hold the same bytes (true without a working copy).
    virtual bool IsEqualToWorkingCopy() const;
    // The value buffer's slot against the same offset in the buffer; a short buffer is unequal.
    virtual bool IsEqualToBuffer(const CBinaryBuffer& buffer) const;
    // Storage type below 60: integers, floats and dates, not strings.
    virtual bool IsNumeric() const { return m_storageType < 60; }
    virtual LONG GetSize(USHORT selector = CURRENT_BUFFER) const = 0;

    // The value buffer's slot against the given bytes; false when the slot lies outside.
    bool IsEqualToBytes(const BYTE* bytes, ULONG count) const;
    // A copy of the slot's bytes in the current buffer; throws when the slot lies outside.
    std::vector<BYTE> CopyBytes() const;

    LONG GetStorageType() const { return m_storageType; }
    LONG GetOffset() const { return m_offset; }
    LONG GetParameterId() const { return m_parameterId; }
    CVirtualMemory* GetStore() const { return m_pStore; }

protected:
    CValueWrapper(LONG storageType, CVirtualMemory* store, LONG parameterId);

    [[noreturn]] static void Unsupported();
    // Without a check the selector is ignored, as the unsigned, 24-bit, date and string wrappers do.
    void CopyRawBytes(const BYTE* bytes, ULONG count, bool checkSelector, USHORT selector);

    CBinaryBuffer& ValueBuffer() const;
    CBinaryBuffer& CurrentBuffer() const;
    bool SlotInside(const CBinaryBuffer& buffer) const;
    // Throws the read error when the slot is not wholly inside.
    const CBinaryBuffer& ReadableCurrent() const;

    BYTE ReadByte() const;
    SHORT ReadInt16() const;
    LONG ReadInt24() const;
    ULONG ReadUInt24() const;
    LONG ReadInt32() const;
    FLOAT ReadFloat() const;
    DOUBLE ReadDouble() const;

    // Each writes only when the current value differs (or cannot be read), then notifies.
    void StoreByte(BYTE value);
    void StoreInt16(SHORT value);
    void StoreInt24(LONG value);
    void StoreUInt24(ULONG value);
    void StoreInt32(LONG value);
    void StoreFloat(FLOAT value);
    void StoreDouble(DOUBLE value);
    // The store's read notifications for the owning parameter.
    void NotifyWritten();

    // Slot reservations at the end of the value buffer; each sets the offset.
    void ReserveBytes(const BYTE* initial, ULONG count);

    LONG m_storageType;
    LONG m_offset = -1;
    LONG m_parameterId;
    CVirtualMemory* m_pStore;

private:
    template <class T, class Read, class Write> void StoreIfChanged(T value, Read read, Write write);
};

// The standard range error of the unsigned setters: the language text of
// "EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE" with the limits the entry missed.
[[noreturn]] void ThrowEngineeringValueOutOfRange(DOUBLE minimum, DOUBLE maximum);

// 0 to 255, stored in one byte.
class CUInt8ValueWrapper : public CValueWrapper {
public:
    CUInt8ValueWrapper(CVirtualMemory* store, LONG parameterId);

    void SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector = CURRENT_BUFFER) override;
    std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
    LONG GetLong(USHORT selector = CURRENT_BUFFER) const override;
    USHORT GetUShort(USHORT selector = CURRENT_BUFFER) const override;
    ULONG GetULong(USHORT selector = CURRENT_BUFFER) const override;
    BYTE GetUChar(USHORT selector = CURRENT_BUFFER) const override;
    DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
    // Negative values are ignored.
    void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
    // Values above 255 throw the range error.
    void SetULong(ULONG value, USHORT selector = CURRENT_BUFFER) override;
    void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER) override;
    LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 1; }
};

class CUInt16ValueWrapper : public CValueWrapper {
public:
    CUInt16ValueWrapper(CVirtualMemory* store, LONG parameterId);

    void SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector = CURRENT_BUFFER) override;
    std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
    USHORT GetUShort(USHORT selector = CURRENT_BUFFER) const override;
    ULONG GetULong(USHORT selector = CURRENT_BUFFER) const override;
    DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
    // Negative values are ignored.
    void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
    void SetUShort(USHORT value, USHORT selector = CURRENT_BUFFER) override;
    void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER) override;
    LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 2; }
};

class CUInt24ValueWrapper : public CValueWrapper {
public:
    CUInt24ValueWrapper(CVirtualMemory* store, LONG parameterId);

    void SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector = CURRENT_BUFFER) override;
    std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
    ULONG GetULong(USHORT selector = CURRENT_BUFFER) const override;
    DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
    // Negative values are ignored.
    void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
    void SetUShort(USHORT value, USHORT selector = CURRENT_BUFFER) override;
    // Values above 0xFFFFFF throw the range error.
    void SetULong(ULONG value, USHORT selector = CURRENT_BUFFER) override;
    void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER) override;
    LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 3; }
};

class CUInt32ValueWrapper : public CValueWrapper {
public:
    CUInt32ValueWrapper(CVirtualMemory* store, LONG parameterId);

    void SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector = CURRENT_BUFFER) override;
    std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
    ULONG GetULong(USHORT selector = CURRENT_BUFFER) const override;
    DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
    // Negative values are ignored.
    void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
    void SetUShort(USHORT value, USHORT selector = CURRENT_BUFFER) override;
    void SetULong(ULONG value, USHORT selector = CURRENT_BUFFER) override;
    void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER) override;
    LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 4; }
};
