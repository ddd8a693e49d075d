/*
 * Imitates a serial port in memory, with its output lines wired back to its own status inputs. A
 * ScopedFakeSerialDevice installs an open hook; each open of one of its paths creates a fake,
 * keeps it in a shared list and gives the caller a wrapper that forwards to it. The fake can
 * therefore still be examined after the port has closed its wrapper, until the guard goes. A mutex
 * guards each fake's state, since one thread may sleep in WaitEvent while others set lines, move
 * bytes or cancel the wait.
 */
#include "platform/FakeSerialDevice.h"

#include <algorithm>
#include <cstring>

namespace nemrix::platform {

FakeSerialDevice::FakeSerialDevice(std::string path) : SerialDevice(std::move(path), false) {}

std::vector<uint32_t> FakeSerialDevice::EscapeCalls() const {
    std::lock_guard lock(mutex_);
    return escapes_;
}

void FakeSerialDevice::ClearEscapeCalls() {
    std::lock_guard lock(mutex_);
    escapes_.clear();
}

std::string FakeSerialDevice::Written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

// Queues bytes for Read and GetStatus. It does not wake WaitEvent, which ends only by cancelling.
void FakeSerialDevice::Receive(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    received_ += bytes;
}

// Returns the last state set, but with the DTR and RTS control fields rebuilt from the present
// line levels. After SetState has enabled DTR and kClrDtr has dropped it, the DTR field reads as
// zero.
int FakeSerialDevice::GetState(SerialState& state) {
    std::lock_guard lock(mutex_);
    state = state_;
    const bool handshake = (state_.flags & kFlagRtsControlMask) == kFlagRtsHandshake;
    // Under RTS handshake the RTS field is kept, because it names a mode there and not a level.
    state.flags &= ~(kFlagDtrControlMask | (handshake ? 0u : kFlagRtsControlMask));
    if (dtr_) state.flags |= kFlagDtrEnable;
    if (!handshake && rts_) state.flags |= kFlagRtsEnable;
    return 0;
}

// Stores the state and moves the lines as its control fields ask. Only real changes of level are
// counted, so setting the same state twice adds two to the writes but nothing more to the moves.
int FakeSerialDevice::SetState(const SerialState& state) {
    std::lock_guard lock(mutex_);
    state_ = state;
    ++stateWrites_;
    // Any DTR control value other than zero raises the line.
    const bool dtr = (state.flags & kFlagDtrControlMask) != 0;
    if (dtr != dtr_) {
        dtr_ = dtr;
        ++linesMovedByState_;
    }
    const uint32_t rtsControl = state.flags & kFlagRtsControlMask;
    // With CTS output flow or RTS handshake on, the RTS level stays where it was, though the new
    // flags are stored.
    if (!(state.flags & kFlagOutxCtsFlow) && rtsControl != kFlagRtsHandshake) {
        const bool rts = rtsControl != 0;
        if (rts != rts_) {
            rts_ = rts;
            ++linesMovedByState_;
        }
    }
    return 0;
}

int FakeSerialDevice::StateWrites() const {
    std::lock_guard lock(mutex_);
    return stateWrites_;
}

int FakeSerialDevice::LinesMovedByState() const {
    std::lock_guard lock(mutex_);
    return linesMovedByState_;
}

int FakeSerialDevice::Read(void* buffer, uint32_t count, uint32_t& got) {
    std::lock_guard lock(mutex_);
    // Does not wait: with 10 bytes queued, a count of 4 takes the first four and leaves six, and
    // an empty queue gives 0 bytes and still success.
    got = static_cast<uint32_t>(std::min<std::size_t>(count, received_.size()));
    std::memcpy(buffer, received_.data(), got);
    received_.erase(0, got);
    return 0;
}

int FakeSerialDevice::GetStatus(SerialStatus& status) {
    std::lock_guard lock(mutex_);
    status = SerialStatus{};
    status.inQue = static_cast<uint32_t>(received_.size());
    return 0;
}

int FakeSerialDevice::Purge(uint32_t flags) {
    std::lock_guard lock(mutex_);
    // Only the receive queue is emptied; what was written stays on record, and the other flags
    // have no effect.
    if (flags & kPurgeRxClear) received_.clear();
    return 0;
}

int FakeSerialDevice::ModemStatusReads() const {
    std::lock_guard lock(mutex_);
    return statusReads_;
}

bool FakeSerialDevice::Dtr() const {
    std::lock_guard lock(mutex_);
    return dtr_;
}

bool FakeSerialDevice::Rts() const {
    std::lock_guard lock(mutex_);
    return rts_;
}

bool FakeSerialDevice::Break() const {
    std::lock_guard lock(mutex_);
    return break_;
}

// Each call is recorded, even one with a function that moves no line. Moves made here are not
// counted by LinesMovedByState().
int FakeSerialDevice::EscapeFunction(uint32_t function) {
    std::lock_guard lock(mutex_);
    escapes_.push_back(function);
    switch (function) {
        case kSetRts: rts_ = true; break;
        case kClrRts: rts_ = false; break;
        case kSetDtr: dtr_ = true; break;
        case kClrDtr: dtr_ = false; break;
        case kSetBreak: break_ = true; break;
        case kClrBreak: break_ = false; break;
        default: break;
    }
    return 0;
}

int FakeSerialDevice::GetModemStatus(uint32_t& bits) {
    std::lock_guard lock(mutex_);
    ++statusReads_;
    bits = 0;
    // The loopback: RTS shows as CTS, and DTR as DSR, RLSD and ring together. So with only DTR
    // raised, three bits are set and CTS is clear.
    if (rts_) bits |= kMsCtsOn;
    if (dtr_) bits |= kMsDsrOn | kMsRlsdOn | kMsRingOn;
    return 0;
}

SerialWriteResult FakeSerialDevice::Write(const void* buffer, uint32_t count, uint32_t /*timeoutMs*/) {
    std::lock_guard lock(mutex_);
    // Takes the whole buffer at once, so the timeout plays no part. Written() gives all writes
    // joined, without their boundaries.
    written_.append(static_cast<const char*>(buffer), count);
    return {count, true, 0};
}

SerialDevice::WaitResult FakeSerialDevice::WaitEvent(uint32_t /*mask*/, uint32_t& events) {
    events = 0;
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping and after each wake-up, so a cancel that came first
    // is not missed and a spurious wake-up does not end the wait. The flag stays set, so later
    // waits return at once too.
    wake_.wait(lock, [this] { return cancelled_; });
    return WaitResult::Cancelled;
}

void FakeSerialDevice::CancelWait() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex; otherwise a waiter could test the old flag, miss the notification
        // and sleep on.
        cancelled_ = true;
    }
    wake_.notify_all();
}

