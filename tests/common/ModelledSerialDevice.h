#pragma once
// The skeleton of a serial device that a test models (a chip on the lines, a port whose queue never
// empties): it keeps the line settings it is given, receives nothing, has empty queues, takes
// every write and escape function, answers a modem status of 0, and its event wait blocks until
// it is cancelled. A model overrides what it plays; tests hand it out through
// platform::SerialDevice::SetOpenHook.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/SerialDevice.h"

namespace nemrix::test {

class TModelledSerialDevice : public platform::SerialDevice {
public:
    explicit TModelledSerialDevice(const std::string& path) : SerialDevice(path, false) {}

    int GetState(platform::SerialState& state) override {
        state = state_;
        return 0;
    }
    int SetState(const platform::SerialState& state) override {
        state_ = state;
        return 0;
    }
    int SetReadsReturnAtOnce() override { return 0; }
    int Read(void*, uint32_t, uint32_t& got) override {
        got = 0;
        return 0;
    }
    int GetStatus(platform::SerialStatus& status) override {
        status = {};
        return 0;
    }
    int Purge(uint32_t) override { return 0; }
    int EscapeFunction(uint32_t) override { return 0; }
    int GetModemStatus(uint32_t& bits) override {
        bits = 0;
        return 0;
    }
    platform::SerialWriteResult Write(const void*, uint32_t count, uint32_t) override { return {count, true, 0}; }
    WaitResult WaitEvent(uint32_t, uint32_t& events) override {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return cancelled_; });
        events = 0;
        return WaitResult::Cancelled;
    }
    void CancelWait() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        wake_.notify_all();
    }
    void Shutdown() override { CancelWait(); }

private:
    platform::SerialState state_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
};

// A port whose transmit queue never empties (it reports one byte still queued, or the count
// given); it keeps what is written.
class TFullQueueDevice final : public TModelledSerialDevice {
public:
    TFullQueueDevice(const std::string& path, std::string* written, uint32_t queued = 1)
        : TModelledSerialDevice(path), written_(written), queued_(queued) {}
    int GetStatus(platform::SerialStatus& status) override {
        status = {};
        status.outQue = queued_;
        return 0;
    }
    platform::SerialWriteResult Write(const void* buffer, uint32_t count, uint32_t) override {
        written_->append(static_cast<const char*>(buffer), count);
        return {count, true, 0};
    }

private:
    std::string* written_;
    uint32_t queued_;
};

}  // namespace nemrix::test
