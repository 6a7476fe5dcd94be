// Waits, message round trips and sends between two threads, with many other threads blocked
// elsewhere in the process, and many independent pairs at once. Every DTM instance keeps a few
// long-lived waiting threads and a frame holds thousands of instances, so a wake-up must cost the
// same whether 0 or 10,000 other threads sleep, and unrelated pairs must not slow each other down.
//
// The blocked threads are kept between benchmarks and only replaced when a benchmark asks for a
// different kind or a smaller number; run one load per process (--benchmark_filter) where ending
// them is slow.
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr UINT WM_BENCH = WM_APP + 7;

enum class Blocked { InWait, InGetMessage };

// Threads that sit blocked for the whole benchmark: each in a wait on an event of its own (plus the
// shared stop event) or in GetMessage on its own queue.
class CBlockedThreads {
public:
    void Ensure(Blocked kind, int count) {
        if (kind != m_kind || count < static_cast<int>(m_threads.size()))
            StopAll();
        m_kind = kind;
        while (static_cast<int>(m_threads.size()) < count)
            Start();
        // Every thread has reached its wait (or is about to block in it).
        while (m_started.load() < static_cast<int>(m_threads.size()))
            SwitchToThread();
    }

private:
    struct CBlocker {
        CBlockedThreads* owner;
        HANDLE own;
    };

    static DWORD Run(LPVOID p) {
        auto* b = static_cast<CBlocker*>(p);
        CBlockedThreads* self = b->owner;
        if (self->m_kind == Blocked::InWait) {
            HANDLE both[] = {b->own, self->m_stop};
            ++self->m_started;
            WaitForMultipleObjects(2, both, FALSE, INFINITE);
        } else {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the queue exists before we count
            ++self->m_started;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            }
        }
        return 0;
    }

    void Start() {
        if (!m_stop)
            m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto* b = new CBlocker{this, CreateEventW(nullptr, FALSE, FALSE, nullptr)};
        DWORD id = 0;
        HANDLE h = CreateThread(nullptr, 0, &Run, b, 0, &id);
        if (!h) {
            std::fprintf(stderr, "cannot start blocked thread %zu\n", m_threads.size());
            std::abort();
        }
        m_threads.push_back({h, id, b});
    }

    void StopAll() {
        SetEvent(m_stop);
        for (auto& t : m_threads)
            if (m_kind == Blocked::InGetMessage)
                PostThreadMessageW(t.id, WM_QUIT, 0, 0);
        for (auto& t : m_threads) {
            WaitForSingleObject(t.handle, INFINITE);
            CloseHandle(t.handle);
            CloseHandle(t.blocker->own);
            delete t.blocker;
        }
        m_threads.clear();
        m_started = 0;
        if (m_stop)
            ResetEvent(m_stop);
    }

    struct CThread {
        HANDLE handle;
        DWORD id;
        CBlocker* blocker;
    };
    Blocked m_kind = Blocked::InWait;
    HANDLE m_stop = nullptr;
    std::vector<CThread> m_threads;
    std::atomic<int> m_started{0};
};

CBlockedThreads g_blocked;

// The far side of a pair: answers each ping the way the benchmark asks.
class CEcho {
public:
    enum class Mode { Event, Post, Send };

    explicit CEcho(Mode mode) : m_mode(mode) {
        m_ping = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_pong = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_caller = GetCurrentThreadId();
        m_thread = CreateThread(nullptr, 0, &Run, this, 0, &m_id);
        WaitForSingleObject(m_ready, INFINITE);
    }
    ~CEcho() {
        m_stop = true;
        if (m_mode == Mode::Event)
            SetEvent(m_ping);
        else
            PostThreadMessageW(m_id, WM_QUIT, 0, 0);
        WaitForSingleObject(m_thread, INFINITE);
        for (HANDLE h : {m_thread, m_ping, m_pong, m_ready})
            CloseHandle(h);
    }

