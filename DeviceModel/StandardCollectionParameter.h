// CStandardCollectionParameter: a record grouping parameters of its store under member ids.
#pragma once

#include "DeviceModel/ParameterBase.h"
#include "DeviceModel/ValuelessParameter.h"

#include <map>
#include <string>

// A member is the parameter itself (kind 1) or is selected inside it by an index step (kind 4).
struct Member {
    Member() = default;
    Member(LONG parameterId_, const std::wstring& name_, const std::wstring& helpKey_, LONG kind_,
           LONG indexValue_, bool isVariable_)
        : parameterId(parameterId_), name(name_), helpKey(helpKey_), kind(kind_), indexValue(indexValue_),
          isVariable(isVariable_) {}
    Member(const Member&) = default;
    Member& operator=(const Member&) = default;
    virtual ~Member() = default;

    LONG parameterId = 0;
    std::wstring name;
    std::wstring helpKey;
    LONG kind = ELEMENT_DIRECT;
    LONG indexValue = -1;
    bool isVariable = false;
};

// Holds no value: the value operations throw the unsupported-operation error. Members refer to
// parameters of the same store by id and are resolved at every call, so an index variable's
// current value decides. Thread: as CParameterBase.
class CStandardCollectionParameter : public CParameterBase {
public:
    CStandardCollectionParameter(CVirtualMemory* store, LONG id, const std::wstring& name);

    void SetValueBytes(const BYTE* bytes, ULONG count) override;
    LONG GetSize() const override { return 0; }
    const BYTE* GetValueData() const override;
    const BYTE* GetData() const override;
    CValueWrapper* GetValueWrapper() const override;
    std::wstring GetEngineeringValue() const override;
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
    std::wstring GetUnitText() const override;

    // The value bytes of a primitive member; std::runtime_error "DATATYPE_NOT_SUPPORTED" text for
    // any other.
    virtual const BYTE* GetMemberData(LONG memberId) const;
    virtual LONG GetMemberCount() const { return static_cast<LONG>(m_members.size()); }

    // A member id already present throws std::runtime_error (the "COLLECTION_DUPLICATE_PARAMETER"
    // text) and changes nothing.
    void AddMember(LONG memberId, LONG parameterId, const std::wstring& name, const std::wstring& helpKey);
    void AddIndexedMember(LONG memberId, LONG parameterId, LONG indexValue, bool isVariable,
                          const std::wstring& name, const std::wstring& helpKey);
    // Unknown member id: std::runtime_error ("COLLECTION_PARAMETER_NOT_FOUND" text). May answer
    // null when the member's parameter is not in the store (the store logs it).
    CParameterBase* GetMember(LONG memberId) const;
    const std::map<LONG, Member>& GetMembers() const { return m_members; }

private:
    void Insert(LONG memberId, const Member& member);

    std::map<LONG, Member> m_members;
    CVirtualMemory* m_pStore;
};
