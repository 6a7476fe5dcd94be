#include "platform/win32/ThreadState.h"

#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <pthread.h>
#include <utility>

namespace win32::kernel {

// --- thread objects and sent messages ------------------------------------------------------------

void CThreadObject::End(DWORD code) {
    CWakeList wakes;
    std::lock_guard<std::mutex> g(m_lock);
    m_ended = true;
    m_exitCode = code;
    ReleaseWaitersLocked(wakes);
}

DWORD CThreadObject::Resume() {
    std::lock_guard<std::mutex> g(m_lock);
    DWORD previous = m_suspended ? 1 : 0;
    m_suspended = false;
    m_waiter->Wake();
    return previous;
}

void CThreadObject::WaitWhileSuspended() {
    for (;;) {
        m_waiter->Arm();
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_suspended)
                return;
        }
        m_waiter->Sleep(std::nullopt);
    }
}

void CSentMessage::Complete(LRESULT r) {
    if (done.load(std::memory_order_relaxed))
        return;
    result = r;
    done.store(true, std::memory_order_release);
    if (sender)
        sender->Wake();
}

// --- message queues ------------------------------------------------------------------------------

CWindowFilter::CWindowFilter(HWND hwnd) : m_filter(hwnd) {
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
        m_windows = WindowAndDescendants(hwnd);
}

bool CWindowFilter::Matches(HWND hwnd) const {
    if (!m_filter)
        return true;
    if (m_filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
        return hwnd == nullptr;
    return hwnd && std::find(m_windows.begin(), m_windows.end(), hwnd) != m_windows.end();
}

namespace {
bool InRange(UINT msg, UINT lo, UINT hi) {
    return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi);
}
UINT InputKind(UINT message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        return QS_KEY;
    return message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
}
void Unlink(std::vector<HWND>& list, HWND hwnd) {
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}
} // namespace

void CMessageQueue::ChangedLocked(UINT kinds, CWakeList& wakes) {
    ++m_serial;
    if (m_waiting && (m_waitMask & kinds))
        wakes.Add(m_waiting->waiter);
}

bool CMessageQueue::Post(const MSG& msg) {
    CWakeList wakes;
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_open)
        return false;
    m_posted.push_back(msg);
    ChangedLocked(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE, wakes);
    return true;
}

bool CMessageQueue::PostInput(const CInputMessage& input) {
    CWakeList wakes;
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_open)
        return false;
    m_input.push_back(input);
    ChangedLocked(InputKind(input.msg.message), wakes);
    return true;
}

void CMessageQueue::SetPaintPending(HWND hwnd, bool pending) {
    CWakeList wakes;
    std::lock_guard<std::mutex> g(m_lock);
    auto it = std::find(m_paint.begin(), m_paint.end(), hwnd);
    if (pending == (it != m_paint.end()))
        return;
    if (!pending) {
        m_paint.erase(it);
        ++m_serial;
        return;
    }
    if (!m_open)
        return;
    m_paint.push_back(hwnd);
    ChangedLocked(QS_PAINT, wakes);
}

void CMessageQueue::ClockMoved() {
    CWakeList wakes;
    std::lock_guard<std::mutex> g(m_lock);
    ChangedLocked(QS_TIMER, wakes);
}

bool CMessageQueue::Send(const std::shared_ptr<CSentMessage>& sent) {
    CWakeList wakes;
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_open)
        return false;
    m_sent.push_back(sent);
    ChangedLocked(QS_SENDMESSAGE, wakes);
    return true;
}

bool CMessageQueue::Unsend(const std::shared_ptr<CSentMessage>& sent) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = std::find(m_sent.begin(), m_sent.end(), sent);
    if (it == m_sent.end())
        return false;
    m_sent.erase(it);
    ++m_serial;
    return true;
}

std::shared_ptr<CSentMessage> CMessageQueue::TakeSent() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_sent.empty())
        return nullptr;
    auto s = std::move(m_sent.front());
    m_sent.pop_front();
    return s;
}

void CMessageQueue::Quit(int code) {
    CWakeList wakes;
    std::lock_guard<std::mutex> g(m_lock);
    m_quitPending = true;
    m_quitCode = code;
    ChangedLocked(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE, wakes);
}

