#include "DeviceModel/NumericParameter.h"

#include "DeviceModel/ValueWrapper.h"
#include "common/Conversions.h"
#include "common/LanguageSupport.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

constexpr DOUBLE kLargestDouble = DBL_MAX;
constexpr DOUBLE kLargestFloat = 3.4028234663852886e38;

// A letter counts only after the first character, so a format that starts with it is not taken
// for that conversion.
bool FormatHas(const std::wstring& format, wchar_t letter) {
    return format.size() > 1 && format.find(letter, 1) != std::wstring::npos;
}

// Out-of-range and NaN give the integer the processor answers for them, without undefined
// behaviour.
LONG TruncateToInt32(DOUBLE value) {
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(value);
}

ULONG TruncateToLow32(DOUBLE value) {
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return 0;
    return static_cast<ULONG>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

// Edit formats come from generated data; one that does not fit its argument falls back to the
// default text rather than failing a display.
template <class T> bool TryFormat(const std::wstring& format, T value, std::wstring& text) {
    try {
        text = text::FormatSafe(format, value);
        return true;
    } catch (const text::FormatError&) {
        return false;
    }
}

std::wstring FormatDefaultInteger(DOUBLE value, bool isSigned) {
    if (isSigned)
        return text::Format(L"%d", TruncateToInt32(value));
    return text::Format(L"%u", TruncateToLow32(value));
}

bool IsIntegerCode(LONG dataType) {
    return dataType < EFloat;
}

} // namespace

CNumericParameter::CNumericParameter(CVirtualMemory* store, LONG id) : CPrimitiveParameter(store, id) {
    // Numbers travel most significant byte first in HART frames.
    SetTransmitAsIs(0);
}

CNumericParameter::~CNumericParameter() = default;

CNumericOptions* CNumericParameter::GetOptions() {
    EnsureOptions();
    return m_options.get();
}

void CNumericParameter::EnsureOptions() {
    if (!m_options)
        m_options = std::make_unique<CNumericOptions>();
}

void CNumericParameter::AddRange(CNumericRange* range) {
    std::unique_ptr<CNumericRange> owned(range);
    EnsureOptions();
    if (!owned)
        return;
    if (!m_options->m_ranges) {
        m_options->m_ranges = std::move(owned);
        return;
    }
    CNumericRange* last = m_options->m_ranges.get();
    while (last->GetNext())
        last = last->GetNext();
    last->SetNext(owned.release());
}

void CNumericParameter::AddRangeValues(DOUBLE minimum, DOUBLE maximum) {
    AddRange(new CNumericRange(minimum, maximum));
}

void CNumericParameter::SetRange(CNumericRange* range) {
    std::unique_ptr<CNumericRange> owned(range);
    EnsureOptions();
    m_options->m_ranges = std::move(owned);
    NotifyAttributeChanged();
}

CNumericRange* CNumericParameter::RangeAt(LONG index) const {
    CNumericRange* range = m_options ? m_options->m_ranges.get() : nullptr;
    for (LONG i = 0; range && i < index; ++i)
        range = range->GetNext();
    if (index < 0 || !range)
        throw std::out_of_range("Invalid range index");
    return range;
}

void CNumericParameter::SetMaxValue(DOUBLE value, LONG index) {
    EnsureOptions();
    RangeAt(index)->SetMaximum(value);
    NotifyAttributeChanged();
}

void CNumericParameter::SetMinValue(DOUBLE value, LONG index) {
    EnsureOptions();
    if (!m_options->m_ranges)
        m_options->m_ranges = std::make_unique<CNumericRange>(value, kLargestDouble);
    else
        RangeAt(index)->SetMinimum(value);
    NotifyAttributeChanged();
}

bool CNumericParameter::IsInRange(DOUBLE raw) {
    if (!m_options || !m_options->m_ranges)
        return true;
    for (const CNumericRange* range = m_options->m_ranges.get(); range; range = range->GetNext()) {
        if (range->GetMinimum() <= raw && raw <= range->GetMaximum())
            return true;
    }
    return false;
}

bool CNumericParameter::IsValueInRange() {
    EnsureOptions();
    return IsInRange(GetValueWrapper()->GetDouble());
}

