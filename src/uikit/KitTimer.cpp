#include "uikit/KitTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/Clock.h"
#include "platform/HandOver.h"
#include "uikit/KitStartup.h"

namespace nemrix {

// ---------------------------------------------------------------------------------------------
// Tick sources

namespace {

TKitTickSource* g_tickSource = nullptr;

TKitSystemTickSource& SystemTickSource() {
    static TKitSystemTickSource source;
    return source;
}

int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Next identifier after last that is neither 0 nor in use.
template <class Map>
uint32_t NextEventId(uint32_t& last, const Map& live) {
    do {
        ++last;
    } while (last == 0 || live.count(last) != 0);
    return last;
}

}  // namespace

TKitTickSource& GetTickSource() { return g_tickSource ? *g_tickSource : SystemTickSource(); }

void SetTickSource(TKitTickSource* source) { g_tickSource = source; }

TKitSystemTickSource::~TKitSystemTickSource() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        events_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

uint32_t TKitSystemTickSource::StartEvent(uint32_t periodMs, TickProc tick) {
    if (periodMs < kMinPeriodMs || periodMs > kMaxPeriodMs || !tick) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (quit_) return 0;
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return 0;
        }
    }
    const uint32_t id = NextEventId(lastId_, events_);
    const int64_t periodNs = int64_t(periodMs) * 1000000;
    events_.emplace(id, Event{periodNs, MonotonicNs() + periodNs, std::move(tick)});
    wake_.notify_one();  // the new deadline may come before the one the thread waits for
    return id;
}

void TKitSystemTickSource::KillEvent(uint32_t eventId) {
    std::unique_lock<std::mutex> lock(mutex_);
    events_.erase(eventId);
    // A tick of this event that runs now ends before this returns, unless it is the caller.
    if (std::this_thread::get_id() == thread_.get_id()) return;
    tickDone_.wait(lock, [&] { return runningId_ != eventId; });
}

void TKitSystemTickSource::Run() {
    // The least timer slack the kernel grants: wake-ups come as close to the deadline as it can.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (events_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto due = std::min_element(events_.begin(), events_.end(), [](const auto& a, const auto& b) {
            return a.second.nextNs < b.second.nextNs;
        });
        const int64_t now = MonotonicNs();
        Event& event = due->second;
        if (now < event.nextNs) {
            // An absolute deadline on CLOCK_MONOTONIC; arming or killing an event wakes it early.
            wake_.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(event.nextNs)));
            continue;
        }
        event.nextNs += event.periodNs;
        const int64_t behind = now - event.nextNs;
        if (behind > kMaxBacklogNs) event.nextNs += (behind / event.periodNs + 1) * event.periodNs;
        // The tick runs without the lock, so it may start and kill events itself; KillEvent from
        // another thread waits for it.
        const uint32_t id = due->first;
        runningId_ = id;
        TickProc tick = event.tick;
        lock.unlock();
        try {
            tick(id);
        } catch (...) {
            // A hand-over that failed (out of memory) loses this tick only.
        }
        tick = nullptr;
        lock.lock();
        runningId_ = 0;
        tickDone_.notify_all();
    }
}

FakeTickSource::FakeTickSource(platform::FakeClock* clock, uint32_t minPeriod, uint32_t maxPeriod)
    : clock_(clock), minPeriod_(minPeriod), maxPeriod_(maxPeriod) {}

uint32_t FakeTickSource::StartEvent(uint32_t periodMs, TickProc tick) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (exhausted_ || periodMs < minPeriod_ || periodMs > maxPeriod_ || periodMs == 0 || !tick) return 0;
    ++startCount_;
    const uint32_t id = NextEventId(lastId_, events_);
    events_.emplace(id, Event{periodMs, nowNs_ + int64_t(periodMs) * 1000000, std::move(tick)});
    return id;
}

void FakeTickSource::KillEvent(uint32_t eventId) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.erase(eventId);
}

void FakeTickSource::AdvanceNs(int64_t ns) {
    std::unique_lock<std::mutex> lock(mutex_);
    const int64_t target = nowNs_ + std::max<int64_t>(ns, 0);
    for (;;) {
        auto due = std::min_element(events_.begin(), events_.end(), [](const auto& a, const auto& b) {
            return a.second.nextNs < b.second.nextNs;
        });
        if (due == events_.end() || due->second.nextNs > target) break;
        if (clock_) clock_->AdvanceNs(due->second.nextNs - nowNs_);
        nowNs_ = due->second.nextNs;
        due->second.nextNs += int64_t(due->second.periodMs) * 1000000;
        const uint32_t id = due->first;
        TickProc tick = due->second.tick;  // the entry may go while the tick runs
        // The tick runs without the lock: it may start and kill events, and another thread may.
        lock.unlock();
        tick(id);
        lock.lock();
    }
    if (clock_) clock_->AdvanceNs(target - nowNs_);
    nowNs_ = target;
}

bool FakeTickSource::Fire(uint32_t eventId) {
    TickProc tick;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = events_.find(eventId);
        if (it == events_.end()) return false;
        tick = it->second.tick;
    }
    tick(eventId);
    return true;
}

