// CDeviceMethod: the base of the transmitter's device methods - the steps their bodies share.
#pragma once

#include "DeviceModel/DataType.h"
#include "DeviceModel/Methods/HARTMethodBase.h"

#include <string>
#include <vector>

class CFloatParameter;
class CInt16Parameter;
class CNumericParameter;

// A local variable of a body: its name and data type code.
struct DeviceLocal {
    const wchar_t* name;
    LONG type;
};

// As CHARTMethodBase: each run works directly on the store selected for it. The helpers belong to
// the command worker thread that runs the body.
class CDeviceMethod : public CHARTMethodBase {
public:
    CDeviceMethod(CHARTMethodEnvironment* environment, LONG id, const std::wstring& name,
                  const std::wstring& label)
        : CHARTMethodBase(environment, id, name, label, std::wstring(), false) {}

protected:
    static constexpr LONG RETURN_TO_NORMAL = 20019;
    static constexpr LONG LEAVE_FIXED_CURRENT_MODE = 20021;

    // The run's local variables, declared in order; position n has id n.
    class CLocals {
    public:
        CLocals(CDeviceMethod& method, const std::vector<DeviceLocal>& declarations);
        CInt16Parameter& Int(size_t position) const;
        CFloatParameter& Float(size_t position) const;

    private:
        std::vector<CNumericParameter*> m_variables;
    };

    // Every reply comes back with its code; only a missing reply still ends the run.
    void IgnoreAll();
    std::wstring Text(const std::wstring& key) const;
    // The language text cut to the 60 characters of the built-in's buffer.
    std::wstring Dictionary(const std::wstring& key) const;

    LONG Acknowledge(const std::wstring& message, const VariableIds* ids = nullptr);
    void PutMessage(const std::wstring& message, const VariableIds* ids = nullptr);
    ULONG SelectFromList(const std::wstring& prompt, const std::wstring& options,
                         const VariableIds* ids = nullptr);
    void Delay(LONG seconds, const std::wstring& message);
    // False when the entry was refused: the variable keeps the value it had.
    [[nodiscard]] bool GetDevVarValue(const std::wstring& prompt, LONG parameterId);
    [[nodiscard]] bool GetLocalVarValue(const std::wstring& prompt, const std::wstring& local);
    // The edit page again until the entry is taken; a cancel ends the run as ever.
    void EnterDevVarValue(const std::wstring& prompt, LONG parameterId);
    void EnterLocalVarValue(const std::wstring& prompt, const std::wstring& local);

    // The reply's response code.
    BYTE Send(LONG command);
    void SendCommand(LONG command);
    // A refused command ends the body after a 3 s page with the key's text.
    void SendOrStop(LONG command, const std::wstring& key);
    [[noreturn]] void LastErrorStop();
    // Ends the run through the abort list.
    [[noreturn]] void End() { method_abort(); }

    // Command 214, then the hardware and the software protection: any of them ends the body with
    // the text "<name>_1", "<name>_2" or "<name>_3".
    void CheckProtection(CInt16Parameter& hardware, CInt16Parameter& software);
    // The user takes the loop out of automatic control; any end from here tells him it may return.
    void LoopNotice();
    // How a body that changes the device opens: IgnoreAll, CheckProtection, then LoopNotice.
    void OpenDeviceChange(CInt16Parameter& hardware, CInt16Parameter& software);
    void AddAbortMethodById(LONG id);
    void RemoveAbortMethodById(LONG id);

    // Bodies that several methods share, keyed by the method's name.
    [[noreturn]] void RunSingleCommand(LONG command);
    [[noreturn]] void RunAppliedRange(LONG command);
    [[noreturn]] void RunForcedContact(BYTE state);

    FLOAT DeviceFloat(LONG parameterId) const;
    BYTE DeviceEnum8(LONG parameterId) const;
    void AssignFloat(LONG parameterId, FLOAT value);
    void AssignInteger(LONG parameterId, LONG value);
};
