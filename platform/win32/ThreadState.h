// Internal to platform/win32: the threads known to the platform, their handles' objects and their
// message queues.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Message.h"
#include "platform/win32/ShardedMap.h"
#include "platform/win32/WaitCore.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace win32::kernel {

// What a thread's handle names. m_lock (of CWaitable) guards the fields below m_waiter.
class CThreadObject : public CWaitable {
public:
    CThreadObject(DWORD id, std::shared_ptr<CWaiter> waiter) : m_id(id), m_waiter(std::move(waiter)) {}
    bool IsSignalled(DWORD) const override { return m_ended; }
    bool Consume(DWORD, CThreadState*) override { return false; }
    // Signals the handle: the thread has ended with this code.
    void End(DWORD code);
    // Lets a thread created suspended run.
    DWORD Resume();
    // Holds the calling thread (the one this object names) until it is resumed.
    void WaitWhileSuspended();

    const DWORD m_id;
    const std::shared_ptr<CWaiter> m_waiter; // the thread's own wake-up
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE_CODE;
    bool m_suspended = false;
    int m_priority = 0;

    static constexpr DWORD STILL_ACTIVE_CODE = 259;
};

// A message sent from another thread, waiting to be handled by the owner of its window. The fields
// up to sender are fixed once queued; result is written by the handling thread before done.
struct CSentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<CWaiter> sender; // null when nobody waits for it
    LRESULT result = 0;
    std::atomic<bool> done{false};   // handled (or given up: the owner ended); set by the owner only
    std::atomic<bool> notify{false}; // nobody waits for it (any more)

    // By the handling thread: the result, then the sender released.
    void Complete(LRESULT r);
};

// A keyboard or mouse message from the input devices, with the character its key gives (0 for
// none: TranslateMessage then falls back to the key's own character).
struct CInputMessage {
    MSG msg;
    WCHAR character = 0;
};

struct CTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC proc = nullptr;
    TimePoint due;
};

// The windows a message filter lets through, taken from the window table before the queue is
// locked (the queue's lock comes after the table's).
class CWindowFilter {
public:
    // hwnd: null (all), (HWND)-1 (thread messages only), or a window and its descendants.
    explicit CWindowFilter(HWND hwnd);
    bool Matches(HWND hwnd) const;

private:
    HWND m_filter;
    std::vector<HWND> m_windows;
};

// A thread's message queue. m_lock guards every member; the owner's wait on its queue is enlisted
// here (a queue has one possible waiter: its owner) and a change wakes it only when the wait looks
// at that kind of input.
class CMessageQueue {
public:
    // False once the queue is closed (its thread ended).
    bool Post(const MSG& msg);
    bool Send(const std::shared_ptr<CSentMessage>& sent);
    // Takes a sent message back that nobody handles yet; false when it is gone already.
    bool Unsend(const std::shared_ptr<CSentMessage>& sent);
    std::shared_ptr<CSentMessage> TakeSent();
    void Quit(int code);
    bool PostInput(const CInputMessage& input);
    // Whether the window has a non-empty update region (WM_PAINT comes while it has).
    void SetPaintPending(HWND hwnd, bool pending);
    // The timer clock moved: a waiting owner looks at its timers again.
    void ClockMoved();
    // One message for the filters: posted, WM_QUIT, input, WM_PAINT, due timer (PM_REMOVE takes it,
    // except WM_PAINT, which stays until the window is validated); sent messages are left for
    // TakeSent. character: that of an input key message.
    bool Peek(const CWindowFilter& filter, UINT lo, UINT hi, UINT flags, MSG* out, WCHAR* character);
    // The kinds of input in the queue now (QS_* of posted, sent, input, paint and timer messages).
    UINT Status();
    // Returns the id used; 0 when the queue is closed.
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    // The window is gone: its timers and its pending WM_PAINT go.
    void ForgetWindow(HWND hwnd);
    // Ends the queue: nothing can be posted or sent to it from now on. Returns the sent messages
    // that were never handled.
    std::vector<std::shared_ptr<CSentMessage>> Close();

    // For waits, with the lock held.
    std::mutex& Lock() { return m_lock; }
    void EnlistLocked(CWaitBlock* block, UINT mask);
    void DelistLocked();
    UINT StatusLocked(TimePoint now) const;
    ULONGLONG SerialLocked() const { return m_serial; }
    bool HasDueTimerLocked(const CWindowFilter& filter, UINT lo, UINT hi, TimePoint now) const;
    // The earliest timer falling due after now. A timer that is due already is left out: the waiter
    // has looked at it and not taken it (filtered out), and only a change to the queue, which
    // wakes the waiter, can make it matter.
    std::optional<TimePoint> NextTimerDueLocked(TimePoint now) const;

private:
    // After a change of these kinds (QS_*): wakes the owner when its wait looks at them.
    void ChangedLocked(UINT kinds, CWakeList& wakes);
    const CTimer* DueTimerLocked(const CWindowFilter& filter, UINT lo, UINT hi, TimePoint now) const;