    void RoundTrip() {
        switch (m_mode) {
        case Mode::Event:
            SetEvent(m_ping);
            WaitForSingleObject(m_pong, INFINITE);
            break;
        case Mode::Post: {
            PostThreadMessageW(m_id, WM_BENCH, 0, 0);
            MSG msg;
            GetMessageW(&msg, nullptr, 0, 0);
            break;
        }
        case Mode::Send:
            benchmark::DoNotOptimize(SendMessageW(m_window, WM_BENCH, 0, 0));
            break;
        }
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        return msg == WM_BENCH ? 1 : DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    static DWORD Run(LPVOID p) {
        auto* self = static_cast<CEcho*>(p);
        if (self->m_mode == Mode::Event) {
            SetEvent(self->m_ready);
            for (;;) {
                WaitForSingleObject(self->m_ping, INFINITE);
                if (self->m_stop)
                    return 0;
                SetEvent(self->m_pong);
            }
        }
        if (self->m_mode == Mode::Send) {
            static std::once_flag once;
            std::call_once(once, [] {
                WNDCLASSEXW wc{};
                wc.cbSize = sizeof wc;
                wc.lpfnWndProc = &Proc;
                wc.lpszClassName = L"DtmWaitBenchEcho";
                RegisterClassExW(&wc);
            });
            self->m_window = CreateWindowExW(0, L"DtmWaitBenchEcho", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, nullptr, nullptr);
        }
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        SetEvent(self->m_ready);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_BENCH && !msg.hwnd)
                PostThreadMessageW(self->m_caller, WM_BENCH, 0, 0);
            else
                DispatchMessageW(&msg);
        }
        if (self->m_window)
            DestroyWindow(self->m_window);
        return 0;
    }

    const Mode m_mode;
    HANDLE m_ping, m_pong, m_ready, m_thread;
    DWORD m_id = 0;
    DWORD m_caller = 0;
    HWND m_window = nullptr;
    std::atomic<bool> m_stop{false};
};

// A round trip of one pair with state.range(0) threads blocked elsewhere.
template <CEcho::Mode mode, Blocked kind> void BM_RoundTripBesideBlocked(benchmark::State& state) {
    g_blocked.Ensure(kind, static_cast<int>(state.range(0)));
    CEcho echo(mode);
    for (auto _ : state)
        echo.RoundTrip();
    state.SetItemsProcessed(state.iterations());
}

void BlockedLoads(benchmark::internal::Benchmark* b) {
    b->ArgName("blocked")->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(
        benchmark::kMicrosecond);
}

BENCHMARK_TEMPLATE(BM_RoundTripBesideBlocked, CEcho::Mode::Event, Blocked::InWait)
    ->Name("EventRoundTrip/InWait")
    ->Apply(BlockedLoads);
BENCHMARK_TEMPLATE(BM_RoundTripBesideBlocked, CEcho::Mode::Post, Blocked::InWait)
    ->Name("PostRoundTrip/InWait")
    ->Apply(BlockedLoads);
BENCHMARK_TEMPLATE(BM_RoundTripBesideBlocked, CEcho::Mode::Send, Blocked::InWait)
    ->Name("SendRoundTrip/InWait")
    ->Apply(BlockedLoads);
BENCHMARK_TEMPLATE(BM_RoundTripBesideBlocked, CEcho::Mode::Event, Blocked::InGetMessage)
    ->Name("EventRoundTrip/InGetMessage")
    ->Apply(BlockedLoads);
BENCHMARK_TEMPLATE(BM_RoundTripBesideBlocked, CEcho::Mode::Post, Blocked::InGetMessage)
    ->Name("PostRoundTrip/InGetMessage")
    ->Apply(BlockedLoads);
BENCHMARK_TEMPLATE(BM_RoundTripBesideBlocked, CEcho::Mode::Send, Blocked::InGetMessage)
    ->Name("SendRoundTrip/InGetMessage")
    ->Apply(BlockedLoads);

// Independent pairs at once: each benchmark thread drives a pair of its own; items/s is the total.
template <CEcho::Mode mode> void BM_IndependentPairs(benchmark::State& state) {
    if (state.thread_index() == 0)
        g_blocked.Ensure(Blocked::InWait, 0);
    CEcho echo(mode);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        echo.RoundTrip();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Summed over the benchmark's threads: the round trips of all pairs together per second.
    state.counters["total_per_s"] = static_cast<double>(state.iterations()) / elapsed.count();
}
void PairCounts(benchmark::internal::Benchmark* b) {
    b->Threads(1)->Threads(8)->Threads(64)->UseRealTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK_TEMPLATE(BM_IndependentPairs, CEcho::Mode::Event)->Name("EventPairs")->Apply(PairCounts);
BENCHMARK_TEMPLATE(BM_IndependentPairs, CEcho::Mode::Post)->Name("PostPairs")->Apply(PairCounts);
BENCHMARK_TEMPLATE(BM_IndependentPairs, CEcho::Mode::Send)->Name("SendPairs")->Apply(PairCounts);

} // namespace