void FakeTickSource::SetExhausted(bool exhausted) {
    std::lock_guard<std::mutex> lock(mutex_);
    exhausted_ = exhausted;
}

int FakeTickSource::LiveEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(events_.size());
}

uint32_t FakeTickSource::PeriodOf(uint32_t eventId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = events_.find(eventId);
    return it == events_.end() ? 0 : it->second.periodMs;
}

int64_t FakeTickSource::NowNs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return nowNs_;
}

int FakeTickSource::StartCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return startCount_;
}

// ---------------------------------------------------------------------------------------------
// Worker of thread mode

struct TKitThreadedTimer::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool terminated = false;  // written by the owner's thread under the mutex
    TKitHiTimer* owner;       // valid while not terminated
    uint32_t intervalMs = 1000;
    TThreadPriority priority = TThreadPriority::tpNormal;
};

namespace {

// Per-thread nice values: lowering always works, raising needs the privilege and is skipped without.
void ApplyThreadPriority(TThreadPriority priority) {
    int nice = 0;
    switch (priority) {
        case TThreadPriority::tpIdle: nice = 19; break;
        case TThreadPriority::tpLowest: nice = 10; break;
        case TThreadPriority::tpLower: nice = 5; break;
        case TThreadPriority::tpNormal: nice = 0; break;
        case TThreadPriority::tpHigher: nice = -5; break;
        case TThreadPriority::tpHighest: nice = -10; break;
        case TThreadPriority::tpTimeCritical: nice = -20; break;
    }
    if (nice != 0) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

// A call that the worker hands to the owner's thread and waits for.
struct SynchronizedCall {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    void Finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [&] { return done; });
    }
};

// Ends the wait for a call when the last reference to it goes.
class CallDone {
public:
    explicit CallDone(std::shared_ptr<SynchronizedCall> call) : call_(std::move(call)) {}
    ~CallDone() { call_->Finish(); }
    CallDone(const CallDone&) = delete;
    CallDone& operator=(const CallDone&) = delete;

private:
    std::shared_ptr<SynchronizedCall> call_;
};

}  // namespace

void TKitThreadedTimer::Run(const std::shared_ptr<Shared>& s) {
    ApplyThreadPriority(s->priority);
    std::unique_lock<std::mutex> lock(s->mutex);
    while (!s->terminated) {
        s->wake.wait_for(lock, std::chrono::milliseconds(s->intervalMs), [&] { return s->terminated; });
        if (s->terminated) break;
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || QCoreApplication::closingDown()) continue;
        if (!s->owner->Enabled()) continue;
        if (s->owner->Synchronize()) {
            // The owner's thread runs the call while this one waits; terminated is checked again
            // there, in the thread that sets it. The wait ends when the call's captures are freed:
            // after the call, or without it when the application drops the call.
            lock.unlock();
            auto call = std::make_shared<SynchronizedCall>();
            auto done = std::make_shared<CallDone>(call);
            platform::PostToApplication([s, done] {
                if (!s->terminated && s->owner->Enabled()) s->owner->CallHandler();
            });
            done.reset();
            call->Wait();
            lock.lock();
        } else {
            s->owner->CallHandler();  // under the mutex: Terminate waits for the call to end
        }
    }
}

TKitThreadedTimer::TKitThreadedTimer(TKitHiTimer* owner) : shared_(std::make_shared<Shared>()) {
    shared_->owner = owner;
}

TKitThreadedTimer::~TKitThreadedTimer() { Terminate(); }

void TKitThreadedTimer::SetInterval(uint32_t ms) { shared_->intervalMs = ms; }

void TKitThreadedTimer::SetPriority(TThreadPriority priority) { shared_->priority = priority; }

void TKitThreadedTimer::Resume() {
    if (started_) return;
    try {
        std::thread(&TKitThreadedTimer::Run, shared_).detach();  // ends by itself once terminated
    } catch (const std::system_error&) {
        throw EOutOfResources("Nicht gen\xFCgend Timer verf\xFCgbar");
    }
    started_ = true;
}

void TKitThreadedTimer::Terminate() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->terminated = true;
    }
    shared_->wake.notify_all();
}

// ---------------------------------------------------------------------------------------------
// TKitHiTimer

namespace {

const QEvent::Type kTickEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TickEvent final : public QEvent {
public:
    explicit TickEvent(uint32_t id) : QEvent(kTickEvent), eventId(id) {}
    const uint32_t eventId;
};

}  // namespace