    std::mutex m_lock;
    bool m_open = true;
    std::deque<MSG> m_posted;
    std::deque<std::shared_ptr<CSentMessage>> m_sent;
    std::deque<CInputMessage> m_input;
    std::vector<HWND> m_paint; // in the order they were invalidated
    bool m_quitPending = false;
    int m_quitCode = 0;
    std::vector<CTimer> m_timers;
    // Bumped on every change, so a filtered wait sleeps until something new arrives.
    ULONGLONG m_serial = 0;
    CWaitBlock* m_waiting = nullptr;
    UINT m_waitMask = 0;
};

// A thread known to the platform.
class CThreadState {
public:
    explicit CThreadState(DWORD threadId);

    const DWORD id;
    const std::shared_ptr<CWaiter> waiter;
    const std::shared_ptr<CThreadObject> object;
    CMessageQueue queue;
    std::atomic<bool> alive{true};

    // Used by the thread itself only.
    std::vector<std::shared_ptr<CSentMessage>> handling; // being handled now, innermost last
    std::vector<std::function<void()>> exitHooks;
    DWORD lastMessageTime = 0;
    POINT lastMessagePos{0, 0};
    // The keys and buttons as the input retrieved so far left them: 0x80 down, 0x01 toggled.
    BYTE keyState[256] = {};
    // The last key message retrieved, with its character, for TranslateMessage.
    CInputMessage lastKey{};
    std::optional<DWORD> exitCode; // the thread function's result, for CreateThread threads

    // Guarded by the window table's lock.
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;

    // The mutexes the thread owns, abandoned when it ends. Called with the mutex's lock held.
    void AddOwned(std::shared_ptr<CWaitable> mutex);
    void RemoveOwned(const CWaitable* mutex);
    std::vector<std::shared_ptr<CWaitable>> TakeOwned();

private:
    std::mutex m_ownedLock; // guards m_owned
    std::vector<std::shared_ptr<CWaitable>> m_owned;
};

// The live threads by id (see CShardedMap).
class CThreadTable {
public:
    DWORD NewId() { return m_nextId += 4; }
    void Add(const std::shared_ptr<CThreadState>& state) { m_threads.Add(state->id, state); }
    std::shared_ptr<CThreadState> Find(DWORD id) const { return m_threads.Find(id); }
    void Remove(DWORD id) { m_threads.Remove(id); }
    void ForEach(const std::function<void(const std::shared_ptr<CThreadState>&)>& f) const {
        m_threads.ForEach(f);
    }

private:
    CShardedMap<DWORD, std::shared_ptr<CThreadState>> m_threads;
    std::atomic<DWORD> m_nextId{0x100};
};

CThreadTable& Threads();

// The calling thread's state, created (and registered) on first use; null once the thread's
// clean-up has run. Valid for the rest of the calling thread's life.
CThreadState* CurrentThread();
DWORD CurrentThreadId();
// Makes state the calling thread's own (a thread started by CreateThread, whose id came first).
void AdoptThreadState(const std::shared_ptr<CThreadState>& state);

// Handles the sent messages queued for the thread, one after the other.
void HandleSentMessages(CThreadState& thread);
// Calls the window's current procedure.
LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The clock window timers run on (Time.cpp): the steady clock, or the manual clock while one is on;
// while it is, waits do not wake for timers by themselves but when the clock moves.
TimePoint TimerNow();
bool TimerClockIsManual();

// Calls the window procedure, the timer callback or the hook; a C++ exception that escapes it is
// written to the debugger output with the message and the window class, and the answer is 0.
LRESULT GuardedCall(HWND hwnd, UINT msg, const std::function<LRESULT()>& call, const char* what);

// In Hook.cpp: the WH_GETMESSAGE hooks of the calling thread see a message retrieved.
void CallGetMessageHooks(CThreadState& thread, UINT flags, MSG* msg);
// Thread end: its hooks go.
void RemoveThreadHooks(DWORD threadId);
// In Input.cpp: key state and message position follow a message being retrieved.
void NoteRetrieved(CThreadState& thread, const MSG& msg, WCHAR character);
POINT CursorPosition();

// In Window.cpp, each with the window table's lock.
// Thread end: removes the thread's windows without messages.
void RemoveThreadWindows(DWORD threadId);
// The thread owning the window, 0 when it is no window.
DWORD WindowThread(HWND hwnd);
std::vector<HWND> WindowAndDescendants(HWND hwnd);
// The top-level windows with their threads, in creation order.
std::vector<std::pair<HWND, DWORD>> TopLevelWindows();
// A module unloaded: the window classes whose procedure lies in it go.
void RemoveModuleClasses(HMODULE module);
// For diagnostics: the class name of the window, empty when it is none.
std::wstring WindowClassName(HWND hwnd);
UINT WindowClassStyle(HWND hwnd);
// Where input goes: the focus window of the window's thread (else the window itself); the window
// that has the capture, else the one under the screen point.
HWND KeyboardTarget(HWND window);
HWND MouseTarget(POINT screen);
// In Sync.cpp: abandons the mutexes the thread still owns.
void AbandonMutexes(CThreadState& thread);

} // namespace win32::kernel
