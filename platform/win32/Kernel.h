// Internal to platform/win32: the process-wide state behind handles, waits, thread queues and
// windows. One lock guards all of it and one condition tells every waiter that something changed,
// which keeps multi-object waits and message waits atomic. Window procedures, callbacks and file
// I/O always run with the lock released.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Message.h"
#include "platform/win32/Window.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32::kernel {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Lock = std::unique_lock<std::mutex>;

// Anything a handle can name.
class CObject {
public:
    virtual ~CObject() = default;
};

// An object the wait functions accept. Both calls are made with the kernel lock held.
class CWaitable : public CObject {
public:
    virtual bool IsSignalled(DWORD threadId) const = 0;
    // Takes the signal for threadId; true when it was an abandoned mutex.
    virtual bool Consume(DWORD threadId) = 0;
};

class CMutexObject;

class CThreadObject : public CWaitable {
public:
    explicit CThreadObject(DWORD id) : m_id(id) {}
    bool IsSignalled(DWORD) const override { return m_ended; }
    bool Consume(DWORD) override { return false; }

    const DWORD m_id;
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE_CODE;
    bool m_suspended = false;
    int m_priority = 0;

    static constexpr DWORD STILL_ACTIVE_CODE = 259;
};

// A message sent from another thread, waiting to be handled by the owner of its window.
struct CSentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;   // handled (or given up: the owner ended)
    bool notify = false; // nobody waits for it
    DWORD senderThread = 0;
};

struct CTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC proc = nullptr;
    TimePoint due;
};

// A thread known to the platform, with its message queue.
struct CThreadState {
    explicit CThreadState(DWORD threadId) : id(threadId), object(std::make_shared<CThreadObject>(threadId)) {}

    const DWORD id;
    const std::shared_ptr<CThreadObject> object;
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<CSentMessage>> sent;
    // The sent messages being handled now, innermost last.
    std::vector<std::shared_ptr<CSentMessage>> handling;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<CTimer> timers;
    std::vector<std::shared_ptr<CMutexObject>> ownedMutexes;
    std::vector<std::function<void()>> exitHooks;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    DWORD lastMessageTime = 0;
    // Bumped on every change of the queue, so a filtered wait sleeps until something new arrives.
    ULONGLONG queueSerial = 0;
    std::optional<DWORD> exitCode; // the thread function's result, for CreateThread threads

    // The earliest timer falling due after now. A timer that is due already is left out: the waiter
    // has looked at it and not taken it (filtered out), and only a change to the queue, which
    // notifies, can make it matter.
    std::optional<TimePoint> NextTimerDue(TimePoint now) const;
};

struct CWindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::wstring menuName;
    ULONG_PTR menuId = 0; // when lpszMenuName was MAKEINTRESOURCE
    int windows = 0;
};

struct CWindowData {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    std::shared_ptr<CWindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    RECT rect{}; // relative to the parent's client area for children, screen otherwise
    HWND parent = nullptr;
    HWND owner = nullptr;
    bool messageOnly = false;
    std::vector<HWND> children;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::map<std::wstring, HANDLE> props;
    bool destroying = false;
};

class CKernel {
public:
    std::mutex lock;
    std::condition_variable changed;

    std::unordered_map<ULONG_PTR, std::shared_ptr<CObject>> handles;
    std::unordered_map<std::wstring, std::weak_ptr<CObject>> named;
    std::unordered_map<DWORD, std::shared_ptr<CThreadState>> threads;
    std::unordered_map<ULONG_PTR, std::shared_ptr<CWindowData>> windows;
    std::vector<HWND> topLevel; // creation order
    std::vector<std::shared_ptr<CWindowClass>> classes;
    std::unordered_map<std::wstring, UINT> registeredMessages;

    // Handles and window handles come from one sequence; neither is ever reused.
    ULONG_PTR NewHandleValue() { return m_nextHandle += 4; }
    DWORD NewThreadId() { return m_nextThreadId += 4; }

    HANDLE AddHandle(std::shared_ptr<CObject> object);
    std::shared_ptr<CObject> FindHandle(HANDLE h) const;
    template <class T> std::shared_ptr<T> Find(HANDLE h) const {
        return std::dynamic_pointer_cast<T>(FindHandle(h));
    }

    std::shared_ptr<CWindowData> FindWin(HWND h) const;
    std::shared_ptr<CThreadState> FindThread(DWORD id) const;

    void NotifyAll() { changed.notify_all(); }

private:
    ULONG_PTR m_nextHandle = 0x1000;
    DWORD m_nextThreadId = 0x100;
};

// Never destroyed: threads may still run while the process exits.
CKernel& Kernel();

// The calling thread's state, created (and registered) on first use; null once the thread's
// clean-up has run. Call with the kernel lock held.
std::shared_ptr<CThreadState> CurrentThreadLocked();
// The same without holding the lock.
std::shared_ptr<CThreadState> CurrentThread();
// The calling thread's id without taking the lock once it is known.
DWORD CurrentThreadIdFast();
// Makes state the calling thread's own (a thread started by CreateThread, whose id came first).
void AdoptThreadState(const std::shared_ptr<CThreadState>& state);

// Waits on the condition until ready() holds (true) or the deadline passes (false). When timers
// is given, wakes up for its due timers as well so that ready() can see them.
bool WaitUntil(Lock& lk, const std::optional<TimePoint>& deadline, const std::function<bool()>& ready,
               const CThreadState* timers = nullptr);
std::optional<TimePoint> DeadlineAfter(DWORD milliseconds);

// The core of the wait functions. extra (optional) is checked after the objects: when it holds the
// result is WAIT_OBJECT_0 + objects.size(). The kernel lock must be held.
DWORD WaitForObjectsLocked(Lock& lk, const std::vector<std::shared_ptr<CWaitable>>& objects, bool waitAll,
                           DWORD milliseconds, const std::function<bool()>& extra = {},
                           const CThreadState* timers = nullptr);
// Looks the handles up; WAIT_FAILED (and the last error) when one is not waitable.
bool ResolveWaitables(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<CWaitable>>& out);

// Handles the sent messages queued for thread (the lock is released around each call).
void HandleSentMessagesLocked(Lock& lk, const std::shared_ptr<CThreadState>& thread);
// Calls the window's current procedure (lock not held).
LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Thread end, in Window.cpp: removes the thread's windows without messages.
void RemoveThreadWindowsLocked(DWORD threadId);
// In Sync.cpp: abandons the mutexes the thread still owns.
void AbandonMutexesLocked(CThreadState& thread);

} // namespace win32::kernel
