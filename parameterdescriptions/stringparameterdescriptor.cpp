#include "parameterdescriptions/stringparameterdescriptor.h"

#include "common/Conversions.h"

CStringParameterDescriptor::CStringParameterDescriptor(LONG mode, LONG parameterId, IParameterAccess* access,
                                                       const std::wstring& controlData)
    : CParameterDescriptor(parameterId, access) {
    Load(mode, controlData);
}

void CStringParameterDescriptor::ReadTyped(IXMLDOMNode* controlData) {
    m_packedAscii = GetValueType() == EValueType::EPackedAscii;
    try {
        m_length = CConversions::to_long(Attribute(controlData, L"./@stringLength"), 10);
    } catch (...) {
        m_length = -1;
    }
    // A negative length is no length at all, not a size to work with.
    if (m_length < 0)
        m_length = -1;
}
