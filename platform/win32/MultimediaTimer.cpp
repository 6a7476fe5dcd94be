#include "platform/win32/MultimediaTimer.h"

#include "platform/win32/Sync.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The process's timer thread and its table of timers; lives on that thread, used from any thread.
class CMultimediaTimers {
public:
    static CMultimediaTimers& Instance() {
        static CMultimediaTimers* instance =
            new CMultimediaTimers; // never destroyed: the thread may run at exit
        return *instance;
    }

    UINT Add(UINT delay, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags) {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_started) {
            std::thread(&CMultimediaTimers::Run, this).detach();
            m_started = true;
        }
        UINT id = ++m_nextId;
        auto period = std::chrono::milliseconds(delay);
        m_timers.emplace(id, CEntry{Clock::now() + period, period, proc, user, flags});
        m_changed.notify_all();
        return id;
    }

    MMRESULT Kill(UINT id) {
        std::unique_lock<std::mutex> lk(m_lock);
        bool found = m_timers.erase(id) > 0;
        // From another thread, wait for a callback of this timer that is running now.
        if (std::this_thread::get_id() != m_worker)
            m_changed.wait(lk, [&] { return m_running != id; });
        m_changed.notify_all();
        return found ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
    }

private:
    struct CEntry {
        Clock::time_point due;
        Clock::duration period;
        LPTIMECALLBACK proc;
        DWORD_PTR user;
        UINT flags;
    };

    void Run() {
        std::unique_lock<std::mutex> lk(m_lock);
        m_worker = std::this_thread::get_id();
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                if (next == m_timers.end() || it->second.due < next->second.due)
                    next = it;
            if (next == m_timers.end()) {
                m_changed.wait(lk);
                continue;
            }
            auto now = Clock::now();
            if (next->second.due > now) {
                auto due = next->second.due; // the entry may go while we wait
                m_changed.wait_until(lk, due);
                continue;
            }
            UINT id = next->first;
            CEntry entry = next->second;
            if (entry.flags & TIME_PERIODIC) {
                next->second.due += entry.period;
                if (next->second.due < now) // fell behind: no burst of late calls
                    next->second.due = now + entry.period;
            } else {
                m_timers.erase(next);
            }
            m_running = id;
            lk.unlock();
            if (entry.flags & TIME_CALLBACK_EVENT_SET)
                SetEvent(reinterpret_cast<HANDLE>(entry.proc));
            else if (entry.flags & TIME_CALLBACK_EVENT_PULSE)
                PulseEvent(reinterpret_cast<HANDLE>(entry.proc));
            else
                entry.proc(id, 0, entry.user, 0, 0);
            lk.lock();
            m_running = 0;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<UINT, CEntry> m_timers;
    UINT m_nextId = 0;
    UINT m_running = 0;
    bool m_started = false;
    std::thread::id m_worker;
};

} // namespace

MMRESULT timeSetEvent(UINT uDelay, UINT, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent) {
    if (uDelay == 0 || !lpTimeProc)
        return 0;
    return CMultimediaTimers::Instance().Add(uDelay, lpTimeProc, dwUser, fuEvent);
}

MMRESULT timeKillEvent(UINT uTimerID) {
    if (uTimerID == 0)
        return MMSYSERR_INVALPARAM;
    return CMultimediaTimers::Instance().Kill(uTimerID);
}

MMRESULT timeBeginPeriod(UINT uPeriod) {
    return uPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO;
}
MMRESULT timeEndPeriod(UINT uPeriod) {
    return uPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc) {
    if (!ptc || cbtc < sizeof(TIMECAPS))
        return MMSYSERR_ERROR;
    ptc->wPeriodMin = 1;
    ptc->wPeriodMax = 1000000;
    return MMSYSERR_NOERROR;
}

DWORD timeGetTime() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
