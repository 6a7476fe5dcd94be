// The dialog built-ins and the value built-ins of the device descriptions. Each object serves one
// call: it builds its page when it is constructed and is run by CBuiltInUIBase::Execute.
#pragma once

#include "DeviceModel/Methods/BuiltInUIBase.h"

#include <string>

class CParameterBase;
class CPrimitiveParameter;
class CVirtualMemory;

// ACKNOWLEDGE: the message with OK and Cancel.
class CBuiltInAcknowledge : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    CBuiltInAcknowledge(const CBuiltInLibraryBase& library, const std::wstring& message,
                        const VariableIds* ids);
};

// PUT_MESSAGE: the message with OK only.
class CBuiltInPutMessage : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    CBuiltInPutMessage(const CBuiltInLibraryBase& library, const std::wstring& message,
                       const VariableIds* ids);
};

// SELECT_FROM_LIST: the entries of a ";"-separated list, the empty ones left out.
class CBuiltInSelectFromList : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    CBuiltInSelectFromList(const CBuiltInLibraryBase& library, const std::wstring& message,
                           const VariableIds* ids, const std::wstring& list);
    // The answer's index; the conversion error when it has none.
    ULONG GetSelection() const;
};

// DELAY: counts the seconds down on its page. The ticks come from a timer thread and touch the page
// under the library lock; a cancel answer or the method's cancel ends it at the next tick.
class CBuiltInDelay : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    CBuiltInDelay(CBuiltInLibraryBase& library, LONG seconds, const std::wstring& message,
                  const VariableIds* ids);
    ~CBuiltInDelay() override;

    bool NeedsResponse() override { return false; }
    void ProcessResponse() override;

private:
    std::wstring DisplayText() const;
    void Tick();

    CBuiltInLibraryBase& m_library;
    CLibraryEvent m_event;
    std::wstring m_message;
    LONG m_seconds;
    LONG m_ticks = 0;
    bool m_done = false;
};

// get_dev_var_value: the edit control of a parameter of the run's store.
class CBuiltInGetDevVarValue : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    // A missing or non-value parameter throws the store's error before any page exists.
    CBuiltInGetDevVarValue(const CBuiltInLibraryBase& library, const std::wstring& message,
                           const VariableIds* ids, LONG parameterId);
    void ProcessResponse() override;

private:
    CPrimitiveParameter* m_pParameter;
};

// get_local_var_value: the edit control of a local variable; without the variable only the message.
class CBuiltInGetLocalVarValue : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    CBuiltInGetLocalVarValue(const CBuiltInLibraryBase& library, const std::wstring& message,
                             const VariableIds* ids, const std::wstring& name);
    void ProcessResponse() override;

private:
    std::wstring m_name;
    CParameterBase* m_pVariable;
};

// The integer and floating-point assignments into the run's store, truncated toward zero to the
// parameter's type.
class CBuiltInValueAssign : public CBuiltInBasicBase {
public:
    CBuiltInValueAssign(CVirtualMemory* store, LONG parameterId, double value)
        : m_pStore(store), m_parameterId(parameterId), m_value(value) {}
    // 1 when the parameter was found, 0 when not.
    void Execute() override;
    LONG GetResult() const { return m_result; }

private:
    LONG m_result = 0;
    CVirtualMemory* m_pStore;
    LONG m_parameterId;
    double m_value;
};