const CTimer* CMessageQueue::DueTimerLocked(const CWindowFilter& filter, UINT lo, UINT hi,
                                            TimePoint now) const {
    if (!InRange(WM_TIMER, lo, hi))
        return nullptr;
    const CTimer* best = nullptr;
    for (auto& t : m_timers)
        if (t.due <= now && filter.Matches(t.hwnd) && (!best || t.due < best->due))
            best = &t;
    return best;
}

bool CMessageQueue::HasDueTimerLocked(const CWindowFilter& filter, UINT lo, UINT hi, TimePoint now) const {
    return DueTimerLocked(filter, lo, hi, now) != nullptr;
}

bool CMessageQueue::Peek(const CWindowFilter& filter, UINT lo, UINT hi, UINT flags, MSG* out,
                         WCHAR* character) {
    std::lock_guard<std::mutex> g(m_lock);
    *character = 0;
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (InRange(it->message, lo, hi) && filter.Matches(it->hwnd)) {
            *out = *it;
            if (flags & PM_REMOVE) {
                m_posted.erase(it);
                ++m_serial;
            }
            return true;
        }
    }
    if (m_quitPending) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, GetTickCount(), {0, 0}};
        if (flags & PM_REMOVE)
            m_quitPending = false;
        return true;
    }
    for (auto it = m_input.begin(); it != m_input.end(); ++it) {
        if (InRange(it->msg.message, lo, hi) && filter.Matches(it->msg.hwnd)) {
            *out = it->msg;
            *character = it->character;
            if (flags & PM_REMOVE) {
                m_input.erase(it);
                ++m_serial;
            }
            return true;
        }
    }
    if (InRange(WM_PAINT, lo, hi)) {
        for (HWND hwnd : m_paint) {
            if (filter.Matches(hwnd)) {
                *out = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
                return true;
            }
        }
    }
    auto now = TimerNow();
    if (const CTimer* t = DueTimerLocked(filter, lo, hi, now)) {
        *out = MSG{t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc), GetTickCount(), {0, 0}};
        if (flags & PM_REMOVE)
            const_cast<CTimer*>(t)->due = now + std::chrono::milliseconds(t->interval);
        return true;
    }
    return false;
}

UINT CMessageQueue::StatusLocked(TimePoint now) const {
    UINT bits = 0;
    if (!m_posted.empty() || m_quitPending)
        bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!m_sent.empty())
        bits |= QS_SENDMESSAGE;
    for (const auto& i : m_input)
        bits |= InputKind(i.msg.message);
    if (!m_paint.empty())
        bits |= QS_PAINT;
    if (std::any_of(m_timers.begin(), m_timers.end(), [&](const CTimer& t) { return t.due <= now; }))
        bits |= QS_TIMER;
    return bits;
}

UINT CMessageQueue::Status() {
    std::lock_guard<std::mutex> g(m_lock);
    return StatusLocked(TimerNow());
}

std::optional<TimePoint> CMessageQueue::NextTimerDueLocked(TimePoint now) const {
    std::optional<TimePoint> next;
    if (TimerClockIsManual())
        return next; // the manual clock wakes the waits when it moves
    for (const auto& t : m_timers)
        if (t.due > now && (!next || t.due < *next))
            next = t.due;
    return next;
}

UINT_PTR CMessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    static std::atomic<UINT_PTR> nextThreadTimer{0x7F00};
    CWakeList wakes;
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_open)
        return 0;
    auto due = TimerNow() + std::chrono::milliseconds(elapse);
    auto existing = std::find_if(m_timers.begin(), m_timers.end(), [&](const CTimer& t) {
        return t.hwnd == hwnd && t.id == id && (hwnd || id != 0);
    });
    UINT_PTR result = id;
    if (existing != m_timers.end()) {
        existing->interval = elapse;
        existing->proc = proc;
        existing->due = due;
    } else {
        if (!hwnd)
            result = ++nextThreadTimer;
        m_timers.push_back(CTimer{hwnd, result, elapse, proc, due});
    }
    // A waiting owner sleeps until its next timer: let it look at the new one.
    ChangedLocked(QS_TIMER, wakes);
    return hwnd && result == 0 ? 1 : result;
}

