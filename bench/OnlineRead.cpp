// Online reads of one parameter through the registered DTM, its communication and the frame's
// parent channel to the simulated transmitter over loopback HART-IP, against a raw HART-IP
// client's round trips of the same request to the same server. The two run in alternating blocks
// in one process; the ratio is what the stack costs over the wire.
#include "bench/OnlineFrame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void BM_OnlineReadAgainstRawRoundTrip(benchmark::State& state) {
    onlineframe::COnline online;
    if (!online.Ready() || !online.GoOnline()) {
        state.SkipWithError("the DTM does not go online");
        return;
    }
    frameconsole::CConsoleControl& console = online.Console();
    const std::vector<frameconsole::ParameterValue> parameters = console.AllParameters();
    if (parameters.empty()) {
        state.SkipWithError("the DTM shows no parameter");
        return;
    }
    // The first parameter whose read goes to the device as one request.
    LONG id = 0;
    std::vector<onlineframe::RawRequest> request;
    for (const auto& p : parameters) {
        const size_t from = online.Parent().Records().size();
        try {
            console.Read(p.id);
        } catch (const frameconsole::ConsoleError&) {
            continue;
        }
        request = online.RequestsFrom(from);
        if (request.size() == 1) {
            id = p.id;
            break;
        }
    }
    if (request.size() != 1 || !online.Replay(request)) {
        state.SkipWithError("no parameter read as one request");
        return;
    }
    const int block = static_cast<int>(state.range(0));
    double stack = 0, raw = 0;
    long reads = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < block; ++i)
            console.Read(id);
        const auto read = Clock::now();
        for (int i = 0; i < block; ++i)
            online.Replay(request);
        const auto replayed = Clock::now();
        stack += Us(read - start);
        raw += Us(replayed - read);
        reads += block;
    }
    state.counters["read_us"] = stack / static_cast<double>(reads);
    state.counters["raw_us"] = raw / static_cast<double>(reads);
    state.counters["ratio"] = raw > 0 ? stack / raw : 0;
    online.GoOffline();
}
BENCHMARK(BM_OnlineReadAgainstRawRoundTrip)->Arg(20)->Iterations(25)->Unit(benchmark::kMillisecond);

} // namespace
