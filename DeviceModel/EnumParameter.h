// Enumeration parameters: one value out of a declared list, each with its language-text keys.
#pragma once

#include "DeviceModel/PrimitiveParameter.h"

#include <memory>
#include <string>
#include <vector>

// One declared value (for bit enumerations: one bit mask) with its text keys and status.
class CPossibleEnumValue {
public:
    CPossibleEnumValue(ULONG value, const std::wstring& descriptionKey, const std::wstring& helpKey)
        : m_value(value), m_help(helpKey), m_description(descriptionKey) {}
    virtual ~CPossibleEnumValue() = default;

    ULONG GetValue() const { return m_value; }
    const std::wstring& GetHelp() const { return m_help; }
    const std::wstring& GetDescription() const { return m_description; }
    LONG GetStatus() const { return m_status; }
    void SetStatus(LONG status) { m_status = status; }

private:
    ULONG m_value;
    std::wstring m_help;
    std::wstring m_description;
    LONG m_status = 0;
};

using PossibleEnumValues = std::vector<std::unique_ptr<CPossibleEnumValue>>;

// The key a lookup answers for a value that is not declared.
inline constexpr const wchar_t* UNKNOWN_VALUE_KEY = L"UNKNOWN_VALUE";

// Family base of CEnum8Parameter to CEnum32Parameter; the data type code (60 to 63) gives the
// width. The list keeps declaration order and every lookup answers with the first equal entry.
// Thread: as CPrimitiveParameter.
class CEnumParameter : public CPrimitiveParameter {
public:
    CEnumParameter(CVirtualMemory* store, LONG id);
    ~CEnumParameter() override;

    using CParameterBase::GetHelp;

    virtual void ClearPossibleValues();
    // Keys of the current value ("UNKNOWN_VALUE" when it is not declared).
    virtual void GetDescription(std::wstring& text) const;
    virtual void GetHelp(std::wstring& text) const;
    virtual bool IsDefinedValue(ULONG value) const;
    // Position of the first entry equal to the current value; 0 when none is.
    virtual LONG GetCurrentIndex() const;
    virtual LONG GetPossibleValueCount() const;
    virtual void SetDefaultValue(ULONG value);
    virtual void SetReservedValue(LONG value) { m_reservedValue = value; }

    // 8- and 16-bit classes keep the value cut to their width.
    void AddPossibleValue(ULONG value, const std::wstring& descriptionKey, const std::wstring& helpKey);
    // "UNKNOWN_VALUE" when no possible value has it.
    std::wstring GetDescriptionForValue(ULONG value) const;
    std::wstring GetHelpForValue(ULONG value) const;
    // False beyond the list.
    bool GetPossibleValueAt(LONG index, ULONG& value) const;
    const PossibleEnumValues& GetPossibleValues() const { return m_possibleValues; }
    ULONG GetValue() const;
    ULONG GetDefaultValue() const { return m_defaultValue; }
    bool HasDefaultValue() const { return m_hasDefault; }
    LONG GetReservedValue() const { return m_reservedValue; }
    // How a menu view shows the choices: 2 as option buttons, anything else as a combo box.
    void SetPresentationStyle(LONG style) { m_presentationStyle = style; }
    LONG GetPresentationStyle() const { return m_presentationStyle; }

    // The default when one is set, else the first declared value, else nothing.
    void ApplyDefaultValue() override;
    // The decimal value, never a description; a refused text leaves the value unchanged.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
    // As for every parameter, but a failed value check is also written to the process log.
    bool RunReadNotifications() override;
    bool CheckValue(std::wstring& message) override;

private:
    const CPossibleEnumValue* Find(ULONG value) const;

    ULONG m_defaultValue = 0;
    bool m_hasDefault = false;
    LONG m_reservedValue = 0;
    PossibleEnumValues m_possibleValues;
    bool m_logFailedCheck = false;
    LONG m_presentationStyle = 0;
};

class CEnum8Parameter : public CEnumParameter {
public:
    CEnum8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);

    using CEnumParameter::AddPossibleValue;
    using CEnumParameter::GetDescriptionForValue;
    using CEnumParameter::GetHelpForValue;
    using CEnumParameter::GetPossibleValueAt;
    void AddPossibleValue(BYTE value, const std::wstring& descriptionKey, const std::wstring& helpKey) {
        CEnumParameter::AddPossibleValue(ULONG{value}, descriptionKey, helpKey);
    }
    std::wstring GetDescriptionForValue(BYTE value) const {
        return CEnumParameter::GetDescriptionForValue(ULONG{value});
    }
    std::wstring GetHelpForValue(BYTE value) const { return CEnumParameter::GetHelpForValue(ULONG{value}); }
    bool GetPossibleValueAt(LONG index, BYTE& value) const;
    BYTE GetValue() const;
};

class CEnum16Parameter : public CEnumParameter {
public:
    CEnum16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);

    using CEnumParameter::AddPossibleValue;
    using CEnumParameter::GetDescriptionForValue;
    using CEnumParameter::GetHelpForValue;
    using CEnumParameter::GetPossibleValueAt;
    void AddPossibleValue(USHORT value, const std::wstring& descriptionKey, const std::wstring& helpKey) {
        CEnumParameter::AddPossibleValue(ULONG{value}, descriptionKey, helpKey);
    }
    std::wstring GetDescriptionForValue(USHORT value) const {
        return CEnumParameter::GetDescriptionForValue(ULONG{value});
    }
    std::wstring GetHelpForValue(USHORT value) const { return CEnumParameter::GetHelpForValue(ULONG{value}); }
    bool GetPossibleValueAt(LONG index, USHORT& value) const;
};

// The 24- and 32-bit classes work at 32 bits throughout.
class CEnum24Parameter : public CEnumParameter {
public:
    CEnum24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};

class CEnum32Parameter : public CEnumParameter {
public:
    CEnum32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name);
};
