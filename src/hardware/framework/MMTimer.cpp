#include "hardware/framework/MMTimer.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "uikit/KitTimer.h"

namespace nemrix {

// What the tick and the timer share; a tick event that outlives its timer (killed from inside
// its own handler while the timer was freed) finds no owner and does nothing.
struct TMMTimer::Shared {
    std::mutex mutex;
    std::condition_variable idle;
    TMMTimer* owner = nullptr;
    THandler handler;
    bool enabled = false;
    uint32_t eventId = 0;       // the live event, 0 = none
    bool inHandler = false;
    std::thread::id handlerThread;
    TKitTickSource* source = nullptr;

    // With the mutex held: waits until no handler runs, unless the caller is that handler.
    void WaitIdle(std::unique_lock<std::mutex>& lock) {
        idle.wait(lock, [this] { return !inHandler || handlerThread == std::this_thread::get_id(); });
    }
};

TMMTimer::TMMTimer() : shared_(std::make_shared<Shared>()) { shared_->owner = this; }

TMMTimer::~TMMTimer() {
    Stop();
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->owner = nullptr;
}

bool TMMTimer::Enabled() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->enabled;
}

bool TMMTimer::Running() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->eventId != 0;
}

void TMMTimer::SetEnabled(bool value) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->enabled = value;
    }
    if (value) {
        Start();
    } else {
        Stop();
    }
}

void TMMTimer::SetInterval(uint32_t value) {
    interval_ = value;
    if (Enabled()) Start();
}

void TMMTimer::SetResolution(uint32_t value) {
    resolution_ = value;
    if (Enabled()) Start();
}

void TMMTimer::SetOnTimer(THandler handler) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->handler = std::move(handler);
}

void TMMTimer::Start() {
    Stop();
    TKitTickSource& source = GetTickSource();
    std::weak_ptr<Shared> weak = shared_;
    const uint32_t id = source.StartEvent(interval_, [weak](uint32_t eventId) {
        std::shared_ptr<Shared> shared = weak.lock();
        if (!shared) return;
        std::unique_lock<std::mutex> lock(shared->mutex);
        if (shared->owner == nullptr || shared->eventId != eventId || !shared->handler || shared->inHandler) return;
        shared->inHandler = true;
        shared->handlerThread = std::this_thread::get_id();
        THandler handler = shared->handler;
        TMMTimer* owner = shared->owner;
        lock.unlock();
        try {
            handler(*owner);
        } catch (...) {
            // The handler's own failure loses this tick only.
        }
        lock.lock();
        shared->inHandler = false;
        shared->idle.notify_all();
    });
    if (id == 0) throw EMMTimer("Unable to start multimedia timer.");
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->eventId = id;
    shared_->source = &source;
}

void TMMTimer::Stop() {
    uint32_t id;
    TKitTickSource* source;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        id = shared_->eventId;
        source = shared_->source;
        shared_->eventId = 0;  // later ticks of that event do nothing
        if (id == 0) return;
        shared_->WaitIdle(lock);
    }
    source->KillEvent(id);
}

}  // namespace nemrix
