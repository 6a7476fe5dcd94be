#include "DeviceModel/PrimitiveParameter.h"

#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/UpdaterBase.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/BaseException.h"
#include "common/LanguageSupport.h"
#include "common/Services.h"
#include "platform/base/Text.h"

#include <stdexcept>

CPrimitiveParameter::CPrimitiveParameter(CVirtualMemory* store, LONG id)
    : CParameterBase(KIND_PRIMITIVE, store, id) {}

CPrimitiveParameter::~CPrimitiveParameter() {
    m_pValueWrapper.reset();
    m_updaters.clear();
    m_pValueChecker.reset();
}

void CPrimitiveParameter::SetValueWrapper(std::unique_ptr<CValueWrapper> wrapper) {
    m_pValueWrapper = std::move(wrapper);
}

void CPrimitiveParameter::SetValueBytes(const BYTE* bytes, ULONG count) {
    if (!m_pValueWrapper)
        throw std::logic_error("Parameter has no value");
    if (!bytes || count != static_cast<ULONG>(m_pValueWrapper->GetSize()))
        throw std::invalid_argument("Value size does not fit the parameter");
    if (m_pValueWrapper->IsEqualToBytes(bytes, count))
        return;
    m_pValueWrapper->SetRawBytes(bytes, count);
    RunWriteNotifications();
}

LONG CPrimitiveParameter::GetSize() const {
    return m_pValueWrapper ? m_pValueWrapper->GetSize() : 0;
}

const BYTE* CPrimitiveParameter::GetValueData() const {
    return m_pValueWrapper ? m_pValueWrapper->GetDataPointer() : nullptr;
}

const BYTE* CPrimitiveParameter::GetData() const {
    return GetValueData();
}

std::wstring CPrimitiveParameter::GetEngineeringValue() const {
    return m_pValueWrapper ? m_pValueWrapper->ToString() : std::wstring();
}

bool CPrimitiveParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    try {
        if (!m_pValueWrapper)
            throw std::logic_error("Parameter has no value");
        m_pValueWrapper->FromString(text);
        return true;
    } catch (const std::exception& e) {
        message = text::FromUtf8(e.what());
        return false;
    }
}

std::wstring CPrimitiveParameter::GetUnitText() const {
    if (!m_unitText.empty())
        return ::GetText(m_unitText);
    if (!m_pUnitParameter)
        return std::wstring();
    switch (m_pUnitParameter->GetDataType()) {
    case EEnum8:
    case EEnum16:
    case EEnum24:
    case EEnum32: {
        auto* enumeration = dynamic_cast<CEnumParameter*>(m_pUnitParameter);
        if (enumeration)
            return ::GetText(
                enumeration->GetDescriptionForValue(m_pUnitParameter->GetValueWrapper()->GetULong()));
        break;
    }
    default:
        break;
    }
    return m_pUnitParameter->GetEngineeringValue();
}

void CPrimitiveParameter::AddUpdater(CUpdaterBase* updater) {
    if (updater)
        m_updaters.emplace_back(updater);
}

void CPrimitiveParameter::SetValueChecker(IValueChecker* checker) {
    m_pValueChecker.reset(checker);
}

bool CPrimitiveParameter::RunReadNotifications() {
    bool result = false;
    if (!m_updaters.empty()) {
        if (m_updatersEnabled) {
            for (auto& updater : m_updaters)
                updater->OnValueRead();
        }
        result = true;
    }
    if (m_pValueChecker) {
        std::wstring message;
        CheckValue(message);
    }
    const LONG storeId = GetStore() ? GetStore()->GetId() : 0;
    for (auto* listener : m_listeners)
        listener->OnValueRead(GetId(), storeId);
    return result;
}

bool CPrimitiveParameter::RunWriteNotifications() {
    bool result = false;
    if (!m_updaters.empty()) {
        if (m_updatersEnabled) {
            for (auto& updater : m_updaters)
                updater->OnValueWritten();
        }
        result = true;
    }
    if (m_pValueChecker) {
        std::wstring message;
        if (!CheckValue(message))
            GetLogger().WriteLine(message);
    }
    const LONG storeId = GetStore() ? GetStore()->GetId() : 0;
    for (auto* listener : m_listeners)
        listener->OnValueWritten(GetId(), storeId);
    return result;
}

bool CPrimitiveParameter::CheckValue(std::wstring& message) {
    if (!m_pValueChecker || !m_checkerEnabled)
        return true;
    if (m_pValueChecker->Check(*this, message))
        return true;
    if (m_checkerRepair)
        return m_pValueChecker->Repair(*this);
    return true;
}

void CPrimitiveParameter::SetPreEditAction(LONG actionId, IOperations* executor) {
    m_preEditAction = actionId;
    m_pActionExecutor = executor;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetPostEditAction(LONG actionId, IOperations* executor) {
    m_postEditAction = actionId;
    m_pActionExecutor = executor;
    NotifyAttributeChanged();
}

bool CPrimitiveParameter::ExecutePreEditAction() {
    return ExecuteEditAction(m_preEditAction);
}

bool CPrimitiveParameter::ExecutePostEditAction() {
    return ExecuteEditAction(m_postEditAction);
}

bool CPrimitiveParameter::ExecuteEditAction(LONG actionId) {
    if (!m_pActionExecutor || actionId == 0)
        return true;
    std::wstring argument;
    if (GetStore() && !GetStore()->GetNotificationKeys().empty())
        argument = GetStore()->GetNotificationKeys().front();
    try {
        return m_pActionExecutor->ExecuteMethod(actionId, argument);
    } catch (const CBaseException& e) {
        GetLogger().Log(LOG_LEVEL_ERROR, std::wstring(), e.GetLocation(), e.GetDescription(), e.GetMessage());
        return false;
    }
}

void CPrimitiveParameter::SetHandling(LONG handling) {
    m_handling = handling;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetVisible(bool visible) {
    m_visible = visible;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetDynamic(bool dynamic) {
    m_dynamic = dynamic;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetUnit(const std::wstring& key) {
    m_unitText = key;
    NotifyAttributeChanged();
}

void CPrimitiveParameter::SetUnitParameter(CPrimitiveParameter* unitParameter) {
    m_pUnitParameter = unitParameter;
    NotifyAttributeChanged();
}
