// CPrimitiveParameter: base of every parameter that holds a value of its own.
#pragma once

#include "DeviceModel/ParameterBase.h"

#include <memory>
#include <string>
#include <vector>

class CPrimitiveParameter;
class CUpdaterBase;
class IOperations;

// The device-method actions bound to editing, reading and writing a parameter; 0 means none.
class IParameterAction {
public:
    virtual ~IParameterAction() = default;
    // The edit setters report NOTIFY_PARAMETER_CHANGED while notify-changes is on; the read/write ones never
    // do.
    virtual void SetPreEditAction(LONG actionId, IOperations* executor) = 0;
    virtual LONG GetPreEditAction() const = 0;
    virtual void SetPostEditAction(LONG actionId, IOperations* executor) = 0;
    virtual LONG GetPostEditAction() const = 0;
    virtual void SetPreReadAction(LONG actionId) = 0;
    virtual LONG GetPreReadAction() const = 0;
    virtual void SetPreWriteAction(LONG actionId) = 0;
    virtual LONG GetPreWriteAction() const = 0;
    virtual void SetPostReadAction(LONG actionId) = 0;
    virtual LONG GetPostReadAction() const = 0;
    virtual void SetPostWriteAction(LONG actionId) = 0;
    virtual LONG GetPostWriteAction() const = 0;
};

// Optional consistency check of a value, owned by its parameter.
class IValueChecker {
public:
    virtual ~IValueChecker() = default;
    virtual bool Check(CPrimitiveParameter& parameter, std::wstring& message) = 0;
    virtual bool Repair(CPrimitiveParameter& parameter) = 0;
};

// Observer of device reads and writes of one parameter; not owned.
class IParameterListener {
public:
    virtual ~IParameterListener() = default;
    virtual void OnValueRead(LONG parameterId, LONG storeId) = 0;
    virtual void OnValueWritten(LONG parameterId, LONG storeId) = 0;
};

// Handling values.
enum ParameterHandling : LONG {
    HANDLING_READ = 0,
    HANDLING_WRITE = 1,
    HANDLING_READ_WRITE = 2,
    HANDLING_NO_ACCESS = 3,
};

// Whether a value may go to the device or come in from outside. Values beyond the named ones are
// not refused, so that a handling added later does not silently lock a parameter.
inline bool HandlingAllowsWrite(LONG handling) {
    return handling != HANDLING_READ && handling != HANDLING_NO_ACCESS;
}

// Owns its value wrapper, updaters and value checker; unit parameter, dependents, listeners and the
// executor are only referred to. Thread: as CParameterBase.
class CPrimitiveParameter : public CParameterBase, public IParameterAction {
public:
    CPrimitiveParameter(CVirtualMemory* store, LONG id);
    ~CPrimitiveParameter() override;

    // ITransmittable. Writes (and runs the write notifications) only when the bytes differ.
    void SetValueBytes(const BYTE* bytes, ULONG count) override;
    LONG GetSize() const override;
    const BYTE* GetValueData() const override;
    const BYTE* GetData() const override;

    // IRuntimeEvaluation.
    CValueWrapper* GetValueWrapper() const override { return m_pValueWrapper.get(); }

    // IDisplayable. The value families refine the first two; by default the wrapper's text form
    // is shown and taken.
    std::wstring GetEngineeringValue() const override;
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
    // The fixed unit's text, else the unit parameter's value as text, else empty.
    std::wstring GetUnitText() const override;

    virtual LONG GetDataType() const { return m_dataType; }
    // Takes ownership.
    virtual void AddUpdater(CUpdaterBase* updater);
    // Takes ownership and deletes the previous checker.
    virtual void SetValueChecker(IValueChecker* checker);
    // True when an updater is attached, also when updaters are disabled.
    virtual bool RunReadNotifications();
    virtual bool RunWriteNotifications();
    virtual std::wstring GetUnit() const { return m_unitText; }
    // Writes the type's default value; the freshly reserved slot already holds zero bytes.
    virtual void ApplyDefaultValue() {}
    virtual bool CheckValue(std::wstring& message);

