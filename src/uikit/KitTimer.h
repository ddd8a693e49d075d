#pragma once
// The kit's high-resolution timer TKitHiTimer: calls OnTimer periodically with millisecond
// resolution, either in the thread that created it from the ticks of a tick source (event mode),
// or from a worker thread that sleeps Interval between calls (thread mode).
//
// Event mode: the tick source (a thread of its own that keeps absolute deadlines) posts each tick
// to a hidden receiver object in the timer's thread. Ticks are not merged: ticks queued while that
// thread is busy are handled one after another; a tick delivered while OnTimer itself runs (the
// handler processes events) is dropped; ticks of an event that was replaced or stopped are ignored.
// Tests install a FakeTickSource and fire ticks in virtual time.
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "uikit/KitCustomComponent.h"

namespace nemrix {

namespace platform {
class FakeClock;
}

// Raised when no timer event can be had.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A source of periodic ticks delivered on a thread of the source's own.
class TKitTickSource {
public:
    using TickProc = std::function<void(uint32_t eventId)>;
    virtual ~TKitTickSource() = default;
    // The least and greatest period in milliseconds the source supports.
    virtual uint32_t MinPeriod() const = 0;
    virtual uint32_t MaxPeriod() const = 0;
    // Starts a periodic event; its first tick falls one period from now. tick runs at every
    // deadline; the events of one source share its thread, so a tick that does more than hand the
    // tick on delays the others. Answers the event's identifier (never
    // reused while live), 0 when no event can be started.
    virtual uint32_t StartEvent(uint32_t periodMs, TickProc tick) = 0;
    // Stops an event. Once this returns its tick is not called again (a tick running on another
    // thread has ended; called from inside its own tick, the tick ends when it returns). Unknown
    // identifiers: nothing.
    virtual void KillEvent(uint32_t eventId) = 0;
};

// The tick source in force (the system's unless a test installed another).
TKitTickSource& GetTickSource();
// Installs a tick source; nullptr restores the system's. The caller keeps ownership and keeps it
// alive for as long as timers created under it exist.
void SetTickSource(TKitTickSource* source);

class ScopedTickSource {
public:
    explicit ScopedTickSource(TKitTickSource& source) { SetTickSource(&source); }
    ~ScopedTickSource() { SetTickSource(nullptr); }
    ScopedTickSource(const ScopedTickSource&) = delete;
    ScopedTickSource& operator=(const ScopedTickSource&) = delete;
};

// Ticks from one thread of our own that waits for absolute CLOCK_MONOTONIC deadlines, so that
// the period does not drift: after a late wake-up the missed deadlines are ticked at once.
class TKitSystemTickSource final : public TKitTickSource {
public:
    // Periods are whole milliseconds. The kernel's high-resolution timers resolve far below one
    // millisecond, so the least period is 1 ms; CLOCK_MONOTONIC deadlines have no upper limit, so
    // every 32-bit count of milliseconds (about 49.7 days) is a valid period.
    static constexpr uint32_t kMinPeriodMs = 1;
    static constexpr uint32_t kMaxPeriodMs = 0xFFFFFFFFu;
    // A wake-up later than this (suspend, a stopped process) drops the missed deadlines instead of
    // flooding the receivers with a burst of ticks; the period keeps its phase.
    static constexpr int64_t kMaxBacklogNs = 1000000000;

    TKitSystemTickSource() = default;
    ~TKitSystemTickSource() override;

    uint32_t MinPeriod() const override { return kMinPeriodMs; }
    uint32_t MaxPeriod() const override { return kMaxPeriodMs; }
    uint32_t StartEvent(uint32_t periodMs, TickProc tick) override;
    void KillEvent(uint32_t eventId) override;

private:
    struct Event {
        int64_t periodNs;
        int64_t nextNs;
        TickProc tick;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<uint32_t, Event> events_;
    uint32_t lastId_ = 0;
    uint32_t runningId_ = 0;  // the event whose tick runs now, 0 = none
    std::condition_variable tickDone_;
    bool quit_ = false;
    std::thread thread_;
};

// Virtual-time tick source for tests: ticks fire only when the test advances time or fires an
// event by hand, on the calling thread, through the same hand-over as the system's ticks.
// Safe to drive from one thread while another starts and kills events (a tick runs unlocked).
class FakeTickSource final : public TKitTickSource {
public:
    // clock, when given, is moved on in step with the source's virtual time.
    explicit FakeTickSource(platform::FakeClock* clock = nullptr, uint32_t minPeriod = 1,
                            uint32_t maxPeriod = 0xFFFFFFFFu);

    uint32_t MinPeriod() const override { return minPeriod_; }
    uint32_t MaxPeriod() const override { return maxPeriod_; }
    uint32_t StartEvent(uint32_t periodMs, TickProc tick) override;
    void KillEvent(uint32_t eventId) override;

