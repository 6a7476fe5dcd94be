// The parameter model's baseline: declaring a store, typed reads and writes, working-copy copies.
#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/VirtualMemory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr LONG kParameters = 1000;

// A mix of the widths a transmitter's data set has.
void DeclareNumbers(CVirtualMemory& store, LONG count = kParameters) {
    for (LONG id = 0; id < count; ++id) {
        CPrimitiveParameter* parameter = nullptr;
        switch (id % 4) {
        case 0:
            parameter = new CFloatParameter(&store, id, L"f");
            break;
        case 1:
            parameter = new CUInt8Parameter(&store, id, L"u8");
            break;
        case 2:
            parameter = new CUInt16Parameter(&store, id, L"u16");
            break;
        default:
            parameter = new CInt32Parameter(&store, id, L"i32");
            break;
        }
        store.Add(parameter, id);
    }
}

void BM_Declare1000(benchmark::State& state) {
    for (auto _ : state) {
        CVirtualMemory store(nullptr, nullptr, L"OfflineParameters", false);
        DeclareNumbers(store);
        benchmark::DoNotOptimize(store.GetBuffer(false)->GetLength());
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_Declare1000);

// Declaring grows linearly: the time per parameter stays flat from 10,000 to 100,000. The
// store's destruction is not timed.
void BM_DeclareMany(benchmark::State& state) {
    const auto count = static_cast<LONG>(state.range(0));
    for (auto _ : state) {
        auto store = std::make_unique<CVirtualMemory>(nullptr, nullptr, L"OfflineParameters", false);
        DeclareNumbers(*store, count);
        benchmark::DoNotOptimize(store->GetBuffer(false)->GetLength());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DeclareMany)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each iteration reads and writes every value once through its wrapper; the written value always
// differs from the stored one, so every write stores and runs the read notifications.
void BM_ReadWrite1000(benchmark::State& state) {
    CVirtualMemory store(nullptr, nullptr, L"OfflineParameters", false);
    DeclareNumbers(store);
    std::vector<CValueWrapper*> wrappers;
    for (LONG id = 0; id < kParameters; ++id)
        wrappers.push_back(store.GetPrimitiveParameter(id)->GetValueWrapper());
    BYTE round = 0;
    for (auto _ : state) {
        ++round;
        double sum = 0;
        for (CValueWrapper* wrapper : wrappers) {
            sum += wrapper->GetDouble();
            wrapper->SetUChar(round);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_ReadWrite1000);

// Working copy made from the buffer, one value changed, committed back (compare and copy).
void BM_WorkingCopyRoundTrip1000(benchmark::State& state) {
    CVirtualMemory store(nullptr, nullptr, L"OfflineParameters", false);
    DeclareNumbers(store);
    CValueWrapper* last = store.GetPrimitiveParameter(kParameters - 1)->GetValueWrapper();
    LONG round = 0;
    for (auto _ : state) {
        store.CreateWorkingCopy();
        last->SetLong(++round);
        benchmark::DoNotOptimize(store.Commit());
    }
    state.SetBytesProcessed(state.iterations() * store.GetBuffer(false)->GetLength());
}
BENCHMARK(BM_WorkingCopyRoundTrip1000);

// The buffer copied out to another buffer and back in, as an upload does.
void BM_CopyToAndFrom1000(benchmark::State& state) {
    CVirtualMemory store(nullptr, nullptr, L"OfflineParameters", false);
    DeclareNumbers(store);
    CBinaryBuffer other;
    for (auto _ : state) {
        store.CopyTo(other);
        store.CopyFrom(other);
        benchmark::DoNotOptimize(other.GetData());
    }
    state.SetBytesProcessed(state.iterations() * 2 * store.GetBuffer(false)->GetLength());
}
BENCHMARK(BM_CopyToAndFrom1000);

} // namespace