    // IParameterAction.
    void SetPreEditAction(LONG actionId, IOperations* executor) override;
    LONG GetPreEditAction() const override { return m_preEditAction; }
    void SetPostEditAction(LONG actionId, IOperations* executor) override;
    LONG GetPostEditAction() const override { return m_postEditAction; }
    void SetPreReadAction(LONG actionId) override { m_preReadAction = actionId; }
    LONG GetPreReadAction() const override { return m_preReadAction; }
    void SetPreWriteAction(LONG actionId) override { m_preWriteAction = actionId; }
    LONG GetPreWriteAction() const override { return m_preWriteAction; }
    void SetPostReadAction(LONG actionId) override { m_postReadAction = actionId; }
    LONG GetPostReadAction() const override { return m_postReadAction; }
    void SetPostWriteAction(LONG actionId) override { m_postWriteAction = actionId; }
    LONG GetPostWriteAction() const override { return m_postWriteAction; }

    // Run the edit action's method through the executor; true without executor or action. A
    // CBaseException of the method layer is logged and answered false.
    bool ExecutePreEditAction();
    bool ExecutePostEditAction();

    // These report NOTIFY_PARAMETER_CHANGED while notify-changes is on.
    void SetHandling(LONG handling);
    void SetVisible(bool visible);
    void SetDynamic(bool dynamic);
    void SetUnit(const std::wstring& key);
    void SetUnitParameter(CPrimitiveParameter* unitParameter);
    // These never notify.
    void AddDependentParameter(CPrimitiveParameter* dependent) { m_dependents.push_back(dependent); }
    void SetOptionFlag(LONG signalType) { m_signalType = signalType; }
    void AddListener(IParameterListener* listener) { m_listeners.push_back(listener); }

    LONG GetHandling() const { return m_handling; }
    bool IsVisible() const { return m_visible; }
    bool IsDynamic() const { return m_dynamic; }
    CPrimitiveParameter* GetUnitParameter() const { return m_pUnitParameter; }
    const std::vector<CPrimitiveParameter*>& GetDependentParameters() const { return m_dependents; }
    LONG GetOptionFlag() const { return m_signalType; }
    IOperations* GetActionExecutor() const { return m_pActionExecutor; }
    const std::vector<std::unique_ptr<CUpdaterBase>>& GetUpdaters() const { return m_updaters; }
    bool HasUpdaters() const { return !m_updaters.empty(); }
    bool GetUpdatersEnabled() const { return m_updatersEnabled; }
    void SetUpdatersEnabled(bool enabled) { m_updatersEnabled = enabled; }
    bool GetCheckerEnabled() const { return m_checkerEnabled; }
    void SetCheckerEnabled(bool enabled) { m_checkerEnabled = enabled; }
    bool GetCheckerRepair() const { return m_checkerRepair; }
    void SetCheckerRepair(bool repair) { m_checkerRepair = repair; }
    bool IsValueValid() const { return m_valueValid; }
    void SetValueValid(bool valid) { m_valueValid = valid; }
    // 0: the bytes are reversed between a HART message and the store; 1: copied in order.
    LONG GetTransmitAsIs() const { return m_transmitAsIs; }
    void SetTransmitAsIs(LONG asIs) { m_transmitAsIs = asIs; }

protected:
    // For the typed constructors.
    void SetDataType(LONG dataType) { m_dataType = dataType; }
    void SetValueWrapper(std::unique_ptr<CValueWrapper> wrapper);

private:
    bool ExecuteEditAction(LONG actionId);

    LONG m_dataType = 0;
    std::unique_ptr<CValueWrapper> m_pValueWrapper;
    std::vector<std::unique_ptr<CUpdaterBase>> m_updaters;
    std::unique_ptr<IValueChecker> m_pValueChecker;
    bool m_updatersEnabled = true;
    bool m_checkerEnabled = true;
    bool m_checkerRepair = false;
    LONG m_preEditAction = 0;
    LONG m_postEditAction = 0;
    LONG m_preReadAction = 0;
    LONG m_preWriteAction = 0;
    LONG m_postReadAction = 0;
    LONG m_postWriteAction = 0;
    bool m_dynamic = false;
    std::vector<CPrimitiveParameter*> m_dependents;
    LONG m_handling = HANDLING_READ_WRITE;
    bool m_visible = true;
    std::wstring m_unitText;
    CPrimitiveParameter* m_pUnitParameter = nullptr;
    LONG m_signalType = 0;
    IOperations* m_pActionExecutor = nullptr;
    bool m_valueValid = true;
    std::vector<IParameterListener*> m_listeners;
    LONG m_transmitAsIs = 1;
};
