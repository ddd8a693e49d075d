// Tick regularity of the frame timer: mean and spread of 1000 tick intervals at 10 ms and at
// 200 ms on the real clock (the 200 ms run takes over three minutes; filter it out when in a hurry).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "hardware/framework/MMTimer.h"

using namespace nemrix;

namespace {

// A run ends at the 1001st tick, because 1000 intervals need one more stamp than that.
constexpr size_t kTicks = 1000;

void BM_MMTimerTicks(benchmark::State& state) {
    const auto interval = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        std::vector<int64_t> stamps;
        stamps.reserve(kTicks + 1);
        std::mutex mutex;
        std::condition_variable done;
        // Declared after the stamps, mutex and condition variable, so it is destroyed before them;
        // its callback holds references to all three.
        TMMTimer timer;
        timer.SetInterval(interval);
        timer.SetOnTimer([&](TMMTimer& sender) {
            // Read before taking the lock, so that waiting for the mutex does not shift the stamp.
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::lock_guard<std::mutex> lock(mutex);
            stamps.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
            if (stamps.size() > kTicks) {
                sender.SetEnabled(false);
                done.notify_all();
            }
        });
        timer.SetEnabled(true);
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers spurious wakeups and a last tick that came before this wait
        // began.
        done.wait(lock, [&] { return stamps.size() > kTicks; });
        std::vector<double> us;
        // Nanoseconds to microseconds: stamps 10,000,000 ns apart give 10000.
        for (size_t i = 1; i < stamps.size(); ++i) us.push_back(double(stamps[i] - stamps[i - 1]) / 1000.0);
        double sum = 0;
        for (double v : us) sum += v;
        const double mean = sum / double(us.size());
        double sq = 0;
        for (double v : us) sq += (v - mean) * (v - mean);
        std::sort(us.begin(), us.end());
        state.counters["mean_us"] = mean;
        // Population deviation: the squares are divided by the count itself, not by one less.
        state.counters["stddev_us"] = std::sqrt(sq / double(us.size()));
        state.counters["min_us"] = us.front();
        state.counters["max_us"] = us.back();
    }
}

}  // namespace

// One iteration already holds all the ticks; real time is reported because the benchmark thread
// mostly sleeps in the wait.
BENCHMARK(BM_MMTimerTicks)->Arg(10)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
