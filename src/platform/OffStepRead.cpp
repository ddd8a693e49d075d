#include "platform/OffStepRead.h"

#include <condition_variable>
#include <mutex>

namespace nemrix::platform {

// Shared by the owner and the thread, so that a thread still inside a read outlives its owner.
struct OffStepRead::State {
    std::mutex mutex;
    std::condition_variable wake;
    Reader reader;
    std::chrono::milliseconds interval{0};
    std::optional<std::string> value;
    std::chrono::steady_clock::time_point readAt;
    bool wanted = false;   // a read is asked for
    bool reading = false;  // the thread is inside the reader
    bool stop = false;
};

OffStepRead::OffStepRead(Reader reader, std::chrono::milliseconds interval) : state_(std::make_shared<State>()) {
    state_->reader = std::move(reader);
    state_->interval = interval;
    state_->wanted = true;
    thread_ = std::thread([state = state_] { ReadLoop(state); });
}

OffStepRead::~OffStepRead() {
    bool reading = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stop = true;
        reading = state_->reading;
    }
    state_->wake.notify_all();
    // An idle thread sees the stop at once; one inside a read (a hanging desktop) is left to end
    // by itself with the state it shares.
    if (reading) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

std::optional<std::string> OffStepRead::Latest() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (!state_->reading && !state_->wanted &&
        (!state_->value || std::chrono::steady_clock::now() - state_->readAt >= state_->interval)) {
        state_->wanted = true;
        lock.unlock();
        state_->wake.notify_one();
        lock.lock();
    }
    return state_->value;
}

void OffStepRead::ReadLoop(const std::shared_ptr<State>& state) {
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stop || state->wanted; });
        if (state->stop) return;
        state->reading = true;
        lock.unlock();
        std::string value = state->reader();
        lock.lock();
        state->reading = false;
        state->wanted = false;
        state->value = std::move(value);
        state->readAt = std::chrono::steady_clock::now();
    }
}

}  // namespace nemrix::platform