bool CNumericParameter::IsFullTypeRange() {
    EnsureOptions();
    const CNumericRange* range = m_options->m_ranges.get();
    DOUBLE minimum = 0;
    DOUBLE maximum = 0;
    if (!range || range->GetNext() || !GetTypeBounds(GetDataType(), minimum, maximum))
        return false;
    return range->GetMinimum() == minimum && range->GetMaximum() == maximum;
}

CNumericRange* CNumericParameter::GetRanges() const {
    return m_options ? m_options->m_ranges.get() : nullptr;
}

void CNumericParameter::SetEditFormat(const std::wstring& format) {
    GetOptions()->m_editFormat = format;
    NotifyAttributeChanged();
}

void CNumericParameter::SetDisplayFormat(const std::wstring& format) {
    GetOptions()->m_displayFormat = format;
    NotifyAttributeChanged();
}

void CNumericParameter::SetFactor(DOUBLE factor) {
    GetOptions()->m_factor = factor;
    NotifyAttributeChanged();
}

DOUBLE CNumericParameter::GetFactor() {
    return GetOptions()->m_factor;
}

void CNumericParameter::SetOffset(DOUBLE offset) {
    GetOptions()->m_offset = offset;
    NotifyAttributeChanged();
}

DOUBLE CNumericParameter::GetOffset() {
    return GetOptions()->m_offset;
}

void CNumericParameter::SetDefaultValue(DOUBLE value) {
    GetOptions()->m_defaultValue = value;
}

DOUBLE CNumericParameter::GetDefaultValue() {
    return GetOptions()->m_defaultValue;
}

std::wstring CNumericParameter::GetEditFormat() {
    return GetOptions()->m_editFormat;
}

std::wstring CNumericParameter::GetDisplayFormat() {
    return GetOptions()->m_displayFormat;
}

void CNumericParameter::SetConversion(INumericConversion* conversion) {
    GetOptions()->m_conversion.reset(conversion);
}

DOUBLE CNumericParameter::GetDisplayValue() const {
    const DOUBLE raw = GetValueWrapper()->GetDouble();
    if (!m_options)
        return raw;
    if (m_options->m_conversion)
        return m_options->m_conversion->DisplayFromRaw(raw);
    return m_options->m_factor * (raw + m_options->m_offset);
}

DOUBLE CNumericParameter::ToRawValue(DOUBLE display) const {
    if (!m_options)
        return display;
    if (m_options->m_conversion)
        return m_options->m_conversion->RawFromDisplay(display);
    return display / m_options->m_factor - m_options->m_offset;
}

std::wstring CNumericParameter::FormatDefaultFloat(DOUBLE value) {
    if (value > 1e9 || value < -1e9)
        return text::Format(L"%G", value);
    std::wstring result = text::Format(L"%01.2f", value);
    if (result == L"-0.00")
        result = L"0.00";
    return result;
}

std::wstring CNumericParameter::FormatFloatValue(DOUBLE value, const std::wstring& editFormat) {
    const std::wstring format = text::ToLower(editFormat);
    if (format.empty() || FormatHas(format, L'g'))
        return FormatDefaultFloat(value);
    std::wstring result;
    bool formatted = false;
    if (FormatHas(format, L'f'))
        formatted = TryFormat(format, value, result);
    else if (FormatHas(format, L'd'))
        formatted = TryFormat(format, static_cast<long long>(TruncateToInt32(value)), result);
    else if (FormatHas(format, L'u'))
        formatted = TryFormat(format, static_cast<unsigned long long>(TruncateToLow32(value)), result);
    else if (FormatHas(format, L'x'))
        formatted = TryFormat(format, static_cast<long long>(TruncateToInt32(value)), result);
    else
        formatted = TryFormat(format, value, result);
    return formatted ? result : FormatDefaultFloat(value);
}

