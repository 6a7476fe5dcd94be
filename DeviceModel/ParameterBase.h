// CParameterBase: identity, text keys and change time stamp of every item of the data set.
#pragma once

#include "DeviceModel/DataType.h"
#include "platform/base/Types.h"

#include <string>

class CValueWrapper;
class CVirtualMemory;

// The value as the command layer moves it between HART frames and the store.
class ITransmittable {
public:
    virtual ~ITransmittable() = default;
    // Takes exactly GetSize bytes in the store's byte form; another count throws
    // std::invalid_argument.
    virtual void SetValueBytes(const BYTE* bytes, ULONG count) = 0;
    virtual LONG GetSize() const = 0;
    // The value's bytes in the store's value buffer; null when the slot does not lie wholly inside
    // it. Valid only while the caller holds the registry lock.
    virtual const BYTE* GetValueData() const = 0;
    virtual const BYTE* GetData() const = 0;
    virtual LONG GetKind() const = 0;
    virtual std::wstring GetAdditionalDescription() const = 0;
};

class IRuntimeEvaluation {
public:
    virtual ~IRuntimeEvaluation() = default;
    // Every typed read and write of the value goes through it.
    virtual CValueWrapper* GetValueWrapper() const = 0;
};

// The value and texts as the user interfaces show them.
class IDisplayable {
public:
    virtual ~IDisplayable() = default;
    virtual std::wstring GetEngineeringValue() const = 0;
    // Never throws on bad text: false with a message, the value unchanged.
    virtual bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) = 0;
    virtual std::wstring GetUnitText() const = 0;
    virtual std::wstring GetHelp() const = 0;
    virtual std::wstring GetLabel() const = 0;
};

// Lives in exactly one store under its id; the store owns it. Used on the thread that works on the
// store (the frame's apartment thread or the command worker thread); no lock of its own.
class CParameterBase : public ITransmittable, public IRuntimeEvaluation, public IDisplayable {
public:
    CParameterBase(LONG kind, CVirtualMemory* store, LONG id);
    CParameterBase(const CParameterBase&) = delete;
    CParameterBase& operator=(const CParameterBase&) = delete;
    ~CParameterBase() override = default;

    LONG GetKind() const override { return m_kind; }
    // Always "<AdditionalDescription/>".
    std::wstring GetAdditionalDescription() const override;
    std::wstring GetUnitText() const override { return std::wstring(); }
    std::wstring GetHelp() const override { return m_help; }
    std::wstring GetLabel() const override { return m_label; }

    std::wstring GetName() const { return m_name; }
    LONG GetId() const { return m_id; }
    CVirtualMemory* GetStore() const { return m_pStore; }
    // Both report NOTIFY_PARAMETER_CHANGED while notify-changes is on, also for an unchanged key.
    void SetLabel(const std::wstring& key);
    void SetHelp(const std::wstring& key);
    void SetNotifyChanges(bool notify) { m_notifyChanges = notify; }
    bool GetNotifyChanges() const { return m_notifyChanges; }
    bool GetExpiry() const { return m_expiry; }
    void SetExpiry(bool expiry) { m_expiry = expiry; }
    // Seconds since 1970 (UTC).
    LONGLONG GetChangeTimeStamp() const { return m_changeTimeStamp; }
    void UpdateChangeTimeStamp() { m_changeTimeStamp = CurrentTimeStamp(); }

    // Now in seconds since 1970, from the clock; the system clock gives 0 for a year before 1900.
    // Change time stamps and every age check read it.
    static LONGLONG CurrentTimeStamp();
    using Clock = LONGLONG (*)();
    // Replaces the clock for the whole process (tests); null restores the system clock.
    static void SetClock(Clock clock);

protected:
    void SetName(const std::wstring& name) { m_name = name; }
    // NOTIFY_PARAMETER_CHANGED for this parameter, only while notify-changes is on.
    void NotifyAttributeChanged();

private:
    std::wstring m_name;
    LONG m_kind;
    CVirtualMemory* m_pStore;
    LONG m_id;
    bool m_expiry = true;
    std::wstring m_label;
    std::wstring m_help;
    LONGLONG m_changeTimeStamp;
    bool m_notifyChanges = false;
};
