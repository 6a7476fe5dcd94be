// CMethodVariableVM: the local variables of one method run, a parameter store reached by name.
#pragma once

#include "DeviceModel/VirtualMemory.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The built-ins' access to a run's local variables by their device-description names. Each lookup of
// an undeclared name logs "Local variable %s does not exist" and answers null.
class ILocalVariableAccess {
public:
    virtual ~ILocalVariableAccess() = default;
    virtual CParameterBase* GetVariable(const std::wstring& name) = 0;
    // Throws the store's error when the variable is not a value parameter.
    virtual CPrimitiveParameter* GetPrimitiveVariable(const std::wstring& name) = 0;
    // Throws the store's error when the variable is not a numeric value parameter.
    virtual CPrimitiveParameter* GetCheckedVariable(const std::wstring& name) = 0;
};

// Lives for one run on the thread that runs the method; no lock. Of two variables with one name the
// first is kept; the second is kept alive unlisted until the store ends, since its declarer may
// still hold it.
class CMethodVariableVM : public CVirtualMemory, public ILocalVariableAccess {
public:
    CMethodVariableVM(CBinaryBuffer* buffer, ICommonServices* commonServices, const std::wstring& name);
    ~CMethodVariableVM() override;

    // A null parameter is ignored.
    void Add(CParameterBase* parameter, LONG id) override;

    CParameterBase* GetVariable(const std::wstring& name) override;
    CPrimitiveParameter* GetPrimitiveVariable(const std::wstring& name) override;
    CPrimitiveParameter* GetCheckedVariable(const std::wstring& name) override;

private:
    // The id of the name, or false after the log entry.
    bool Find(const std::wstring& name, LONG& id) const;

    std::map<std::wstring, LONG> m_names;
    std::vector<std::unique_ptr<CParameterBase>> m_rejected;
    ICommonServices* m_pServices;
};
