// Bit-enumeration parameters: an unsigned value whose bits carry separate meanings.
#pragma once

#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/PrimitiveParameter.h"

#include <string>

// Family base of CBitEnum8Parameter to CBitEnum32Parameter (codes 70 to 73). Every combination of
// bits is a valid value; the lookups compare whole masks, never single bits.
// Thread: as CPrimitiveParameter.
class CBitEnumParameter : public CPrimitiveParameter {
public:
    CBitEnumParameter(CVirtualMemory* store, LONG id);
    ~CBitEnumParameter() override;

    virtual void ClearPossibleValues();
    virtual LONG GetPossibleValueCount() const;
    virtual void SetDefaultValue(ULONG value);
    virtual void SetReservedValue(LONG value) { m_reservedValue = value; }

    void AddPossibleValue(ULONG mask, const std::wstring& descriptionKey, const std::wstring& helpKey);
    // "UNKNOWN_VALUE" for a mask that is not declared.
    std::wstring GetDescriptionForValue(ULONG mask) const;
    std::wstring GetHelpForValue(ULONG mask) const;
    // Throws std::runtime_error "Invalid index" beyond the list.
    ULONG GetBitAtIndex(LONG index) const;
    // 2 for a mask that is not declared.
    LONG GetBitStatus(ULONG mask) const;
    // Nothing for a mask that is not declared.
    void SetBitStatus(ULONG mask, LONG status);
    // False beyond the list.
    bool GetPossibleValueAt(LONG index, ULONG& mask) const;
    const PossibleEnumValues& GetPossibleValues() const { return m_possibleBits; }
    ULONG GetValue() const;
    ULONG GetDefaultValue() const { return m_defaultValue; }
    bool HasDefaultValue() const { return m_hasDefault; }
    LONG GetReservedValue() const { return m_reservedValue; }
    // 1: a menu view shows the bits as LEDs, else as a list of bits.
    void SetLEDFlag(LONG flag) { m_ledFlag = flag; }
    LONG GetLEDFlag() const { return m_ledFlag; }
    // Mode 2 is the status display: the bits as LEDs. Any other mode shows them as a list.
    void SetBitEnumMode(LONG mode) { m_ledFlag = mode == 2 ? 1 : 0; }

    // The default when one is set, else 0.
    void ApplyDefaultValue() override;
    // Any combination of bits that fits the width, declared or not.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;

private:
    const CPossibleEnumValue* Find(ULONG mask) const;

    ULONG m_defaultValue = 0;
    bool m_hasDefault = false;
    PossibleEnumValues m_possibleBits;
    LONG m_reservedValue = 0;
    LONG m_ledFlag = 0;
};

class CBitEnum8Parameter : public CBitEnumParameter {
public:
    CBitEnum8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CBitEnum16Parameter : public CBitEnumParameter {
public:
    CBitEnum16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CBitEnum24Parameter : public CBitEnumParameter {
public:
    CBitEnum24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CBitEnum32Parameter : public CBitEnumParameter {
public:
    CBitEnum32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};