bool CMessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const CTimer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

void CMessageQueue::ForgetWindow(HWND hwnd) {
    std::lock_guard<std::mutex> g(m_lock);
    Unlink(m_paint, hwnd);
    m_timers.erase(
        std::remove_if(m_timers.begin(), m_timers.end(), [&](const CTimer& t) { return t.hwnd == hwnd; }),
        m_timers.end());
}

std::vector<std::shared_ptr<CSentMessage>> CMessageQueue::Close() {
    std::lock_guard<std::mutex> g(m_lock);
    m_open = false;
    std::vector<std::shared_ptr<CSentMessage>> unhandled(m_sent.begin(), m_sent.end());
    m_sent.clear();
    m_posted.clear();
    m_input.clear();
    m_paint.clear();
    m_timers.clear();
    m_quitPending = false;
    ++m_serial;
    return unhandled;
}

void CMessageQueue::EnlistLocked(CWaitBlock* block, UINT mask) {
    m_waiting = block;
    m_waitMask = mask;
}

void CMessageQueue::DelistLocked() {
    m_waiting = nullptr;
    m_waitMask = 0;
}

// --- threads -------------------------------------------------------------------------------------

CThreadState::CThreadState(DWORD threadId)
    : id(threadId), waiter(std::make_shared<CWaiter>()),
      object(std::make_shared<CThreadObject>(threadId, waiter)) {}

void CThreadState::AddOwned(std::shared_ptr<CWaitable> mutex) {
    std::lock_guard<std::mutex> g(m_ownedLock);
    m_owned.push_back(std::move(mutex));
}

void CThreadState::RemoveOwned(const CWaitable* mutex) {
    std::lock_guard<std::mutex> g(m_ownedLock);
    m_owned.erase(
        std::remove_if(m_owned.begin(), m_owned.end(), [&](const auto& p) { return p.get() == mutex; }),
        m_owned.end());
}

std::vector<std::shared_ptr<CWaitable>> CThreadState::TakeOwned() {
    std::lock_guard<std::mutex> g(m_ownedLock);
    return std::exchange(m_owned, {});
}

CThreadTable& Threads() {
    static CThreadTable* table = new CThreadTable; // never destroyed: threads may run at exit
    return *table;
}

namespace {

// The thread's state lives in a pthread key so that its clean-up runs after every C++ thread_local
// destructor of the thread (those may still use windows and queues), like a DLL's thread detach.
pthread_key_t g_stateKey;
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;
thread_local CThreadState* t_state = nullptr;
thread_local bool t_ended = false;

void ThreadEnded(void* value) {
    auto* holder = static_cast<std::shared_ptr<CThreadState>*>(value);
    std::shared_ptr<CThreadState> state = *holder;
    // Hooks may use the queue and windows, and may add further hooks of their own.
    while (!state->exitHooks.empty()) {
        auto hook = std::move(state->exitHooks.back());
        state->exitHooks.pop_back();
        hook();
    }
    state->alive = false;
    for (auto& s : state->queue.Close())
        s->Complete(0);
    RemoveThreadWindows(state->id);
    RemoveThreadHooks(state->id);
    AbandonMutexes(*state);
    Threads().Remove(state->id);
    t_state = nullptr;
    t_ended = true;
    state->object->End(state->exitCode.value_or(0));
    delete holder;
}

void CreateKey() {
    pthread_key_create(&g_stateKey, &ThreadEnded);
}

} // namespace

void AdoptThreadState(const std::shared_ptr<CThreadState>& state) {
    pthread_once(&g_keyOnce, &CreateKey);
    t_state = state.get();
    pthread_setspecific(g_stateKey, new std::shared_ptr<CThreadState>(state));
}

CThreadState* CurrentThread() {
    if (t_state || t_ended)
        return t_state;
    auto state = std::make_shared<CThreadState>(Threads().NewId());
    Threads().Add(state);
    AdoptThreadState(state);
    return t_state;
}

DWORD CurrentThreadId() {
    CThreadState* s = CurrentThread();
    return s ? s->id : 0;
}

} // namespace win32::kernel
