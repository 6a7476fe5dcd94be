// CNumericParameter: family base of the integer, float, double and index parameters.
#pragma once

#include "DeviceModel/PrimitiveParameter.h"

#include <memory>
#include <string>

class CParameterOptions {
public:
    virtual ~CParameterOptions() = default;
};

// An inclusive range of raw values; owns the rest of its chain.
class CNumericRange {
public:
    CNumericRange(DOUBLE minimum, DOUBLE maximum) : m_minimum(minimum), m_maximum(maximum) {}
    virtual ~CNumericRange() = default;

    DOUBLE GetMinimum() const { return m_minimum; }
    DOUBLE GetMaximum() const { return m_maximum; }
    void SetMinimum(DOUBLE minimum) { m_minimum = minimum; }
    void SetMaximum(DOUBLE maximum) { m_maximum = maximum; }
    CNumericRange* GetNext() const { return m_next.get(); }
    // Takes ownership.
    void SetNext(CNumericRange* next) { m_next.reset(next); }

private:
    DOUBLE m_minimum;
    DOUBLE m_maximum;
    std::unique_ptr<CNumericRange> m_next;
};

// Replaces the linear scaling when installed.
class INumericConversion {
public:
    virtual ~INumericConversion() = default;
    virtual DOUBLE DisplayFromRaw(DOUBLE raw) const = 0;
    virtual DOUBLE RawFromDisplay(DOUBLE display) const = 0;
};

// What users see of a number: its formats, scaling, ranges and default.
class CNumericOptions : public CParameterOptions {
public:
    // Direct, without any event: the generated initializer sets it before notification is on.
    void SetEditFormat(const std::wstring& format) { m_editFormat = format; }
    const std::wstring& GetEditFormat() const { return m_editFormat; }

    std::wstring m_editFormat;
    std::wstring m_displayFormat;
    std::unique_ptr<INumericConversion> m_conversion;
    std::unique_ptr<CNumericRange> m_ranges;
    DOUBLE m_offset = 0.0;
    DOUBLE m_factor = 1.0;
    // A display value.
    DOUBLE m_defaultValue = 0.0;
};

// The data type code picks the integer or floating rules and the setter, so the typed classes
// (NumericParameters.h, IndexParameter.h) add nothing but their wrapper. Values cross HART frames
// with their bytes reversed. Options are created on first use. Thread: as CPrimitiveParameter.
class CNumericParameter : public CPrimitiveParameter {
public:
    CNumericParameter(CVirtualMemory* store, LONG id);
    ~CNumericParameter() override;

    // Takes ownership; appended at the end of the list.
    virtual void AddRange(CNumericRange* range);
    virtual void AddRangeValues(DOUBLE minimum, DOUBLE maximum);
    // Takes ownership; replaces the whole list.
    virtual void SetRange(CNumericRange* range);
    // An index beyond the list throws std::out_of_range.
    virtual void SetMaxValue(DOUBLE value, LONG index);
    // On an empty list creates the one range {value, largest double}.
    virtual void SetMinValue(DOUBLE value, LONG index);
    virtual bool IsInRange(DOUBLE raw);
    virtual bool IsValueInRange();
    // Exactly one range equal to the full range of the type.
    virtual bool IsFullTypeRange();
    // Does not create the options.
    virtual CNumericRange* GetRanges() const;
    virtual void SetEditFormat(const std::wstring& format);
    virtual void SetDisplayFormat(const std::wstring& format);
    virtual void SetFactor(DOUBLE factor);
    virtual DOUBLE GetFactor();
    virtual void SetOffset(DOUBLE offset);
    virtual DOUBLE GetOffset();
    virtual void GetMinText(std::wstring& text);
    virtual void GetMaxText(std::wstring& text);
    // The bound of the range at the index, scaled and formatted as GetMinText and GetMaxText do
    // the first; an open bound gives the type's limit. An index beyond the ranges throws
    // std::out_of_range.
    std::wstring GetRangeBoundText(LONG rangeIndex, bool maximum);
    // Floats also fail on NaN and infinities, doubles on NaN.
    bool CheckValue(std::wstring& message) override;
    virtual void GetOutOfRangeMessage(std::wstring& text);
    virtual void GetInvalidFormatMessage(std::wstring& text);

    CNumericOptions* GetOptions();
    void EnsureOptions();
    // The options' default (a display value), written by ApplyDefaultValue.
    void SetDefaultValue(DOUBLE value);
    DOUBLE GetDefaultValue();
    std::wstring GetEditFormat();
    std::wstring GetDisplayFormat();
    // Takes ownership; replaces the linear scaling.
    void SetConversion(INumericConversion* conversion);

    DOUBLE GetDisplayValue() const;
    DOUBLE ToRawValue(DOUBLE display) const;

    void ApplyDefaultValue() override;
    std::wstring GetEngineeringValue() const override;
    // Never throws for bad text: refused with the invalid-number or the out-of-range message, also
    // for a number the stored type cannot hold.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;

    // Text rules of the family, shared with the description services.
    static std::wstring FormatFloatValue(DOUBLE value, const std::wstring& editFormat);
    static std::wstring FormatIntegerValue(DOUBLE value, const std::wstring& editFormat, bool isSigned);
    static std::wstring FormatDefaultFloat(DOUBLE value);
    static DOUBLE RoundHalfAwayFromZero(DOUBLE value);
    // The bounds of the code's stored form; false for a code without numeric bounds.
    static bool GetTypeBounds(LONG dataType, DOUBLE& minimum, DOUBLE& maximum);

protected:
    // Stores a raw value the type can hold through the class's setter.
    virtual void StoreRawValue(DOUBLE raw);
    std::wstring FormatValue(DOUBLE display) const;
    CNumericRange* RangeAt(LONG index) const;
    std::wstring BoundText(bool maximum);
    std::wstring BoundTextOf(const CNumericRange* range, bool maximum);

private:
    std::unique_ptr<CNumericOptions> m_options;
};
