/*
 * Keeps one process-wide clock pointer that starts at the built-in system clock. The system clock
 * derives its counter and its millisecond tick from one monotonic nanosecond reading, while Now
 * follows the wall clock.
 */
#include "platform/Clock.h"

#include <ctime>
#include <thread>

namespace nemrix::platform {

namespace {
SystemClock g_system;
Clock* g_clock = &g_system;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

Clock& GetClock() { return *g_clock; }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_system; }

int64_t SystemClock::PerformanceCounter() const { return MonotonicNs(); }
int64_t SystemClock::PerformanceFrequency() const { return 1000000000; }
// The cast keeps the low 32 bits: 4294967296 ms reads as 0 again.
uint32_t SystemClock::TickCount() const { return static_cast<uint32_t>(MonotonicNs() / 1000000); }
QDateTime SystemClock::Now() const { return QDateTime::currentDateTime(); }
void SystemClock::SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

FakeClock::FakeClock(QDateTime start) : start_(std::move(start)) {}

}  // namespace nemrix::platform
