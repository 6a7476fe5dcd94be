#include "DeviceModel/Methods/MethodVariableVM.h"

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/ParameterBase.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "platform/base/Format.h"

CMethodVariableVM::CMethodVariableVM(CBinaryBuffer* buffer, ICommonServices* commonServices,
                                     const std::wstring& name)
    : CVirtualMemory(buffer, commonServices, name, false), m_pServices(commonServices) {}

CMethodVariableVM::~CMethodVariableVM() = default;

void CMethodVariableVM::Add(CParameterBase* parameter, LONG id) {
    if (!parameter)
        return;
    const std::wstring name = parameter->GetName();
    if (m_names.count(name)) {
        m_rejected.emplace_back(parameter);
        return;
    }
    m_names.emplace(name, id);
    CVirtualMemory::Add(parameter, id);
}

bool CMethodVariableVM::Find(const std::wstring& name, LONG& id) const {
    auto it = m_names.find(name);
    if (it != m_names.end()) {
        id = it->second;
        return true;
    }
    if (IDeviceModelLogger* logger = m_pServices ? m_pServices->GetLogger() : nullptr)
        logger->Log(0, text::FormatSafe(L"Local variable %s does not exist", name), L"Access violation!");
    return false;
}

CParameterBase* CMethodVariableVM::GetVariable(const std::wstring& name) {
    LONG id = 0;
    return Find(name, id) ? GetParameter(id) : nullptr;
}

CPrimitiveParameter* CMethodVariableVM::GetPrimitiveVariable(const std::wstring& name) {
    LONG id = 0;
    return Find(name, id) ? GetPrimitiveParameter(id) : nullptr;
}

CPrimitiveParameter* CMethodVariableVM::GetCheckedVariable(const std::wstring& name) {
    LONG id = 0;
    return Find(name, id) ? GetCheckedParameter(id) : nullptr;
}
