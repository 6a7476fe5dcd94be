#include "parameterdescriptions/parameterdescriptionfactory.h"

#include "parameterdescriptions/bitenumparameterdescriptor.h"
#include "parameterdescriptions/dateortimeparameterdescriptor.h"
#include "parameterdescriptions/enumparameterdescriptor.h"
#include "parameterdescriptions/ffvaluearrayparameterdescriptor.h"
#include "parameterdescriptions/numericparameterdescriptor.h"
#include "parameterdescriptions/stringparameterdescriptor.h"
#include "platform/com/ComUtil.h"

namespace {

// The DTM's parameter types.
enum ParameterType : LONG {
    kNumeric = 0,
    kString = 1,
    kEnumeration = 2,
    kBitEnumeration = 3,
    kDateOrTime = 6,
    kFFValueArray = 7,
};

} // namespace

IParameterDescription* CParameterDescriptionFactory::GetParameterDescription(LONG mode, LONG parameterId) {
    if (const auto found = m_descriptions.find(parameterId); found != m_descriptions.end()) {
        if (found->second)
            found->second->Refresh(mode);
        return found->second.get();
    }
    return m_descriptions.emplace(parameterId, CreateDescription(mode, parameterId)).first->second.get();
}

std::unique_ptr<IParameterDescription> CParameterDescriptionFactory::CreateDescription(LONG mode,
                                                                                       LONG parameterId) {
    if (!m_access)
        _com_issue_error(E_POINTER);
    LONG type = -1;
    CComBSTR answer;
    com::ThrowIfFailed(m_access->GetParameterDescription(mode, parameterId, &type, &answer));
    const std::wstring controlData = answer.str();
    switch (type) {
    case kNumeric:
        return std::make_unique<CNumericParameterDescriptor>(mode, parameterId, m_access, controlData);
    case kString:
        return std::make_unique<CStringParameterDescriptor>(mode, parameterId, m_access, controlData);
    case kEnumeration:
        return std::make_unique<CEnumParameterDescriptor>(mode, parameterId, m_access, controlData);
    case kBitEnumeration:
        return std::make_unique<CBitEnumParameterDescriptor>(mode, parameterId, m_access, controlData);
    case kDateOrTime:
        return CDateOrTimeParameterDescriptor::Create(mode, parameterId, m_access, controlData);
    case kFFValueArray:
        return std::make_unique<CFFValueArrayParameterDescriptor>(mode, parameterId, m_access, controlData);
    default:
        return nullptr;
    }
}
