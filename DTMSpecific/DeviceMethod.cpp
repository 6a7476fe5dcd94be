#include "DTMSpecific/DeviceMethod.h"

#include "DeviceModel/CommandIdentifier.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/MethodStore.h"
#include "DeviceModel/Methods/MethodVariableVM.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/ParameterFactory.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/LanguageSupport.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr LONG DICTIONARY_LENGTH = 60;

template <class P> P& Typed(CNumericParameter* variable) {
    auto* typed = dynamic_cast<P*>(variable);
    if (!typed)
        throw std::logic_error("local variable of another type");
    return *typed;
}

} // namespace

CDeviceMethod::CLocals::CLocals(CDeviceMethod& method, const std::vector<DeviceLocal>& declarations) {
    // The names stay in the run's own store; the device's name lookup never sees them.
    CParameterFactory factory(method.GetLocalVariables(), nullptr);
    LONG position = 0;
    for (const DeviceLocal& d : declarations)
        m_variables.push_back(factory.CreateNumericParameter(position++, d.name, d.type));
}

CInt16Parameter& CDeviceMethod::CLocals::Int(size_t position) const {
    return Typed<CInt16Parameter>(m_variables.at(position));
}

CFloatParameter& CDeviceMethod::CLocals::Float(size_t position) const {
    return Typed<CFloatParameter>(m_variables.at(position));
}

void CDeviceMethod::IgnoreAll() {
    CHARTBuiltInMasks& masks = *GetMasks();
    masks.IgnoreAllResponseCodes();
    masks.IgnoreAllDeviceStatus();
    masks.XmtrIgnoreAllResponseCodes();
    masks.XmtrIgnoreAllDeviceStatus();
}

std::wstring CDeviceMethod::Text(const std::wstring& key) const {
    return GetText(key);
}

std::wstring CDeviceMethod::Dictionary(const std::wstring& key) const {
    char buffer[DICTIONARY_LENGTH];
    GetLibrary()->GetDictionaryString(key, buffer, DICTIONARY_LENGTH);
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    std::wstring text;
    for (LONG i = 0; i < DICTIONARY_LENGTH && bytes[i]; ++i)
        text += static_cast<wchar_t>(bytes[i]);
    return text;
}

LONG CDeviceMethod::Acknowledge(const std::wstring& message, const VariableIds* ids) {
    return GetLibrary()->Acknowledge(message, ids);
}

void CDeviceMethod::PutMessage(const std::wstring& message, const VariableIds* ids) {
    GetLibrary()->PutMessage(message, ids);
}

ULONG CDeviceMethod::SelectFromList(const std::wstring& prompt, const std::wstring& options,
                                    const VariableIds* ids) {
    return GetLibrary()->SelectFromList(prompt, ids, options);
}

void CDeviceMethod::Delay(LONG seconds, const std::wstring& message) {
    GetLibrary()->Delay(seconds, message, nullptr);
}

bool CDeviceMethod::GetDevVarValue(const std::wstring& prompt, LONG parameterId) {
    return GetLibrary()->GetDevVarValue(prompt, nullptr, parameterId) == CBuiltInLibraryBase::ENTRY_TAKEN;
}

bool CDeviceMethod::GetLocalVarValue(const std::wstring& prompt, const std::wstring& local) {
    return GetLibrary()->GetLocalVarValue(prompt, nullptr, local) == CBuiltInLibraryBase::ENTRY_TAKEN;
}

void CDeviceMethod::EnterDevVarValue(const std::wstring& prompt, LONG parameterId) {
    while (!GetDevVarValue(prompt, parameterId))
        ;
}

void CDeviceMethod::EnterLocalVarValue(const std::wstring& prompt, const std::wstring& local) {
    while (!GetLocalVarValue(prompt, local))
        ;
}

BYTE CDeviceMethod::Send(LONG command) {
    BYTE status[3] = {0, 0, 0};
    GetLibrary()->Send(CCommandIdentifier(command, 0), status);
    return status[0];
}

void CDeviceMethod::SendCommand(LONG command) {
    GetLibrary()->SendCommand(CCommandIdentifier(command, 0));
}

void CDeviceMethod::SendOrStop(LONG command, const std::wstring& key) {
    if (Send(command) != 0) {
        Delay(3, Text(key));
        End();
    }
}

void CDeviceMethod::LastErrorStop() {
    Delay(2, Dictionary(L"abort_last_error"));
    End();
}

void CDeviceMethod::CheckProtection(CInt16Parameter& hardware, CInt16Parameter& software) {
    const std::wstring name = GetName();
    SendOrStop(214, name + L"_1");
    hardware.SetValue(DeviceEnum8(51));
    if (hardware.GetValue() != 0) {
        PutMessage(Text(name + L"_2"));
        End();
    }
    software.SetValue(DeviceEnum8(50));
    if (software.GetValue() != 0) {
        PutMessage(Text(name + L"_3"));
        End();
    }
}

void CDeviceMethod::LoopNotice() {
    Acknowledge(Dictionary(L"remove_loop_from_auto"));
    AddAbortMethodById(RETURN_TO_NORMAL);
}

void CDeviceMethod::OpenDeviceChange(CInt16Parameter& hardware, CInt16Parameter& software) {
    IgnoreAll();
    CheckProtection(hardware, software);
    LoopNotice();
}

void CDeviceMethod::AddAbortMethodById(LONG id) {
    AddAbortMethod(GetEnvironment()->GetMethodStore()->GetMethod(id));
}

void CDeviceMethod::RemoveAbortMethodById(LONG id) {
    if (IMethod* method = GetEnvironment()->GetMethodStore()->GetMethod(id))
        RemoveAbortMethod(method->GetId());
}

FLOAT CDeviceMethod::DeviceFloat(LONG parameterId) const {
    auto* parameter = dynamic_cast<CFloatParameter*>(GetParameterStore()->GetPrimitiveParameter(parameterId));
    if (!parameter)
        throw std::logic_error("device parameter " + std::to_string(parameterId) + " is no float");
    return parameter->GetValue();
}

BYTE CDeviceMethod::DeviceEnum8(LONG parameterId) const {
    auto* parameter = dynamic_cast<CEnum8Parameter*>(GetParameterStore()->GetPrimitiveParameter(parameterId));
    if (!parameter)
        throw std::logic_error("device parameter " + std::to_string(parameterId) +
                               " is no 8-bit enumeration");
    return parameter->GetValue();
}

void CDeviceMethod::AssignFloat(LONG parameterId, FLOAT value) {
    GetLibrary()->AssignFloat(parameterId, value);
}

void CDeviceMethod::AssignInteger(LONG parameterId, LONG value) {
    GetLibrary()->AssignInteger(parameterId, value);
}