std::wstring CNumericParameter::FormatIntegerValue(DOUBLE value, const std::wstring& editFormat,
                                                   bool isSigned) {
    if (editFormat.empty())
        return FormatDefaultInteger(value, isSigned);
    const std::wstring format = text::ToLower(editFormat);
    std::wstring result;
    bool formatted = false;
    if (FormatHas(format, L'f')) {
        formatted = TryFormat(format, value, result);
    } else {
        bool asSigned = isSigned;
        if (!FormatHas(format, L'd') && !FormatHas(format, L'x') && FormatHas(format, L'u'))
            asSigned = false;
        if (asSigned)
            formatted = TryFormat(format, static_cast<long long>(TruncateToInt32(value)), result);
        else
            formatted = TryFormat(format, static_cast<unsigned long long>(TruncateToLow32(value)), result);
    }
    return formatted ? result : FormatDefaultInteger(value, isSigned);
}

DOUBLE CNumericParameter::RoundHalfAwayFromZero(DOUBLE value) {
    return value >= 0 ? value + 0.5 : value - 0.5;
}

bool CNumericParameter::GetTypeBounds(LONG dataType, DOUBLE& minimum, DOUBLE& maximum) {
    switch (dataType) {
    case EUInt8:
    case EIndex8:
        minimum = 0, maximum = 255;
        return true;
    case EUInt16:
    case EIndex16:
        minimum = 0, maximum = 65535;
        return true;
    case EUInt24:
    case EIndex24:
        minimum = 0, maximum = 16777215;
        return true;
    case EUInt32:
    case EIndex32:
        minimum = 0, maximum = 4294967295.0;
        return true;
    case EInt8:
        minimum = -128, maximum = 127;
        return true;
    case EInt16:
        minimum = -32768, maximum = 32767;
        return true;
    case EInt24:
        minimum = -8388608, maximum = 8388607;
        return true;
    case EInt32:
        minimum = -2147483648.0, maximum = 2147483647.0;
        return true;
    case EFloat:
        minimum = -kLargestFloat, maximum = kLargestFloat;
        return true;
    case EDouble:
        minimum = -kLargestDouble, maximum = kLargestDouble;
        return true;
    default:
        return false;
    }
}

std::wstring CNumericParameter::FormatValue(DOUBLE display) const {
    const LONG dataType = GetDataType();
    const std::wstring format = m_options ? m_options->m_editFormat : std::wstring();
    if (IsIntegerCode(dataType))
        return FormatIntegerValue(display, format, dataType > 17);
    if (std::isnan(display))
        return L"-/-";
    if (std::isinf(display))
        return display > 0 ? L">>>" : L"<<<";
    return FormatFloatValue(display, format);
}

std::wstring CNumericParameter::GetEngineeringValue() const {
    // The stored format stays lower case once it has been used.
    if (m_options)
        m_options->m_editFormat = text::ToLower(m_options->m_editFormat);
    return FormatValue(GetDisplayValue());
}

bool CNumericParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    DOUBLE parsed = 0;
    try {
        parsed = CConversions::to_double(text);
    } catch (const std::exception&) {
        GetInvalidFormatMessage(message);
        return false;
    }
    if (std::isnan(parsed)) {
        GetInvalidFormatMessage(message);
        return false;
    }
    const DOUBLE raw = ToRawValue(parsed);
    if (!IsInRange(raw)) {
        GetOutOfRangeMessage(message);
        return false;
    }
    // A number the stored type cannot hold is refused, never wrapped.
    DOUBLE stored = raw;
    if (IsIntegerCode(GetDataType()))
        stored = std::trunc(RoundHalfAwayFromZero(raw));
    DOUBLE minimum = 0;
    DOUBLE maximum = 0;
    if (GetTypeBounds(GetDataType(), minimum, maximum) && !(minimum <= stored && stored <= maximum)) {
        GetOutOfRangeMessage(message);
        return false;
    }
    StoreRawValue(stored);
    return true;
}

