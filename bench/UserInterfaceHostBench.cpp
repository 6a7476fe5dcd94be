// What holds the DTM's notification thread: each notification waits until the user control's
// thread has applied it, and an upload or an online view sends hundreds. 1,000 notifications from
// the DTM's worker through the interface table to a control with one view shown; and 1,000 queued
// while the controller handles an event, replayed after it. Goals in the release preset: under 50
// microseconds per delivered notification, under 20 ms for the replay of 1,000.
#include "userinterface/testsupport/hostedcontrol.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kNotifications = 1000;

void BM_NotificationsFromTheWorker(benchmark::State& state) {
    uitest::CHostedControl hosted;
    const std::vector<uitest::Notification> batch(kNotifications, {110, CComVariant(L"7")});
    for (auto _ : state) {
        hosted.dtm->NotifyFromWorker(batch);
        if (!hosted.dtm->WaitForWorkers())
            state.SkipWithError("the worker did not end");
        state.PauseTiming();
        hosted.control->log.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNotifications);
}
BENCHMARK(BM_NotificationsFromTheWorker)->Unit(benchmark::kMillisecond);

void BM_ReplayOfQueuedNotifications(benchmark::State& state) {
    uitest::CHostedControl hosted;
    CComVariant data(L"7");
    hosted.control->editModel.onAction = [&hosted, &data] {
        for (int i = 0; i < kNotifications; ++i)
            hosted.control->UpdateUI(110, data);
    };
    for (auto _ : state) {
        state.PauseTiming();
        hosted.control->log.clear();
        CActionEventImpl action(ACTION_APPLY);
        hosted.control->GetController().FireEvent(&action);
        state.ResumeTiming();
        hosted.Pump();
    }
    state.SetItemsProcessed(state.iterations() * kNotifications);
}
BENCHMARK(BM_ReplayOfQueuedNotifications)->Unit(benchmark::kMillisecond);

} // namespace
