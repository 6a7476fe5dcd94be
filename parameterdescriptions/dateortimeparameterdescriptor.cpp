#include "parameterdescriptions/dateortimeparameterdescriptor.h"

#include <cwchar>

CDateOrTimeParameterDescriptor::CDateOrTimeParameterDescriptor(LONG mode, LONG parameterId,
                                                               IParameterAccess* access,
                                                               const std::wstring& controlData)
    : CParameterDescriptor(parameterId, access) {
    Load(mode, controlData);
}

std::unique_ptr<CDateOrTimeParameterDescriptor>
CDateOrTimeParameterDescriptor::Create(LONG mode, LONG parameterId, IParameterAccess* access,
                                       const std::wstring& controlData) {
    const CComPtr<IXMLDOMNode> element = SelectNode(LoadControlData(controlData), L"//ControlData");
    if (!element)
        return nullptr;
    EValueType valueType = EValueType::EUnknownValueType;
    try {
        valueType = StringToValueType(Attribute(element, L"./@valueType"));
    } catch (...) {
    }
    switch (valueType) {
    case EValueType::EDate:
        return std::make_unique<CDateParameterDescriptor>(mode, parameterId, access, controlData);
    case EValueType::ETime:
        return std::make_unique<CTimeParameterDescriptor>(mode, parameterId, access, controlData);
    case EValueType::EFFTimeValue:
        return std::make_unique<CFFTimeValueParameterDescriptor>(mode, parameterId, access, controlData);
    case EValueType::EFFDateAndTime:
        return std::make_unique<CFFDateTimeParameterDescriptor>(mode, parameterId, access, controlData);
    case EValueType::EFFDuration:
        return std::make_unique<CFFDurationParameterDescriptor>(mode, parameterId, access, controlData);
    default:
        return nullptr;
    }
}

void CDateOrTimeParameterDescriptor::ReadTyped(IXMLDOMNode*) {
    const wchar_t* value = GetValue().c_str();
    int year = 0, month = 0, day = 0;
    const auto setDate = [&] {
        m_parts.day = static_cast<std::uint8_t>(day);
        m_parts.month = static_cast<std::uint8_t>(month);
        m_parts.year = static_cast<std::uint16_t>(year);
    };
    switch (GetValueType()) {
    case EValueType::EDate:
        if (std::swscanf(value, L"%04d-%02d-%02d", &year, &month, &day) == 3)
            setDate();
        break;
    case EValueType::ETime:
    case EValueType::EFFDuration: {
        int first = 0, second = 0;
        if (std::swscanf(value, L"%d-%d", &first, &second) == 2) {
            m_parts.firstNumber = first;
            m_parts.secondNumber = second;
        }
        break;
    }
    case EValueType::EFFTimeValue:
        m_parts.ffTimeValue = std::wcstoll(value, nullptr, 10);
        break;
    case EValueType::EFFDateAndTime: {
        int hour = 0, minute = 0, second = 0, millisecond = 0, firstDigit = 0, secondDigit = 0;
        if (std::swscanf(value, L"%04d-%02d-%02d %02d:%02d:%02d.%03d %01d %01d", &year, &month, &day, &hour,
                         &minute, &second, &millisecond, &firstDigit, &secondDigit) == 9) {
            setDate();
            m_parts.hour = hour;
            m_parts.minute = minute;
            m_parts.second = second;
            m_parts.firstNumber = millisecond;
            m_parts.firstDigit = firstDigit;
            m_parts.secondDigit = secondDigit;
        }
        break;
    }
    default:
        break;
    }
}
