#pragma once
// The one source of time for the whole program: performance counter, millisecond tick and wall
// clock. Tests install a FakeClock and step virtual time, so time-based components test exactly.
#include <QDateTime>
#include <cstdint>

namespace nemrix::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic counter in ticks of PerformanceFrequency() per second.
    virtual int64_t PerformanceCounter() const = 0;
    virtual int64_t PerformanceFrequency() const = 0;
    // Milliseconds since some start, wrapping at 2^32.
    virtual uint32_t TickCount() const = 0;
    // Local date and time of day.
    virtual QDateTime Now() const = 0;
    // Waits; a fake clock advances its time instead.
    virtual void SleepMs(int ms) = 0;
};

// The clock in force (the system clock unless a test installed another).
Clock& GetClock();
// Installs a clock; nullptr restores the system clock. The caller keeps ownership.
void SetClock(Clock* clock);

class SystemClock final : public Clock {
public:
    int64_t PerformanceCounter() const override;
    int64_t PerformanceFrequency() const override;
    uint32_t TickCount() const override;
    QDateTime Now() const override;
    void SleepMs(int ms) override;
};

// Virtual time for tests: starts at the given wall time, moves only when told, and by the step per
// reading (0 unless set) that each reading of the counter, the tick or the wall time first adds,
// so that code waiting on the clock in a loop sees time pass.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    int64_t PerformanceCounter() const override { return Read(); }
    int64_t PerformanceFrequency() const override { return 1000000000; }
    uint32_t TickCount() const override { return static_cast<uint32_t>(tickBase_ + Read() / 1000000); }
    QDateTime Now() const override { return start_.addMSecs(Read() / 1000000); }
    void SleepMs(int ms) override { AdvanceNs(int64_t(ms) * 1000000); }

    void AdvanceNs(int64_t ns) { ns_ += ns; }
    void AdvanceMs(int64_t ms) { ns_ += ms * 1000000; }
    void SetTickBase(uint64_t ms) { tickBase_ = ms; }  // to test the 32-bit wrap
    // Nanoseconds each reading adds before it reads (a driver that waits in a loop: 1000).
    void SetStepPerReading(int64_t ns) { step_ = ns; }

private:
    int64_t Read() const { return ns_ += step_; }

    QDateTime start_;
    mutable int64_t ns_ = 0;
    int64_t step_ = 0;
    uint64_t tickBase_ = 0;
};

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace nemrix::platform
