#include "DeviceModel/VirtualMemory.h"

#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "DeviceModel/UpdaterBase.h"
#include "DeviceModel/ValueWrapper.h"
#include "common/AutoLock.h"
#include "common/Conversions.h"
#include "common/LanguageSupport.h"
#include "common/NotificationIds.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>

CVirtualMemory::CVirtualMemory(CBinaryBuffer* buffer, ICommonServices* commonServices,
                               const std::wstring& name, bool online)
    : m_pBuffer(buffer), m_name(name), m_pCommonServices(commonServices), m_online(online) {
    if (!m_pBuffer) {
        m_ownBuffer = std::make_unique<CBinaryBuffer>();
        m_pBuffer = m_ownBuffer.get();
    }
}

CVirtualMemory::~CVirtualMemory() {
    // Parameters first: their wrappers and updaters may still look at the store while they go.
    // A parameter added under two ids goes once.
    std::sort(m_owned.begin(), m_owned.end());
    m_owned.erase(std::unique(m_owned.begin(), m_owned.end()), m_owned.end());
    for (CParameterBase* parameter : m_owned)
        delete parameter;
    m_owned.clear();
    m_parameters.clear();
    m_workingCopy.reset();
    m_ownBuffer.reset();
}

void CVirtualMemory::LogMessage(LONG level, const std::wstring& message, const std::wstring& key,
                                LONG id) const {
    if (!m_pCommonServices || !m_pCommonServices->GetLogger())
        return;
    m_pCommonServices->GetLogger()->Log(level, message, FormatLanguageText(GetText(key), id));
}

void CVirtualMemory::Add(CParameterBase* parameter, LONG id) {
    if (!parameter)
        throw std::invalid_argument("Parameter is null");
    // Declarations come in ascending ids: appended at the end, a large store takes no search per
    // parameter.
    if (m_parameters.empty() || std::prev(m_parameters.end())->first < id) {
        m_parameters.emplace_hint(m_parameters.end(), id, parameter);
    } else {
        if (m_parameters.count(id) != 0) {
            if (id == -1)
                LogMessage(1,
                           L"Parameter with unknwon address used. Is this is a local varisble in a method?",
                           L"PARAMETER_ID_DUPLICATE", -1);
            else
                LogMessage(0, L"Access violation!", L"PARAMETER_ID_DUPLICATE", id);
        }
        m_parameters[id] = parameter;
    }
    m_owned.push_back(parameter);
    ++m_additions;
}

bool CVirtualMemory::Contains(LONG id) const {
    return m_parameters.count(id) != 0;
}

CParameterBase* CVirtualMemory::GetParameter(LONG id) const {
    auto it = m_parameters.find(id);
    if (it == m_parameters.end()) {
        LogMessage(0, L"Access violation!", L"PARAMETER_ID_NOT_FOUND", id);
        return nullptr;
    }
    return it->second;
}

CParameterBase* CVirtualMemory::GetAt(LONG index) const {
    if (static_cast<ULONG>(index) >= static_cast<ULONG>(m_additions))
        throw std::out_of_range(text::ToUtf8(GetText(L"INVALID_INDEX")));
    auto it = m_parameters.find(index);
    return it == m_parameters.end() ? nullptr : it->second;
}

CPrimitiveParameter* CVirtualMemory::LookUpPrimitive(LONG id, bool) const {
    auto it = m_parameters.find(id);
    if (it == m_parameters.end()) {
        LogMessage(0, L"Access violation!", L"PARAMETER_ID_NOT_FOUND", id);
        throw std::runtime_error("Parameter is unknown");
    }
    if (it->second->GetKind() != KIND_PRIMITIVE) {
        LogMessage(0, L"Type violation!", L"PARAMETER_ID_NOT_FOUND", id);
        throw std::runtime_error("Parameter is not of type primitive");
    }
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(it->second);
    if (!primitive)
        throw std::runtime_error("Parameter is unknown");
    return primitive;
}

CPrimitiveParameter* CVirtualMemory::GetPrimitiveParameter(LONG id) const {
    return LookUpPrimitive(id, false);
}

CPrimitiveParameter* CVirtualMemory::GetPrimitiveParameterChecked(LONG id) const {
    return LookUpPrimitive(id, true);
}

CPrimitiveParameter* CVirtualMemory::GetCheckedParameter(LONG id) const {
    CPrimitiveParameter* parameter = LookUpPrimitive(id, true);
    if (!parameter->GetValueWrapper() || !parameter->GetValueWrapper()->IsNumeric())
        throw std::exception();
    return parameter;
}

CBinaryBuffer* CVirtualMemory::GetBuffer(bool workingCopyWanted) const {
    if (workingCopyWanted && m_workingCopy)
        return m_workingCopy.get();
    return m_pBuffer;
}

void CVirtualMemory::RunReadNotifications(LONG id) {
    CParameterBase* parameter = GetParameter(id);
    if (!parameter || parameter->GetKind() != KIND_PRIMITIVE)
        return;
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
    if (primitive && primitive->RunReadNotifications())
        NotifyChange(NOTIFY_LAYOUT, id);
}