void CNumericParameter::StoreRawValue(DOUBLE raw) {
    CValueWrapper* wrapper = GetValueWrapper();
    switch (GetDataType()) {
    case EUInt8:
    case EIndex8:
        wrapper->SetUChar(static_cast<BYTE>(raw));
        break;
    case EUInt16:
    case EIndex16:
        wrapper->SetUShort(static_cast<USHORT>(raw));
        break;
    case EUInt24:
    case EUInt32:
    case EIndex24:
    case EIndex32:
        wrapper->SetULong(static_cast<ULONG>(raw));
        break;
    case EInt8:
        wrapper->SetChar(static_cast<CHAR>(raw));
        break;
    case EInt16:
        wrapper->SetShort(static_cast<SHORT>(raw));
        break;
    case EInt24:
    case EInt32:
        wrapper->SetLong(static_cast<LONG>(raw));
        break;
    case EFloat:
        wrapper->SetFloat(static_cast<FLOAT>(raw));
        break;
    case EDouble:
        wrapper->SetDouble(raw);
        break;
    default:
        throw std::logic_error("Not a numeric data type");
    }
}

void CNumericParameter::ApplyDefaultValue() {
    std::wstring message;
    SetFromEngineeringValue(text::Format(L"%.18g", GetOptions()->m_defaultValue), message);
}

bool CNumericParameter::CheckValue(std::wstring& message) {
    const LONG dataType = GetDataType();
    DOUBLE raw = 0;
    if (dataType == EFloat) {
        raw = GetValueWrapper()->GetFloat();
        if (!std::isfinite(raw)) {
            GetOutOfRangeMessage(message);
            return false;
        }
    } else {
        raw = GetValueWrapper()->GetDouble();
        if (dataType == EDouble && std::isnan(raw)) {
            GetOutOfRangeMessage(message);
            return false;
        }
    }
    if (IsInRange(raw))
        return CPrimitiveParameter::CheckValue(message);
    GetOutOfRangeMessage(message);
    return false;
}

void CNumericParameter::GetOutOfRangeMessage(std::wstring& text) {
    EnsureOptions();
    DOUBLE minimum = 0;
    DOUBLE maximum = 0;
    if (const CNumericRange* range = m_options->m_ranges.get()) {
        minimum = range->GetMinimum();
        maximum = range->GetMaximum();
    } else {
        GetTypeBounds(GetDataType(), minimum, maximum);
    }
    text = FormatLanguageText(::GetText(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE"), minimum, maximum);
}

void CNumericParameter::GetInvalidFormatMessage(std::wstring& text) {
    EnsureOptions();
    text = ::GetText(L"EDMERROR_INVALID_NUMBER_FORMAT");
}

std::wstring CNumericParameter::BoundText(bool maximum) {
    EnsureOptions();
    return BoundTextOf(m_options->m_ranges.get(), maximum);
}

std::wstring CNumericParameter::GetRangeBoundText(LONG rangeIndex, bool maximum) {
    EnsureOptions();
    return BoundTextOf(RangeAt(rangeIndex), maximum);
}

std::wstring CNumericParameter::BoundTextOf(const CNumericRange* range, bool maximum) {
    const DOUBLE open = maximum ? kLargestDouble : -kLargestDouble;
    if (range) {
        const DOUBLE bound = maximum ? range->GetMaximum() : range->GetMinimum();
        if (bound != open) {
            const DOUBLE display = m_options->m_conversion ? m_options->m_conversion->DisplayFromRaw(bound)
                                                           : bound * m_options->m_factor;
            return FormatValue(display);
        }
    }
    switch (GetDataType()) {
    case EUInt8:
    case EUInt16:
    case EUInt24:
    case EUInt32:
        if (!maximum)
            return L"0";
        switch (GetDataType()) {
        case EUInt8:
            return L"255";
        case EUInt16:
            return L"65535";
        case EUInt24:
            return L"16777215";
        default:
            return L"4294967295";
        }
    case EInt8:
        return maximum ? L"127" : L"-128";
    case EInt16:
        return maximum ? L"32767" : L"-32768";
    case EInt24:
        return maximum ? L"8388607" : L"-8388608";
    case EInt32:
        return maximum ? L"2147483647" : L"-2147483648";
    case EFloat:
        return text::Format(L"%.18g", maximum ? kLargestFloat : -kLargestFloat);
    case EDouble:
        return text::Format(L"%.18g", open);
    default:
        return std::wstring();
    }
}

void CNumericParameter::GetMinText(std::wstring& text) {
    text = BoundText(false);
}

void CNumericParameter::GetMaxText(std::wstring& text) {
    text = BoundText(true);
}