void FakeSerialDevice::Shutdown() { CancelWait(); }

namespace {

// The port object owns what Open returns; the fake itself lives in the guard's hand-out, so a
// wrapper forwards to the last device opened.
class SharedFakeDevice final : public SerialDevice {
public:
    explicit SharedFakeDevice(std::shared_ptr<FakeSerialDevice> device)
        : SerialDevice(device->Path(), false), device_(std::move(device)) {}
    int GetState(SerialState& state) override { return device_->GetState(state); }
    int SetState(const SerialState& state) override { return device_->SetState(state); }
    // Nothing to forward, since the fake's Read returns at once anyway.
    int SetReadsReturnAtOnce() override { return 0; }
    int Read(void* buffer, uint32_t count, uint32_t& got) override { return device_->Read(buffer, count, got); }
    int GetStatus(SerialStatus& status) override { return device_->GetStatus(status); }
    int Purge(uint32_t flags) override { return device_->Purge(flags); }
    int EscapeFunction(uint32_t function) override { return device_->EscapeFunction(function); }
    int GetModemStatus(uint32_t& bits) override { return device_->GetModemStatus(bits); }
    SerialWriteResult Write(const void* buffer, uint32_t count, uint32_t timeoutMs) override {
        return device_->Write(buffer, count, timeoutMs);
    }
    WaitResult WaitEvent(uint32_t mask, uint32_t& events) override { return device_->WaitEvent(mask, events); }
    void CancelWait() override { device_->CancelWait(); }
    void Shutdown() override { device_->Shutdown(); }
    // Ends a pending wait without destroying the fake, which the shared list still holds.
    ~SharedFakeDevice() override { device_->Shutdown(); }

private:
    std::shared_ptr<FakeSerialDevice> device_;
};

// One list for all guards. Its shared ownership keeps the raw pointers in the guards valid after
// the wrappers are gone.
std::vector<std::shared_ptr<FakeSerialDevice>>& Opened() {
    static std::vector<std::shared_ptr<FakeSerialDevice>> devices;
    return devices;
}

}  // namespace

// Fakes a single path. It does not fill paths_, the list that Device(path) and Opens(path) search.
ScopedFakeSerialDevice::ScopedFakeSerialDevice(const std::string& path) : path_(path) {
    // The hook captures this, so the guard must stay at its address until its destructor takes the
    // hook away.
    SerialDevice::SetOpenHook([this](const std::string& opened, int& /*error*/) -> std::unique_ptr<SerialDevice> {
        // Another path gets nullptr, with the error value untouched.
        if (opened != path_) return nullptr;
        auto device = std::make_shared<FakeSerialDevice>(opened);
        Opened().push_back(device);
        device_ = device.get();
        all_.push_back(device_);
        ++opens_;
        return std::make_unique<SharedFakeDevice>(device);
    });
}

ScopedFakeSerialDevice::ScopedFakeSerialDevice(std::vector<std::string> paths)
    : paths_(std::move(paths)), opened_(paths_.size()) {
    SerialDevice::SetOpenHook([this](const std::string& opened, int& /*error*/) -> std::unique_ptr<SerialDevice> {
        const auto at = std::find(paths_.begin(), paths_.end(), opened);
        if (at == paths_.end()) return nullptr;
        auto device = std::make_shared<FakeSerialDevice>(opened);
        Opened().push_back(device);
        // opened_ runs parallel to paths_. If a path is listed twice, the search stops at the
        // first, so its entry gets all the opens.
        TOpened& entry = opened_[static_cast<std::size_t>(at - paths_.begin())];
        // A second open replaces the pointer and raises the count to 2; the earlier fake stays
        // reachable through all_.
        entry.device = device.get();
        ++entry.opens;
        device_ = device.get();
        all_.push_back(device_);
        ++opens_;
        return std::make_unique<SharedFakeDevice>(device);
    });
}

FakeSerialDevice* ScopedFakeSerialDevice::Device(const std::string& path) const {
    const auto at = std::find(paths_.begin(), paths_.end(), path);
    return at == paths_.end() ? nullptr : opened_[static_cast<std::size_t>(at - paths_.begin())].device;
}

int ScopedFakeSerialDevice::Opens(const std::string& path) const {
    const auto at = std::find(paths_.begin(), paths_.end(), path);
    return at == paths_.end() ? 0 : opened_[static_cast<std::size_t>(at - paths_.begin())].opens;
}

ScopedFakeSerialDevice::~ScopedFakeSerialDevice() {
    // The hook goes first, so that no later open runs it with a dead guard. Clearing the list then
    // ends the life of each fake no wrapper holds, and pointers taken from the guard must not be
    // used afterwards.
    SerialDevice::SetOpenHook(nullptr);
    Opened().clear();
}

}  // namespace nemrix::platform
