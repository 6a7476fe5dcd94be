#include "parameterdescriptions/enumparameterdescriptor.h"

#include "common/Conversions.h"

CEnumParameterDescriptor::CEnumParameterDescriptor(LONG mode, LONG parameterId, IParameterAccess* access,
                                                   const std::wstring& controlData)
    : CParameterDescriptor(parameterId, access), m_controlData(controlData) {
    Load(mode, controlData);
}

size_t CEnumParameterDescriptor::GetSelectedIndex() const {
    const std::vector<ParameterChoice>& choices = GetChoices();
    if (choices.empty())
        return 0;
    const UINT value = CConversions::to_uint(GetValue(), 10);
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].tag == value)
            return i;
    return 0;
}

void CEnumParameterDescriptor::Read(IXMLDOMNode* document) {
    // A bad tag just ends the choices.
    try {
        CParameterDescriptor::Read(document);
    } catch (...) {
    }
}

void CEnumParameterDescriptor::ReadTyped(IXMLDOMNode* controlData) {
    m_choices.Read(SelectNodes(SelectNode(controlData, L"//ChoiceCollection"), L"Choice"), L"./@caption",
                   L"./@tag");
}