// The hidden receiver of the ticks; lives in the thread that armed event mode.
class TKitHiTimer::TickWindow final : public QObject {
public:
    explicit TickWindow(TKitHiTimer* timer)
        : timer_(timer), handOver_(platform::THandOverQueue::ForCurrentThread()) {}
    ~TickWindow() override {
        if (handOver_) handOver_->Discard(this);
    }
    // Runs on the tick source's thread: hands the tick to this object's thread, where it is posted
    // to this object. The GUI thread takes it through the hand-over queue; another thread through
    // Qt's queue directly.
    void HandOver(uint32_t id) {
        if (handOver_) {
            handOver_->Post(this, [this, id] { QCoreApplication::postEvent(this, new TickEvent(id)); });
        } else {
            platform::PostHandOverEvent(this, new TickEvent(id));
        }
    }
    bool event(QEvent* e) override {
        if (!handOver_) platform::ReceiveHandOver();  // posted by another thread: before e is read
        if (e->type() != kTickEvent) return QObject::event(e);
        if (timer_) timer_->TimerWndProc(static_cast<TickEvent*>(e)->eventId);
        return true;
    }
    TKitHiTimer* timer_;
    platform::THandOverQueue* const handOver_;  // the GUI thread's queue when this lives there
};

TKitHiTimer::TKitHiTimer(QObject* owner) : TKitHiTimer(owner, 1000) {}

TKitHiTimer::TKitHiTimer(QObject* owner, uint16_t interval)
    : TKitCustomComponent(owner), source_(GetTickSource()), interval_(interval) {
    minPeriod_ = source_.MinPeriod();
    maxPeriod_ = source_.MaxPeriod();
}

TKitHiTimer::~TKitHiTimer() {
    Destroying();
    StopTicking();
    onTimer_ = nullptr;
    enabled_ = false;
    ReleaseWindow();
}

void TKitHiTimer::SetEnabled(bool value) {
    if (value == enabled_.load()) return;
    enabled_ = value;
    UpdateTimer();
}

void TKitHiTimer::SetInterval(uint32_t value) {
    if (value == interval_) return;
    if (value < minPeriod_)
        value = minPeriod_;
    else if (value > maxPeriod_)
        value = maxPeriod_;
    interval_ = value;
    UpdateTimer();
}

void TKitHiTimer::SetOnTimer(TNotifyEvent handler) {
    StopTicking();  // a worker calling the old handler finishes before it is replaced
    onTimer_ = std::move(handler);
    UpdateTimer();
}

void TKitHiTimer::SetUseThread(bool value) {
    if (value == useThread_) return;
    useThread_ = value;
    UpdateTimer();
}

void TKitHiTimer::SetThreadPriority(TThreadPriority value) {
    if (value == priority_) return;
    priority_ = value;
    if (useThread_) UpdateTimer();
}

void TKitHiTimer::DoTimer() {
    if (!onTimer_) return;
    TNotifyEvent handler = onTimer_;  // the handler may replace OnTimer while it runs
    handler(this);
}

void TKitHiTimer::StopTicking() {
    if (worker_) {
        worker_->Terminate();
        worker_.reset();
    }
    if (eventId_ != 0) {
        source_.KillEvent(eventId_);
        eventId_ = 0;
    }
}

void TKitHiTimer::ReleaseWindow() {
    if (!window_) return;
    window_->timer_ = nullptr;
    if (inHandler_)
        window_.release()->deleteLater();  // its event handler is still on the stack
    else
        window_.reset();
}

void TKitHiTimer::UpdateTimer() {
    if (IsDesigning()) return;
    StopTicking();
    if (IsDestroying()) return;

    if (useThread_) {
        ReleaseWindow();
        if (enabled_ && onTimer_) {
            platform::THandOverQueue::ForCurrentThread();  // made here, where synchronized calls go
            auto worker = std::make_unique<TKitThreadedTimer>(this);
            worker->SetInterval(interval_);
            worker->SetPriority(priority_);
            errorReported_ = false;
            worker->Resume();
            worker_ = std::move(worker);
        }
        return;
    }

    if (!window_) window_ = std::make_unique<TickWindow>(this);
    if (interval_ != 0 && enabled_ && onTimer_) {
        TickWindow* window = window_.get();
        // Runs on the tick source's thread: only hands the tick over. The event is killed before
        // the window goes, so the window outlives every call.
        eventId_ = source_.StartEvent(interval_, [window](uint32_t id) { window->HandOver(id); });
        inHandler_ = false;
        errorReported_ = false;
        if (eventId_ == 0) throw EOutOfResources("Nicht gen\xFCgend Timer verf\xFCgbar");
    }
}

void TKitHiTimer::TimerWndProc(uint32_t eventId) {
    if (eventId == 0 || eventId != eventId_) return;  // a tick of a killed or replaced event
    if (inHandler_) return;                           // the handler is processing events: dropped
    inHandler_ = true;
    if (CallHandler()) inHandler_ = false;
}

bool TKitHiTimer::CallHandler() {
    QPointer<TKitHiTimer> alive(this);
    std::exception_ptr error;
    try {
        DoTimer();
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive) {  // the handler freed the timer
        if (error) HandleApplicationException(error);
        return false;
    }
    // Reported while the in-handler flag is still set, so a message box's event loop drops ticks.
    if (error) ReportHandlerError(error);
    return true;
}

void TKitHiTimer::ReportHandlerError(std::exception_ptr error) {
    if (errorReported_.exchange(true)) return;  // once per arming: a failing handler does not flood
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        HandleApplicationException(error);
        return;
    }
    platform::PostToApplication([error] { HandleApplicationException(error); });
}

}  // namespace nemrix
