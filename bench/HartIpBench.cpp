// Round trip of one HART command over loopback HART-IP to the simulated transmitter.
#include "frame/hartip/HartIpClient.h"
#include "frame/transmitter/SimulatedTransmitter.h"

#include <benchmark/benchmark.h>

static void BM_HartIpRoundTripCommand13(benchmark::State& state) {
    transmitter::CSimulatedTransmitter device;
    hartip::CHartIpServer server(device, {"127.0.0.1", 0});
    if (!server.Start()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    hartip::ClientSettings settings;
    settings.server = "127.0.0.1:" + std::to_string(server.Port());
    hartip::CHartIpClient client(settings);
    const auto request = hartip::LongRequest(device.Address(), 13);
    client.Transact(request); // opens the session outside the measurement
    for (auto _ : state) {
        const auto answer = client.Transact(request);
        if (answer.outcome != hartip::Outcome::Answered) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(answer.data.data());
    }
}
BENCHMARK(BM_HartIpRoundTripCommand13)->UseRealTime();
