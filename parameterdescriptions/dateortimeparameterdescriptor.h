// Descriptions of dates and times: the parts of the value text, read by the value type's format.
// The class made says which kind of value the parameter had when it was first described.
#pragma once

#include "parameterdescriptions/parameterdescriptor.h"

#include <cstdint>
#include <memory>

struct DateTimeParts {
    std::uint8_t day = 1;
    std::uint8_t month = 1;
    std::uint16_t year = 0;
    // A time's or a duration's first part, an FF date and time's millisecond.
    std::int32_t firstNumber = 0;
    std::int32_t secondNumber = 0;
    std::int64_t ffTimeValue = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    // The two one-digit numbers that end an FF date and time.
    std::int32_t firstDigit = 0;
    std::int32_t secondDigit = 0;
};

// A value that does not fit its format changes no part; no calendar range applies.
class CDateOrTimeParameterDescriptor : public CParameterDescriptor {
public:
    // The class of the ControlData's value type (date, time, FF time value, FF date and time, FF
    // duration), null for any other and for text without a ControlData element. Text that is no
    // document throws std::runtime_error.
    static std::unique_ptr<CDateOrTimeParameterDescriptor>
    Create(LONG mode, LONG parameterId, IParameterAccess* access, const std::wstring& controlData);

    const DateTimeParts& GetParts() const { return m_parts; }

protected:
    CDateOrTimeParameterDescriptor(LONG mode, LONG parameterId, IParameterAccess* access,
                                   const std::wstring& controlData);

private:
    void ReadTyped(IXMLDOMNode* controlData) override;

    DateTimeParts m_parts;
};

// One class per kind of value; they add nothing to their base.
template <EValueType Kind> class CDateOrTimeOf final : public CDateOrTimeParameterDescriptor {
public:
    CDateOrTimeOf(LONG mode, LONG parameterId, IParameterAccess* access, const std::wstring& controlData)
        : CDateOrTimeParameterDescriptor(mode, parameterId, access, controlData) {}
};

using CDateParameterDescriptor = CDateOrTimeOf<EValueType::EDate>;
using CTimeParameterDescriptor = CDateOrTimeOf<EValueType::ETime>;
using CFFTimeValueParameterDescriptor = CDateOrTimeOf<EValueType::EFFTimeValue>;
using CFFDateTimeParameterDescriptor = CDateOrTimeOf<EValueType::EFFDateAndTime>;
using CFFDurationParameterDescriptor = CDateOrTimeOf<EValueType::EFFDuration>;
