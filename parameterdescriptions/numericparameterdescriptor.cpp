#include "parameterdescriptions/numericparameterdescriptor.h"

CNumericParameterDescriptor::CNumericParameterDescriptor(LONG mode, LONG parameterId,
                                                         IParameterAccess* access,
                                                         const std::wstring& controlData)
    : CParameterDescriptor(parameterId, access) {
    Load(mode, controlData);
}

int CNumericParameterDescriptor::GetByteSize() const {
    switch (GetValueType()) {
    case EValueType::EUInt8:
    case EValueType::EInt8:
        return 1;
    case EValueType::EUInt16:
    case EValueType::EInt16:
        return 2;
    case EValueType::EUInt24:
    case EValueType::EInt24:
        return 3;
    case EValueType::EUInt32:
    case EValueType::EInt32:
    case EValueType::EFloat:
        return 4;
    case EValueType::EDouble:
        return 8;
    default:
        return -1;
    }
}

void CNumericParameterDescriptor::ReadTyped(IXMLDOMNode* controlData) {
    try {
        m_max = Attribute(controlData, L"./@max");
        m_min = Attribute(controlData, L"./@min");
    } catch (...) {
        m_min.clear();
        m_max.clear();
    }
}
