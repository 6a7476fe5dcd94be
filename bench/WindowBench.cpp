// The window table with many windows alive on other threads: destroying one window (with a child
// and an owned window) and ending a thread that holds a few windows. Both should cost the same
// whatever the number of other windows.
#include "platform/win32/Window.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const wchar_t kClass[] = L"DtmBenchWindow";

void RegisterBenchClass() {
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(nullptr, kClass, &wc))
        return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);
}

HWND Make(HWND parent, DWORD style) {
    return CreateWindowExW(0, kClass, L"", style, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
}

// Windows on threads of their own, alive until the object goes: a top-level window with a child
// and a message-only window each, as an apartment and a control hold them.
class COtherWindows {
public:
    COtherWindows(int windows, int threads) {
        RegisterBenchClass();
        int perThread = windows / threads / 3;
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this, perThread] {
                std::vector<HWND> own;
                for (int i = 0; i < perThread; ++i) {
                    HWND top = Make(nullptr, WS_OVERLAPPED);
                    own.push_back(top);
                    Make(top, WS_CHILD);
                    own.push_back(Make(HWND_MESSAGE, 0));
                }
                std::unique_lock<std::mutex> g(m_lock);
                ++m_ready;
                m_changed.notify_all();
                m_changed.wait(g, [this] { return m_done; });
                g.unlock();
                for (HWND h : own)
                    DestroyWindow(h);
            });
        std::unique_lock<std::mutex> g(m_lock);
        m_changed.wait(g, [&] { return m_ready == threads; });
    }
    ~COtherWindows() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_done = true;
        }
        m_changed.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ready = 0;
    bool m_done = false;
    std::vector<std::thread> m_threads;
};

constexpr int kThreads = 8;

void BM_DestroyWindow(benchmark::State& state) {
    COtherWindows others(static_cast<int>(state.range(0)), kThreads);
    for (auto _ : state) {
        HWND top = Make(nullptr, WS_OVERLAPPED);
        Make(top, WS_CHILD);
        Make(top, WS_POPUP);
        DestroyWindow(top);
    }
    state.counters["windows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DestroyWindow)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_EndThreadWithWindows(benchmark::State& state) {
    COtherWindows others(static_cast<int>(state.range(0)), kThreads);
    RegisterBenchClass();
    for (auto _ : state) {
        std::thread([] {
            for (int i = 0; i < 4; ++i)
                Make(HWND_MESSAGE, 0);
        }).join();
    }
    state.counters["windows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EndThreadWithWindows)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

} // namespace
