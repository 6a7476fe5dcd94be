#include "parameterdescriptions/bitenumparameterdescriptor.h"

CBitEnumParameterDescriptor::CBitEnumParameterDescriptor(LONG mode, LONG parameterId,
                                                         IParameterAccess* access,
                                                         const std::wstring& controlData)
    : CParameterDescriptor(parameterId, access) {
    Load(mode, controlData);
}

void CBitEnumParameterDescriptor::ReadTyped(IXMLDOMNode* controlData) {
    m_bits.Read(SelectNodes(SelectNode(controlData, L"//BitEnumeratorList"), L"BitEnumerator"), L"./@label",
                L"./@value");
}
