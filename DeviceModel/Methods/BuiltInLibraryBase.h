// CBuiltInLibraryBase: the device-description built-ins of one method and the hand-over of the
// user's answers to the dialog that waits for them.
#pragma once

#include "common/Lock.h"
#include "platform/base/Types.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Sync.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBuiltInUIBase;
class CHARTMethodEnvironment;
class CVirtualMemory;
class IBuiltInMasks;
class ILocalVariableAccess;

// The ids of the device variables that a message embeds by index; null when the caller gives none.
using VariableIds = std::vector<LONG>;

// The one-second ticks of a running DELAY.
class IDelayTimer {
public:
    virtual ~IDelayTimer() = default;
    // Ticks every second, the first one second after the start; false when no timer could start.
    virtual bool Start(std::function<void()> tick) = 0;
    // No tick runs once it has returned. Never called from a tick nor under a lock a tick takes.
    virtual void Stop() = 0;
};
using DelayTimerFactory = std::function<std::unique_ptr<IDelayTimer>()>;

// A kernel event owned for the library's life.
class CLibraryEvent : public win32::CHandle {
public:
    CLibraryEvent() : win32::CHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
};

// Lives as long as its method. The entry points, the run members and the page building belong to
// the command worker thread that runs the method; SetResponse and SignalCancel come from the
// frame's apartment thread. The lock guards the current built-in and every touch of its pages.
class CBuiltInLibraryBase {
public:
    static constexpr LONG NOTIFY_METHOD_PAGE = 5000;
    // The results of get_dev_var_value and get_local_var_value.
    static constexpr LONG ENTRY_TAKEN = 0;
    static constexpr LONG ENTRY_REFUSED = 3;

    CBuiltInLibraryBase(const std::wstring& title, CHARTMethodEnvironment* environment);
    CBuiltInLibraryBase(const CBuiltInLibraryBase&) = delete;
    CBuiltInLibraryBase& operator=(const CBuiltInLibraryBase&) = delete;
    virtual ~CBuiltInLibraryBase();

    virtual void OnMethodFinished() {}
    virtual void SetMasks(IBuiltInMasks* masks) { m_pMasks = masks; }

    // Dialog built-ins. Each throws cancel_exception when its dialog is cancelled and
    // invalid_message_exception when the message cannot be expanded.
    LONG Acknowledge(const std::wstring& message, const VariableIds* ids);
    void PutMessage(const std::wstring& message, const VariableIds* ids);
    // The index the user chose, not checked against the list.
    ULONG SelectFromList(const std::wstring& message, const VariableIds* ids, const std::wstring& list);
    // A negative count waits no time.
    void Delay(LONG seconds, const std::wstring& message, const VariableIds* ids);
    // ENTRY_TAKEN, or ENTRY_REFUSED when the variable refused the answer and kept its value.
    LONG GetDevVarValue(const std::wstring& message, const VariableIds* ids, LONG parameterId);
    LONG GetLocalVarValue(const std::wstring& message, const VariableIds* ids, const std::wstring& name);
    // Fills all length bytes: the text cut to the length, one byte per character, zeros after it
    // (none when the text fills the buffer). Whether the language texts hold the key.
    bool GetDictionaryString(const std::wstring& key, char* buffer, LONG length);
    // 1 when the parameter was found (also when its type takes no number), 0 when not.
    LONG AssignInteger(LONG parameterId, LONG value);
    LONG AssignFloat(LONG parameterId, FLOAT value);

    // Gives the text to the waiting dialog, if any. A text that is not XML throws the loader's error
    // and the dialog keeps waiting.
    void SetResponse(const std::wstring& response);
    // The waiting dialog, or the next one, ends as cancelled.
    void SignalCancel();
    // Forgets a cancel that no dialog took.
    void ResetCancel();

    void SetTitle(const std::wstring& title) { m_title = title; }
    const std::wstring& GetTitle() const { return m_title; }
    void SetCallerId(const std::wstring& callerId) { m_callerId = callerId; }
    const std::wstring& GetCallerId() const { return m_callerId; }
    void SetParameterStore(CVirtualMemory* store) { m_pStore = store; }
    CVirtualMemory* GetParameterStore() const { return m_pStore; }
    void SetLocalVariableAccess(ILocalVariableAccess* access) { m_pLocals = access; }
    ILocalVariableAccess* GetLocalVariableAccess() const { return m_pLocals; }
    ILocalVariableAccess* TakeLocalVariableAccess();
    CHARTMethodEnvironment* GetEnvironment() const { return m_pEnvironment; }
    IBuiltInMasks* GetMasks() const { return m_pMasks; }

    // Replaces the multimedia timer of DELAY, for tests.
    void SetDelayTimerFactory(DelayTimerFactory factory) { m_timerFactory = std::move(factory); }
    std::unique_ptr<IDelayTimer> CreateDelayTimer() const;

    // Notification 5000 with the page text, to the caller's control or, without a caller, to all.
    void PostPage(const std::wstring& pageXml) const;
    // Logs an error entry through the device-model logger.
    void Log(const std::wstring& message, const std::wstring& details) const;

    CLock& GetLock() { return m_lock; }
    HANDLE GetResponseEvent() const { return m_responseEvent.get(); }
    HANDLE GetCancelEvent() const { return m_cancelEvent.get(); }
    // Under the lock.
    void SetCurrentBuiltIn(CBuiltInUIBase* builtIn) { m_pCurrent = builtIn; }

private:
    std::wstring m_title;
    CHARTMethodEnvironment* m_pEnvironment;
    std::wstring m_callerId;
    CVirtualMemory* m_pStore = nullptr;
    ILocalVariableAccess* m_pLocals = nullptr;
    IBuiltInMasks* m_pMasks = nullptr;
    CLibraryEvent m_responseEvent;
    CLibraryEvent m_cancelEvent;
    CLock m_lock;
    CBuiltInUIBase* m_pCurrent = nullptr;
    DelayTimerFactory m_timerFactory;
};
