// CDateParameter: a calendar date in three bytes (day, month, year - 1900).
#pragma once

#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/ValueWrapper.h"

#include <memory>
#include <string>

// Years 1900 to 2155; the day is not checked against the month. Thread: as CPrimitiveParameter.
class CDateParameter : public CPrimitiveParameter {
public:
    // Storage type 13 although the slot holds three bytes: only IsNumeric reads it. The byte order
    // is fixed, whatever the buffer's swap flag.
    class CDateValueWrapper : public CValueWrapper {
    public:
        CDateValueWrapper(CVirtualMemory* store, LONG parameterId);
        void SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector = CURRENT_BUFFER) override;
        LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 3; }

        // "%04d-%02d-%02d"; the bytes are shown as they are.
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        // The whole date is checked before any part is written; a refused text changes nothing.
        void FromString(const std::wstring& text, USHORT selector = CURRENT_BUFFER) override;
        // Each throws std::range_error for a value outside its field; an equal value writes nothing.
        void SetDay(BYTE day, USHORT selector = CURRENT_BUFFER) override;
        BYTE GetDay(USHORT selector = CURRENT_BUFFER) const override;
        void SetMonth(BYTE month, USHORT selector = CURRENT_BUFFER) override;
        BYTE GetMonth(USHORT selector = CURRENT_BUFFER) const override;
        void SetYear(USHORT year, USHORT selector = CURRENT_BUFFER) override;
        USHORT GetYear(USHORT selector = CURRENT_BUFFER) const override;

    private:
        BYTE ReadPart(LONG position) const;
        void WritePart(LONG position, BYTE value);

        // The block the slot was reserved with; kept until the wrapper ends.
        std::unique_ptr<BYTE[]> m_initialBlock;
    };

    CDateParameter(CVirtualMemory* store, LONG id, const std::wstring& name);

    // 2000-01-01.
    void ApplyDefaultValue() override;
    // Any refused text gives the date-format message; the date stays as it was.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
};