    // Moves virtual time on, firing every deadline passed in time order.
    void AdvanceMs(int64_t ms) { AdvanceNs(ms * 1000000); }
    void AdvanceNs(int64_t ns);
    // Fires a live event once, out of its schedule; false for an unknown event.
    bool Fire(uint32_t eventId);
    // Makes StartEvent fail (answer 0) while set.
    void SetExhausted(bool exhausted);

    int LiveEvents() const;
    // Period of a live event; 0 for an unknown one.
    uint32_t PeriodOf(uint32_t eventId) const;
    int64_t NowNs() const;
    int StartCount() const;

private:
    struct Event {
        uint32_t periodMs;
        int64_t nextNs;
        TickProc tick;
    };
    mutable std::mutex mutex_;  // guards what follows
    platform::FakeClock* clock_;
    uint32_t minPeriod_;
    uint32_t maxPeriod_;
    std::map<uint32_t, Event> events_;
    uint32_t lastId_ = 0;
    int64_t nowNs_ = 0;
    int startCount_ = 0;
    bool exhausted_ = false;
};

class TKitHiTimer;

// The worker of thread mode: sleeps its interval, then calls its owner's DoTimer, either in the
// application's GUI thread while it waits (Synchronize) or directly. Once told to terminate it
// makes no further call and ends by itself; its owner may be gone by then.
class TKitThreadedTimer {
public:
    explicit TKitThreadedTimer(TKitHiTimer* owner);
    ~TKitThreadedTimer();
    TKitThreadedTimer(const TKitThreadedTimer&) = delete;
    TKitThreadedTimer& operator=(const TKitThreadedTimer&) = delete;

    void SetInterval(uint32_t ms);
    void SetPriority(TThreadPriority priority);
    // Starts the thread (it is created suspended). Throws EOutOfResources when no thread can be had.
    void Resume();
    // After this returns the owner is not called again (a call in progress is waited for).
    void Terminate();

    struct Shared;

private:
    static void Run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

class TKitHiTimer : public TKitCustomComponent {
    Q_OBJECT
public:
    explicit TKitHiTimer(QObject* owner = nullptr);
    ~TKitHiTimer() override;

    bool Enabled() const { return enabled_.load(); }
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    // Equal value: nothing. Otherwise clamped to the tick source's period range, stored, re-armed.
    void SetInterval(uint32_t value);
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    // Always stores and re-arms; an empty handler stops the ticking.
    void SetOnTimer(TNotifyEvent handler);
    // Thread mode: run OnTimer in the GUI thread (true) or on the worker thread. Read at each call.
    bool Synchronize() const { return synchronize_.load(); }
    void SetSynchronize(bool value) { synchronize_ = value; }
    bool UseThread() const { return useThread_; }
    void SetUseThread(bool value);
    TThreadPriority ThreadPriority() const { return priority_; }
    void SetThreadPriority(TThreadPriority value);

    // The period range of the tick source, read once at construction.
    uint32_t MinPeriod() const { return minPeriod_; }
    uint32_t MaxPeriod() const { return maxPeriod_; }
    // Whether a tick event (event mode) or a worker thread (thread mode) is live.
    bool Armed() const { return eventId_ != 0 || worker_ != nullptr; }

    // Calls OnTimer with the timer as sender when a handler is assigned.
    virtual void DoTimer();

protected:
    // Stores interval unclamped, arms nothing.
    TKitHiTimer(QObject* owner, uint16_t interval);

private:
    class TickWindow;
    friend class TickWindow;
    friend class TKitThreadedTimer;

    // Stops what runs and arms again from the properties.
    void UpdateTimer();
    void StopTicking();
    void ReleaseWindow();
    // A tick delivered to the hidden receiver.
    void TimerWndProc(uint32_t eventId);
    // DoTimer with the first exception since arming reported; the ticking goes on. False when
    // the handler freed the timer.
    bool CallHandler();
    void ReportHandlerError(std::exception_ptr error);

    TKitTickSource& source_;
    uint32_t minPeriod_ = 0;
    uint32_t maxPeriod_ = 0;
    std::atomic<bool> enabled_{false};
    uint32_t interval_ = 1000;
    TNotifyEvent onTimer_;
    std::atomic<bool> synchronize_{true};
    bool useThread_ = true;
    TThreadPriority priority_ = TThreadPriority::tpNormal;

    uint32_t eventId_ = 0;                        // live tick event, 0 = none
    std::unique_ptr<TickWindow> window_;          // hidden receiver of the ticks
    std::unique_ptr<TKitThreadedTimer> worker_;   // live worker of thread mode
    bool inHandler_ = false;
    std::atomic<bool> errorReported_{false};
};

}  // namespace nemrix