void CVirtualMemory::SetValue(LONG id, const BYTE* bytes, ULONG count) {
    CPrimitiveParameter* parameter = GetPrimitiveParameter(id);
    CValueWrapper* wrapper = parameter->GetValueWrapper();
    if (!wrapper || !bytes || count != static_cast<ULONG>(wrapper->GetSize()))
        throw std::invalid_argument("Value size does not fit the parameter");
    bool changed = false;
    {
        // Device replies are written on the command worker while the frame thread reads for views.
        CAutoLock lock(GetLock());
        changed = !wrapper->IsEqualToBytes(bytes, count);
        parameter->SetValueBytes(bytes, count);
        parameter->UpdateChangeTimeStamp();
    }
    if (!m_pUIManager)
        return;
    NotifyChange(NOTIFY_PARAMETER_VALUE_CHANGED, id);
    if (changed) {
        for (CPrimitiveParameter* dependent : parameter->GetDependentParameters())
            NotifyChange(NOTIFY_PARAMETER_VALUE_CHANGED, dependent->GetId());
    }
}

CLock* CVirtualMemory::GetLock() const {
    return m_pOwner ? m_pOwner->GetLock() : nullptr;
}

std::vector<BYTE> CVirtualMemory::CopyValueBytes(LONG id) const {
    CAutoLock lock(GetLock());
    CPrimitiveParameter* parameter = GetPrimitiveParameter(id);
    if (!parameter->GetValueWrapper())
        throw std::runtime_error("Parameter is unknown");
    return parameter->GetValueWrapper()->CopyBytes();
}

template <class Visit> void CVirtualMemory::ForEachPrimitive(Visit visit) const {
    for (const auto& [id, parameter] : m_parameters) {
        if (parameter->GetKind() != KIND_PRIMITIVE)
            continue;
        if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter))
            visit(id, *primitive);
    }
}

void CVirtualMemory::GetDifferingParameters(std::vector<LONG>& ids, IVirtualMemory* other) const {
    if (!other)
        return;
    ForEachPrimitive([&](LONG id, CPrimitiveParameter& parameter) {
        CPrimitiveParameter* counterpart = other->GetPrimitiveParameter(id);
        CValueWrapper* mine = parameter.GetValueWrapper();
        CValueWrapper* theirs = counterpart->GetValueWrapper();
        if (!mine || !theirs || !mine->IsEqual(*theirs))
            ids.push_back(id);
    });
}

void CVirtualMemory::GetModifiedParameters(std::vector<LONG>& ids) const {
    ForEachPrimitive([&](LONG id, CPrimitiveParameter& parameter) {
        if (parameter.GetValueWrapper() && !parameter.GetValueWrapper()->IsEqualToWorkingCopy())
            ids.push_back(id);
    });
}

void CVirtualMemory::RunUpdaters(void* extraContext) {
    ForEachPrimitive([&](LONG, CPrimitiveParameter& parameter) {
        for (const auto& updater : parameter.GetUpdaters())
            updater->SetExtraContext(extraContext);
        if (parameter.GetUpdatersEnabled()) {
            for (const auto& updater : parameter.GetUpdaters())
                updater->OnValueRead();
        }
    });
}

void CVirtualMemory::RunAllUpdaters() {
    ForEachPrimitive([&](LONG, CPrimitiveParameter& parameter) {
        if (parameter.GetUpdatersEnabled()) {
            for (const auto& updater : parameter.GetUpdaters())
                updater->OnValueRead();
        }
    });
}

void CVirtualMemory::GetParametersWithUpdaters(std::vector<LONG>& ids) const {
    ForEachPrimitive([&](LONG id, CPrimitiveParameter& parameter) {
        if (parameter.HasUpdaters())
            ids.push_back(id);
    });
}

void CVirtualMemory::GetReadableParameters(std::vector<LONG>& ids) const {
    ForEachPrimitive([&](LONG id, CPrimitiveParameter& parameter) {
        if (parameter.GetHandling() == HANDLING_READ || parameter.GetHandling() == HANDLING_READ_WRITE)
            ids.push_back(id);
    });
}

void CVirtualMemory::NotifyChange(LONG event, LONG id) {
    if (!m_pUIManager)
        return;
    const std::wstring data = text::Format(L"%u", static_cast<ULONG>(id));
    for (const std::wstring& key : m_notificationKeys) {
        if (m_pFilter && !m_pFilter->ShouldNotify(id, key))
            continue;
        m_pUIManager->NotifyControl(key, event, data);
    }
}

void CVirtualMemory::NotifyChangeText(LONG event, const std::wstring& id) {
    NotifyChange(event, CConversions::to_long(id, 10));
}

// The command worker starts and discards edit sessions while the frame thread reads values for a view.
void CVirtualMemory::CreateWorkingCopy() {
    CAutoLock lock(GetLock());
    m_workingCopy.reset();
    if (m_pBuffer)
        m_workingCopy = std::make_unique<CBinaryBuffer>(*m_pBuffer);
}

bool CVirtualMemory::DiscardChanges() {
    CAutoLock lock(GetLock());
    if (!m_workingCopy)
        return false;
    CreateWorkingCopy();
    return true;
}

// The frame thread saves the buffer while the command worker commits an edit session.
bool CVirtualMemory::Commit() {
    CAutoLock lock(GetLock());
    if (!m_workingCopy || !m_pBuffer)
        return false;
    const bool changed = HasChanges();
    if (changed)
        m_modified = true;
    *m_pBuffer = *m_workingCopy;
    return changed;
}

bool CVirtualMemory::HasChanges() const {
    if (!m_workingCopy && !m_pBuffer)
        return true;
    if (!m_workingCopy || !m_pBuffer)
        return false;
    return *m_workingCopy != *m_pBuffer;
}

void CVirtualMemory::CopyTo(CBinaryBuffer& buffer) const {
    const CBinaryBuffer* source = GetBuffer(true);
    if (source)
        buffer = *source;
}

void CVirtualMemory::CopyFrom(const CBinaryBuffer& buffer) {
    CBinaryBuffer* target = GetBuffer(true);
    if (target)
        *target = buffer;
}
