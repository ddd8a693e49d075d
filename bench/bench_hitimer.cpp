// Tick regularity of the high-resolution timer at 1 ms: mean and spread of 2000 tick intervals,
// once as the GUI thread's handler sees them (event mode) and once on the ticker thread itself.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "uikit/KitTimer.h"

using namespace nemrix;

namespace {

constexpr size_t kTicks = 2000;

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "nemrix_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

int64_t NowNs() {
    const platform::Clock& clock = platform::GetClock();
    return clock.PerformanceCounter() * (1000000000 / clock.PerformanceFrequency());
}

// Reports the intervals between consecutive stamps in microseconds.
void ReportIntervals(benchmark::State& state, const std::vector<int64_t>& stamps) {
    std::vector<double> us;
    for (size_t i = 1; i < stamps.size(); ++i) us.push_back(double(stamps[i] - stamps[i - 1]) / 1000.0);
    if (us.empty()) return;
    double sum = 0;
    for (double v : us) sum += v;
    const double mean = sum / double(us.size());
    double sq = 0;
    for (double v : us) sq += (v - mean) * (v - mean);
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) { return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))]; };
    state.counters["ticks"] = double(us.size());
    state.counters["mean_us"] = mean;
    state.counters["stddev_us"] = std::sqrt(sq / double(us.size()));
    state.counters["min_us"] = sorted.front();
    state.counters["p1_us"] = pct(0.01);
    state.counters["median_us"] = pct(0.5);
    state.counters["p99_us"] = pct(0.99);
    state.counters["max_us"] = sorted.back();
}

// Event mode: ticks posted by the ticker thread, handled in the GUI thread's event loop.
void BM_HiTimerEventMode1ms(benchmark::State& state) {
    EnsureApplication();
    std::vector<int64_t> stamps;
    for (auto _ : state) {
        stamps.clear();
        stamps.reserve(kTicks + 1);
        TKitHiTimer timer;
        timer.SetUseThread(false);
        timer.SetInterval(1);
        timer.SetOnTimer([&](QObject*) { stamps.push_back(NowNs()); });
        timer.SetEnabled(true);
        while (stamps.size() < kTicks + 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        timer.SetEnabled(false);
    }
    ReportIntervals(state, stamps);
}
BENCHMARK(BM_HiTimerEventMode1ms)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The ticker thread alone, without the hand-over to the GUI thread.
void BM_TickSource1ms(benchmark::State& state) {
    std::vector<int64_t> stamps;
    for (auto _ : state) {
        stamps.clear();
        stamps.reserve(kTicks + 1);
        std::mutex mutex;
        std::condition_variable done;
        TKitTickSource& source = GetTickSource();
        const uint32_t id = source.StartEvent(1, [&](uint32_t) {
            std::lock_guard<std::mutex> lock(mutex);
            if (stamps.size() <= kTicks) stamps.push_back(NowNs());
            if (stamps.size() == kTicks + 1) done.notify_one();
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            done.wait(lock, [&] { return stamps.size() == kTicks + 1; });
        }
        source.KillEvent(id);
    }
    ReportIntervals(state, stamps);
}
BENCHMARK(BM_TickSource1ms)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
