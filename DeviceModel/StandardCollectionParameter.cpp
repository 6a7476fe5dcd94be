#include "DeviceModel/StandardCollectionParameter.h"

#include "DeviceModel/VirtualMemory.h"
#include "common/LanguageSupport.h"
#include "platform/base/Text.h"

#include <stdexcept>

namespace {
[[noreturn]] void ThrowText(const wchar_t* key) {
    throw std::runtime_error(text::ToUtf8(::GetText(key)));
}
} // namespace

CStandardCollectionParameter::CStandardCollectionParameter(CVirtualMemory* store, LONG id,
                                                           const std::wstring& name)
    : CParameterBase(KIND_RECORD, store, id), m_pStore(store) {
    SetName(name);
}

void CStandardCollectionParameter::SetValueBytes(const BYTE*, ULONG) {
    ThrowUnsupportedOperation();
}
const BYTE* CStandardCollectionParameter::GetValueData() const {
    ThrowUnsupportedOperation();
}
const BYTE* CStandardCollectionParameter::GetData() const {
    ThrowUnsupportedOperation();
}
CValueWrapper* CStandardCollectionParameter::GetValueWrapper() const {
    ThrowUnsupportedOperation();
}
std::wstring CStandardCollectionParameter::GetEngineeringValue() const {
    ThrowUnsupportedOperation();
}
bool CStandardCollectionParameter::SetFromEngineeringValue(const std::wstring&, std::wstring&) {
    ThrowUnsupportedOperation();
}
std::wstring CStandardCollectionParameter::GetUnitText() const {
    ThrowUnsupportedOperation();
}

void CStandardCollectionParameter::Insert(LONG memberId, const Member& member) {
    if (m_members.count(memberId))
        ThrowText(L"COLLECTION_DUPLICATE_PARAMETER");
    m_members.emplace(memberId, member);
}

void CStandardCollectionParameter::AddMember(LONG memberId, LONG parameterId, const std::wstring& name,
                                             const std::wstring& helpKey) {
    Insert(memberId, Member(parameterId, name, helpKey, ELEMENT_DIRECT, -1, false));
}

void CStandardCollectionParameter::AddIndexedMember(LONG memberId, LONG parameterId, LONG indexValue,
                                                    bool isVariable, const std::wstring& name,
                                                    const std::wstring& helpKey) {
    Insert(memberId, Member(parameterId, name, helpKey, ELEMENT_INDEXED, indexValue, isVariable));
}

CParameterBase* CStandardCollectionParameter::GetMember(LONG memberId) const {
    const auto it = m_members.find(memberId);
    if (it == m_members.end())
        ThrowText(L"COLLECTION_PARAMETER_NOT_FOUND");
    const Member& member = it->second;
    CParameterBase* result = m_pStore ? m_pStore->GetParameter(member.parameterId) : nullptr;
    if (result && member.kind == ELEMENT_INDEXED) {
        const LONG index = ResolveIndexStep(m_pStore, member.indexValue, member.isVariable);
        if (index != -1) {
            auto* record = dynamic_cast<CStandardCollectionParameter*>(result);
            result = record ? record->GetMember(index) : nullptr;
        }
    }
    return result;
}

const BYTE* CStandardCollectionParameter::GetMemberData(LONG memberId) const {
    CParameterBase* member = GetMember(memberId);
    if (!member || member->GetKind() != KIND_PRIMITIVE)
        ThrowText(L"DATATYPE_NOT_SUPPORTED");
    return member->GetData();
}
