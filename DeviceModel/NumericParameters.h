// The typed numeric parameter classes, one per stored width, with their signed and floating wrappers.
#pragma once

#include "DeviceModel/NumericParameter.h"
#include "DeviceModel/ValueWrapper.h"

#include <string>

// Each constructor reserves the value's slot at the end of the store's value buffer. Thread: as
// CPrimitiveParameter.
class CUInt8Parameter : public CNumericParameter {
public:
    CUInt8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CUInt16Parameter : public CNumericParameter {
public:
    CUInt16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CUInt24Parameter : public CNumericParameter {
public:
    CUInt24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CUInt32Parameter : public CNumericParameter {
public:
    CUInt32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CInt8Parameter : public CNumericParameter {
public:
    // -128 to 127 in one byte.
    class CInt8ValueWrapper : public CValueWrapper {
    public:
        CInt8ValueWrapper(CVirtualMemory* store, LONG parameterId);
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        SHORT GetShort(USHORT selector = CURRENT_BUFFER) const override;
        LONG GetLong(USHORT selector = CURRENT_BUFFER) const override;
        CHAR GetChar(USHORT selector = CURRENT_BUFFER) const override;
        DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
        // Values outside -128 to 127 are ignored.
        void SetLong(LONG value, USHORT selector = CURRENT_BUFFER) override;
        void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
        LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 1; }
    };

    CInt8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CInt16Parameter : public CNumericParameter {
public:
    class CInt16ValueWrapper : public CValueWrapper {
    public:
        CInt16ValueWrapper(CVirtualMemory* store, LONG parameterId);
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        SHORT GetShort(USHORT selector = CURRENT_BUFFER) const override;
        LONG GetLong(USHORT selector = CURRENT_BUFFER) const override;
        DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
        void SetShort(SHORT value, USHORT selector = CURRENT_BUFFER) override;
        void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
        void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER) override;
        LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 2; }
    };

    CInt16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);

    void SetValue(SHORT value);
    SHORT GetValue() const;
    // The value plus one, wrapping at 16 bits.
    void Increment();
};

class CInt24Parameter : public CNumericParameter {
public:
    // Two's complement in three bytes.
    class CInt24ValueWrapper : public CValueWrapper {
    public:
        CInt24ValueWrapper(CVirtualMemory* store, LONG parameterId);
        void SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector = CURRENT_BUFFER) override;
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        LONG GetLong(USHORT selector = CURRENT_BUFFER) const override;
        DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
        void SetShort(SHORT value, USHORT selector = CURRENT_BUFFER) override;
        // Outside -8388608 to 8388607 throws std::range_error.
        void SetLong(LONG value, USHORT selector = CURRENT_BUFFER) override;
        void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
        LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 3; }
    };

    CInt24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CInt32Parameter : public CNumericParameter {
public:
    class CInt32ValueWrapper : public CValueWrapper {
    public:
        CInt32ValueWrapper(CVirtualMemory* store, LONG parameterId);
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        LONG GetLong(USHORT selector = CURRENT_BUFFER) const override;
        DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
        void SetShort(SHORT value, USHORT selector = CURRENT_BUFFER) override;
        void SetLong(LONG value, USHORT selector = CURRENT_BUFFER) override;
        void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
        void SetUShort(USHORT value, USHORT selector = CURRENT_BUFFER) override;
        void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER) override;
        LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 4; }
    };

    CInt32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CFloatParameter : public CNumericParameter {
public:
    class CFloatValueWrapper : public CValueWrapper {
    public:
        CFloatValueWrapper(CVirtualMemory* store, LONG parameterId);
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
        FLOAT GetFloat(USHORT selector = CURRENT_BUFFER) const override;
        void SetFloat(FLOAT value, USHORT selector = CURRENT_BUFFER) override;
        void SetShort(SHORT value, USHORT selector = CURRENT_BUFFER) override;
        void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
        void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER) override;
        LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 4; }
    };

    CFloatParameter(CVirtualMemory* store, LONG id, const std::wstring& name);

    void SetValue(FLOAT value);
    FLOAT GetValue() const;
    void AssignFrom(const CFloatParameter& other);
};

class CDoubleParameter : public CNumericParameter {
public:
    class CDoubleValueWrapper : public CValueWrapper {
    public:
        CDoubleValueWrapper(CVirtualMemory* store, LONG parameterId);
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        DOUBLE GetDouble(USHORT selector = CURRENT_BUFFER) const override;
        void SetFloat(FLOAT value, USHORT selector = CURRENT_BUFFER) override;
        void SetDouble(DOUBLE value, USHORT selector = CURRENT_BUFFER) override;
        void SetShort(SHORT value, USHORT selector = CURRENT_BUFFER) override;
        void SetChar(CHAR value, USHORT selector = CURRENT_BUFFER) override;
        void SetUChar(BYTE value, USHORT selector = CURRENT_BUFFER) override;
        LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 8; }
    };

    CDoubleParameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};
