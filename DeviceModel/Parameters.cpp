#include "DeviceModel/Parameters.h"

#include "common/AutoLock.h"
#include "common/LanguageSupport.h"
#include "platform/base/Text.h"

#include <stdexcept>

CParameters::CParameters() = default;

CParameters::~CParameters() {
    m_stores.clear();
}

void CParameters::ThrowUnknownStore() {
    throw std::runtime_error(text::ToUtf8(GetText(L"UNKNOWN_VIRTUAL_MEMORY")));
}

CVirtualMemory& CParameters::Current() const {
    if (!m_pCurrent)
        ThrowUnknownStore();
    return *m_pCurrent;
}

bool CParameters::AddStore(CVirtualMemory* store, LONG id) {
    if (!store || m_stores.count(id) != 0)
        return false;
    m_stores[id] = store;
    store->SetOwner(this);
    store->SetId(id);
    return true;
}

void CParameters::SelectStore(LONG id) {
    m_pCurrent = GetStore(id);
}

void CParameters::SelectStoreByName(CVirtualMemory* store) {
    if (store) {
        for (const auto& [id, candidate] : m_stores) {
            if (candidate->GetName() == store->GetName()) {
                m_pCurrent = candidate;
                return;
            }
        }
    }
    ThrowUnknownStore();
}

CVirtualMemory* CParameters::GetStore(LONG id) const {
    auto it = m_stores.find(id);
    if (it == m_stores.end())
        ThrowUnknownStore();
    return it->second;
}

LONG CParameters::GetCurrentStoreId() const {
    if (m_pCurrent) {
        for (const auto& [id, candidate] : m_stores) {
            if (candidate->GetName() == m_pCurrent->GetName())
                return id;
        }
    }
    ThrowUnknownStore();
}

bool CParameters::IsStoreModified(LONG id) {
    CAutoLock lock(m_lock);
    CVirtualMemory* store = GetStore(id);
    IParameterBufferAdministration* administration = store->GetBufferAdministration();
    return administration ? administration->IsModified() : false;
}

void CParameters::Add(CParameterBase* parameter, LONG id) {
    Current().Add(parameter, id);
}
bool CParameters::Contains(LONG id) const {
    return Current().Contains(id);
}
CParameterBase* CParameters::GetParameter(LONG id) const {
    return Current().GetParameter(id);
}
CParameterBase* CParameters::GetAt(LONG index) const {
    return Current().GetParameter(index);
}
CPrimitiveParameter* CParameters::GetPrimitiveParameter(LONG id) const {
    return Current().GetPrimitiveParameter(id);
}
CPrimitiveParameter* CParameters::GetPrimitiveParameterChecked(LONG id) const {
    return Current().GetPrimitiveParameterChecked(id);
}
CPrimitiveParameter* CParameters::GetCheckedParameter(LONG id) const {
    return Current().GetCheckedParameter(id);
}
void CParameters::SetBuffer(CBinaryBuffer* buffer) {
    Current().SetBuffer(buffer);
}
CBinaryBuffer* CParameters::GetBuffer(bool workingCopyWanted) const {
    return Current().GetBuffer(workingCopyWanted);
}
void CParameters::RunReadNotifications(LONG id) {
    Current().RunReadNotifications(id);
}
void CParameters::SetValue(LONG id, const BYTE* bytes, ULONG count) {
    Current().SetValue(id, bytes, count);
}
void CParameters::SetUIManager(IUIManager* uiManager) {
    Current().SetUIManager(uiManager);
}
IUIManager* CParameters::GetUIManager() const {
    return Current().GetUIManager();
}
const std::wstring& CParameters::GetName() const {
    return Current().GetName();
}
IParameterBufferAdministration* CParameters::GetBufferAdministration() {
    return Current().GetBufferAdministration();
}
bool CParameters::IsOnline() const {
    return Current().IsOnline();
}
void CParameters::GetDifferingParameters(std::vector<LONG>& ids, IVirtualMemory* other) const {
    Current().GetDifferingParameters(ids, other);
}
void CParameters::GetModifiedParameters(std::vector<LONG>& ids) const {
    Current().GetModifiedParameters(ids);
}
void CParameters::RunUpdaters(void* extraContext) {
    Current().RunUpdaters(extraContext);
}
void CParameters::RunAllUpdaters() {
    Current().RunAllUpdaters();
}
void CParameters::GetParametersWithUpdaters(std::vector<LONG>& ids) const {
    Current().GetParametersWithUpdaters(ids);
}
void CParameters::GetReadableParameters(std::vector<LONG>& ids) const {
    Current().GetReadableParameters(ids);
}
void CParameters::NotifyChange(LONG event, LONG id) {
    Current().NotifyChange(event, id);
}
void CParameters::NotifyChangeText(LONG event, const std::wstring& id) {
    Current().NotifyChangeText(event, id);
}
void CParameters::SetId(LONG storeId) {
    Current().SetId(storeId);
}
LONG CParameters::GetId() const {
    return Current().GetId();
}
void CParameters::AddNotificationKey(const std::wstring& key) {
    Current().AddNotificationKey(key);
}
const std::vector<std::wstring>& CParameters::GetNotificationKeys() const {
    return Current().GetNotificationKeys();
}
void CParameters::SetNotificationFilter(INotificationFilter* filter) {
    Current().SetNotificationFilter(filter);
}
std::vector<BYTE> CParameters::CopyValueBytes(LONG id) const {
    CAutoLock lock(m_lock);
    return Current().CopyValueBytes(id);
}

CCurrentStoreScope::CCurrentStoreScope(CParameters& registry, LONG storeId) : m_registry(registry) {
    if (m_registry.GetCurrentStore())
        m_previous = m_registry.GetCurrentStoreId();
    m_registry.SelectStore(storeId);
}

void CCurrentStoreScope::Restore() {
    if (!m_active)
        return;
    m_active = false;
    try {
        if (m_previous != NoStore)
            m_registry.SelectStore(m_previous);
    } catch (...) {
        // The previous store was registered; only a registry torn down meanwhile gets here.
    }
}
