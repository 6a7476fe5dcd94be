// The DTM's function entries: what the function manager asks about each function it lists.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

class IDTMNotification;
class IDTMStatus;
class IUIControlRegistry;

// One DTM function as the function manager sees it. Owned by the manager; asked on the frame's
// apartment thread.
class IFunction {
public:
    virtual ~IFunction() = default;
    virtual LONG GetId() = 0;
    virtual bool IsEnabled(LONG operationPhase) = 0;
    virtual bool IsVisible(LONG operationPhase) = 0;
    virtual bool IsChecked(LONG operationPhase) = 0;
    virtual bool HasLabel() = 0;
    virtual std::wstring GetLabel() = 0;
};

// A function carried out by a user control.
class IFunctionActiveXInfo {
public:
    virtual ~IFunctionActiveXInfo() = default;
    virtual std::wstring GetProgId() = 0;
};

// A function the DTM carries out itself.
class IFunctionCommand {
public:
    virtual ~IFunctionCommand() = default;
    virtual void Execute(const std::wstring& invokeId, IDTMNotification* notification) = 0;
};

// A function without user interface. Availability 0: enabled only while the DTM communicates, 1:
// only while it does not, anything else: always.
class CFunctionBase : public IFunction {
public:
    explicit CFunctionBase(LONG functionId) : m_functionId(functionId) {}

    LONG GetId() override { return m_functionId; }
    // Phase 0 matches whatever phases the function lists; an empty list matches every phase.
    bool IsEnabled(LONG operationPhase) override;
    bool IsVisible(LONG) override { return m_visible; }
    bool IsChecked(LONG) override { return m_checked; }
    bool HasLabel() override { return m_hasLabel; }
    // The language text of the key, or the key itself when the language has none.
    std::wstring GetLabel() override;

    // Not owned; read by availabilities 0 and 1 (without it the DTM counts as not communicating).
    void SetStatus(IDTMStatus* status) { m_status = status; }
    void SetAvailability(LONG availability) { m_availability = availability; }
    // An empty key still gives the function a label.
    void SetLabel(const std::wstring& labelKey);
    void AddOperationPhase(LONG operationPhase) { m_phases.push_back(operationPhase); }
    void SetActive(bool active) { m_active = active; }

private:
    LONG m_functionId;
    std::vector<LONG> m_phases;
    bool m_checked = false;
    bool m_visible = true;
    bool m_active = true;
    IDTMStatus* m_status = nullptr;
    LONG m_availability = 2;
    std::wstring m_labelKey;
    bool m_hasLabel = false;
};

// A function carried out by the user control of its ProgID; disabled while that control is open.
class CFunctionActiveX : public CFunctionBase, public IFunctionActiveXInfo, public IFunctionCommand {
public:
    // The registry is not owned and may be null.
    CFunctionActiveX(LONG functionId, const std::wstring& progId, IUIControlRegistry* uiManager)
        : CFunctionBase(functionId), m_progId(progId), m_uiManager(uiManager) {}

    bool IsEnabled(LONG operationPhase) override;
    std::wstring GetProgId() override { return m_progId; }
    // Asks the UI manager to open the control and reports the answer as the function's end.
    void Execute(const std::wstring& invokeId, IDTMNotification* notification) override;

private:
    std::wstring m_progId;
    IUIControlRegistry* m_uiManager;
};
