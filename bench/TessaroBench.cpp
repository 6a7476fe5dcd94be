// The DTM as a frame makes it: created by ProgID through the registry, brought to Configured with
// the complete generated layer (a new data set, or a saved one loaded), then released. A third run
// reports what one configured instance holds: resident memory, threads and windows.
#include "Tessaro/tests/ProcessCounters.h"
#include "Tessaro/tests/RegisteredServer.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/fdt/tests/FrameContainerDouble.h"
#include "platform/win32/Window.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

// The frame's side: the registered server and the frame's thread with its container.
struct Host {
    Host() {
        if (server.IsRegistered())
            frame.Run([this] { saved = SaveConfigured(); });
    }

    CComPtr<IDtm> Configure(IStream* from) { return ConfigureDtm(frame.Container(), from); }

    CComPtr<IStream> SaveConfigured() {
        CComPtr<IDtm> dtm = Configure(nullptr);
        CComPtr<IStream> stream;
        CComPtr<IPersistStreamInit> persist;
        if (!dtm || FAILED(CreateMemoryStream(&stream)) || FAILED(dtm->QueryInterface(&persist)) ||
            persist->Save(stream, TRUE) != S_OK)
            stream.Release();
        if (dtm)
            AbandonDtm(dtm);
        return stream;
    }

    CRegisteredServer server{DTM_TESSARO_SERVER};
    CFrameContainerThread frame;
    CComPtr<IStream> saved;
};

Host& TheHost() {
    static Host host;
    return host;
}

void CreateToConfigured(benchmark::State& state, bool fromSaved) {
    Host& host = TheHost();
    if (!host.saved) {
        state.SkipWithError("the DTM does not reach Configured");
        return;
    }
    IStream* from = fromSaved ? host.saved.p : nullptr;
    for (auto _ : state) {
        bool configured = false;
        host.frame.Run([&] {
            CComPtr<IDtm> dtm = host.Configure(from);
            configured = dtm != nullptr;
            if (dtm)
                AbandonDtm(dtm);
        });
        if (!configured) {
            state.SkipWithError("the DTM does not reach Configured");
            return;
        }
    }
}

void BM_NewDataSetToConfigured(benchmark::State& state) {
    CreateToConfigured(state, false);
}
BENCHMARK(BM_NewDataSetToConfigured)->Unit(benchmark::kMillisecond);

void BM_SavedDataSetToConfigured(benchmark::State& state) {
    CreateToConfigured(state, true);
}
BENCHMARK(BM_SavedDataSetToConfigured)->Unit(benchmark::kMillisecond);

using processcounters::HandleMark;
using processcounters::ResidentBytes;
using processcounters::Threads;
using processcounters::WindowsSince;

// Instances held at Configured side by side, after one made and released for the one-time costs.
void BM_ConfiguredInstanceHolds(benchmark::State& state) {
    Host& host = TheHost();
    const int instances = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<CComPtr<IDtm>> held;
        host.frame.Run([&] {
            if (CComPtr<IDtm> warm = host.Configure(nullptr))
                AbandonDtm(warm);
        });
        host.frame.Run([] {});
        const double bytes = ResidentBytes();
        const double threads = Threads();
        const ULONG_PTR start = HandleMark();
        host.frame.Run([&] {
            for (int i = 0; i < instances; ++i)
                if (CComPtr<IDtm> dtm = host.Configure(nullptr))
                    held.push_back(dtm);
        });
        const ULONG_PTR end = HandleMark();
        if (held.size() != static_cast<size_t>(instances)) {
            state.SkipWithError("the DTM does not reach Configured");
        } else {
            state.counters["resident_MB"] = (ResidentBytes() - bytes) / instances / (1024.0 * 1024.0);
            state.counters["threads"] = (Threads() - threads) / instances;
            state.counters["windows"] = WindowsSince(start, end) / instances;
        }
        host.frame.Run([&] {
            for (CComPtr<IDtm>& dtm : held)
                if (dtm)
                    AbandonDtm(dtm);
        });
        host.frame.Run([] {});
    }
}
BENCHMARK(BM_ConfiguredInstanceHolds)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
