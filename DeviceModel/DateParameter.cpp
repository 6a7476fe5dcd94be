#include "DeviceModel/DateParameter.h"

#include "DeviceModel/BinaryBuffer.h"
#include "common/LanguageSupport.h"
#include "platform/base/Format.h"
#include "platform/base/Parse.h"
#include "platform/base/Text.h"

#include <stdexcept>

namespace {

constexpr LONG kDayPosition = 0;
constexpr LONG kMonthPosition = 1;
constexpr LONG kYearPosition = 2;

[[noreturn]] void ThrowDatePart(const wchar_t* key) {
    throw std::range_error(text::ToUtf8(::GetText(key)));
}

void CheckDay(BYTE day) {
    if (static_cast<BYTE>(day - 1) > 30)
        ThrowDatePart(L"DATETIME_PARAMETER_INVALID_FORMAT_DAYOFMONTH");
}

void CheckMonth(BYTE month) {
    if (static_cast<BYTE>(month - 1) > 11)
        ThrowDatePart(L"DATETIME_PARAMETER_INVALID_FORMAT_MONTH");
}

void CheckYear(USHORT year) {
    const int sinceBase = static_cast<int>(year) - 1900;
    if (sinceBase < 0 || sinceBase > 255)
        ThrowDatePart(L"DATETIME_PARAMETER_INVALID_FORMAT_YEAR");
}

} // namespace

CDateParameter::CDateValueWrapper::CDateValueWrapper(CVirtualMemory* store, LONG parameterId)
    : CValueWrapper(13, store, parameterId), m_initialBlock(new BYTE[3]()) {
    ReserveBytes(m_initialBlock.get(), 3);
}

void CDateParameter::CDateValueWrapper::SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector) {
    CopyRawBytes(bytes, count, false, selector);
}

BYTE CDateParameter::CDateValueWrapper::ReadPart(LONG position) const {
    return ReadableCurrent().GetData()[m_offset + position];
}

void CDateParameter::CDateValueWrapper::WritePart(LONG position, BYTE value) {
    CurrentBuffer().Write(&value, 1, static_cast<ULONG>(m_offset + position));
    NotifyWritten();
}

std::wstring CDateParameter::CDateValueWrapper::ToString(USHORT) const {
    return text::Format(L"%04d-%02d-%02d", ReadPart(kYearPosition) + 1900, ReadPart(kMonthPosition),
                        ReadPart(kDayPosition));
}

void CDateParameter::CDateValueWrapper::FromString(const std::wstring& text, USHORT) {
    int year = 0;
    int month = 0;
    int day = 0;
    if (dtm_swscanf(text.c_str(), L"%04d-%02d-%02d", &year, &month, &day) < 3)
        throw std::runtime_error(text::ToUtf8(::GetText(L"DATEPARAMETER_INVALID_DATE_FORMAT")));
    const BYTE dayPart = static_cast<BYTE>(day);
    const BYTE monthPart = static_cast<BYTE>(month);
    const USHORT yearPart = static_cast<USHORT>(year);
    CheckDay(dayPart);
    CheckMonth(monthPart);
    CheckYear(yearPart);
    SetDay(dayPart);
    SetMonth(monthPart);
    SetYear(yearPart);
}

void CDateParameter::CDateValueWrapper::SetDay(BYTE day, USHORT) {
    CheckDay(day);
    if (GetDay() != day)
        WritePart(kDayPosition, day);
}

BYTE CDateParameter::CDateValueWrapper::GetDay(USHORT) const {
    return ReadPart(kDayPosition);
}

void CDateParameter::CDateValueWrapper::SetMonth(BYTE month, USHORT) {
    CheckMonth(month);
    if (GetMonth() != month)
        WritePart(kMonthPosition, month);
}

BYTE CDateParameter::CDateValueWrapper::GetMonth(USHORT) const {
    return ReadPart(kMonthPosition);
}

void CDateParameter::CDateValueWrapper::SetYear(USHORT year, USHORT) {
    CheckYear(year);
    if (GetYear() != year)
        WritePart(kYearPosition, static_cast<BYTE>(year - 1900));
}

USHORT CDateParameter::CDateValueWrapper::GetYear(USHORT) const {
    return static_cast<USHORT>(ReadPart(kYearPosition) + 1900);
}

CDateParameter::CDateParameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CPrimitiveParameter(store, id) {
    SetName(name);
    SetDataType(EDate);
    SetValueWrapper(std::make_unique<CDateValueWrapper>(store, id));
}

void CDateParameter::ApplyDefaultValue() {
    GetValueWrapper()->SetMonth(1);
    GetValueWrapper()->SetYear(2000);
    GetValueWrapper()->SetDay(1);
}

bool CDateParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    try {
        GetValueWrapper()->FromString(text);
        return true;
    } catch (...) {
        message = ::GetText(L"DATEPARAMETER_INVALID_DATE_FORMAT");
        return false;
    }
}
