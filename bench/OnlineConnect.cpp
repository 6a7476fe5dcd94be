// Going online: SetCommunication, the online user interface opened, the identity check and the
// consistency upload, through the registered DTM and the frame's parent channel to the simulated
// transmitter, against a raw HART-IP client's replay of the same requests to the same server.
#include "bench/OnlineFrame.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_OnlineConnectAgainstRawReplay(benchmark::State& state) {
    onlineframe::COnline online;
    if (!online.Ready()) {
        state.SkipWithError("the DTM does not reach Configured");
        return;
    }
    double stack = 0, raw = 0;
    size_t commands = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool done = online.GoOnline();
        const auto connected = Clock::now();
        const std::vector<onlineframe::RawRequest> requests = online.RequestsFrom(0);
        state.PauseTiming();
        const bool offline = online.GoOffline();
        state.ResumeTiming();
        const auto replaying = Clock::now();
        const bool replayed = online.Replay(requests);
        const auto end = Clock::now();
        if (!done || !offline || !replayed) {
            state.SkipWithError("going online or its replay failed");
            return;
        }
        stack += Ms(connected - start);
        raw += Ms(end - replaying);
        commands = requests.size();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["connect_ms"] = stack / n;
    state.counters["raw_ms"] = raw / n;
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["ratio"] = raw > 0 ? stack / raw : 0;
}
BENCHMARK(BM_OnlineConnectAgainstRawReplay)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace
