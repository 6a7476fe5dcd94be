// The logger on the hot paths of the DTM: an entry it rejects (unconfigured, or above the log level)
// should cost a few nanoseconds and build no text; a written entry is dominated by the flush.
#include "common/DefaultLogger.h"
#include "common/LanguageSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::wstring kCategory = L">>DeviceModel<<";
const std::wstring kLocation = L"CCommunicationService::ReadParameter (CommunicationService.cpp:120)";
const std::wstring kMessage = L"Reading parameter";
const std::wstring kDetails = L"id=1234";

void BM_LogRejectedUnconfigured(benchmark::State& state) {
    CDefaultLogger logger;
    for (auto _ : state)
        benchmark::DoNotOptimize(logger.Log(LOG_LEVEL_TRACE, kCategory, kLocation, kMessage, kDetails));
}
BENCHMARK(BM_LogRejectedUnconfigured);

void BM_LogRejectedAboveLevel(benchmark::State& state) {
    CDefaultLogger logger;
    logger.Configure(L"<Configuration logLevel='LOG_LEVEL_ERROR'/>");
    for (auto _ : state)
        benchmark::DoNotOptimize(logger.Log(LOG_LEVEL_TRACE, kCategory, kLocation, kMessage, kDetails));
}
BENCHMARK(BM_LogRejectedAboveLevel);

void BM_LogWrittenToFile(benchmark::State& state) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "dtm-logger-bench.log";
    {
        CDefaultLogger logger;
        logger.Configure(L"<Configuration outFile='" + file.wstring() + L"' truncate='1' logLevel='4'/>");
        for (auto _ : state)
            benchmark::DoNotOptimize(logger.Log(LOG_LEVEL_TRACE, kCategory, kLocation, kMessage, kDetails));
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}
BENCHMARK(BM_LogWrittenToFile);

// A language text used as a format, checked against its arguments.
void BM_FormatLanguageText(benchmark::State& state) {
    const std::wstring format = L"Value %d is out of range [%.2f, %.2f] for %s";
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatLanguageText(format, 42, 0.5, 100.0, std::wstring(L"pressure")));
}
BENCHMARK(BM_FormatLanguageText);

} // namespace
