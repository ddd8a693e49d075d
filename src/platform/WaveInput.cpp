/*
 * Moves captured bytes into buffers the caller has queued, and holds the pointer to the installed
 * system that opens devices. A header passes through Prepare, AddBuffer, filling by Deliver and
 * then MarkHeadDone, which takes it off the queue; after that it can be queued again or
 * unprepared. One mutex guards the queue, the header flags and the capturing and closed states,
 * and it is released before the StartCapture, StopCapture and Release hooks run. The fake system
 * feeds its bytes through the same Deliver path and logs the calls it gets.
 */
#include "platform/WaveInput.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace nemrix::platform {

namespace {
std::atomic<WaveInputSystem*> g_system{nullptr};
}

WaveInputSystem& GetWaveInputSystem() {
    static NullWaveInputSystem null;
    WaveInputSystem* system = g_system.load();
    return system != nullptr ? *system : null;
}

void SetWaveInputSystem(WaveInputSystem* system) { g_system = system; }

std::unique_ptr<WaveInputDevice> NullWaveInputSystem::Open(int, const WaveFormat&, QString& error) {
    error = QStringLiteral("No wave-input device is present.");
    return nullptr;
}

// ---- the device's queue

void WaveInputDevice::Prepare(WaveHeader& header) {
    std::lock_guard lock(mutex_);
    header.Flags |= kWavePrepared;
}

bool WaveInputDevice::Unprepare(WaveHeader& header) {
    std::lock_guard lock(mutex_);
    // The queue holds a plain pointer to the header, so the caller must not take the buffer back
    // until it has left the queue.
    if ((header.Flags & kWaveInQueue) != 0) return false;
    header.Flags &= ~kWavePrepared;
    return true;
}

bool WaveInputDevice::AddBuffer(WaveHeader& header) {
    std::lock_guard lock(mutex_);
    // A zero-length buffer would count as full at once and come back done without a byte in it.
    if (closed_ || header.Data == nullptr || header.BufferLength == 0) return false;
    if ((header.Flags & kWavePrepared) == 0 || (header.Flags & kWaveInQueue) != 0) return false;
    // Other flags survive: a prepared and done header, 0x03, becomes prepared and queued, 0x12.
    header.Flags = (header.Flags & ~kWaveDone) | kWaveInQueue;
    header.BytesRecorded = 0;
    queue_.push_back(&header);
    return true;
}

uint32_t WaveInputDevice::Flags(const WaveHeader& header) const {
    std::lock_guard lock(mutex_);
    return header.Flags;
}

void WaveInputDevice::ClearFlags(WaveHeader& header, uint32_t flags) {
    std::lock_guard lock(mutex_);
    header.Flags &= ~flags;
}

uint32_t WaveInputDevice::BytesRecorded(const WaveHeader& header) const {
    std::lock_guard lock(mutex_);
    return header.BytesRecorded;
}

void WaveInputDevice::Read(const WaveHeader& header, std::size_t offset, void* out, std::size_t size) const {
    if (header.Data == nullptr || offset >= header.BufferLength) return;
    // The bound is the buffer's length, not the bytes recorded: 20 bytes asked for at offset 90 of
    // a 100-byte buffer copy 10, and the rest of out stays untouched.
    size = std::min<std::size_t>(size, header.BufferLength - offset);
    std::lock_guard lock(mutex_);
    std::memcpy(out, header.Data + offset, size);
}

// The caller holds the lock, which is not recursive, and has checked that the queue is not empty.
void WaveInputDevice::MarkHeadDone() {
    WaveHeader* head = queue_.front();
    queue_.pop_front();
    head->Flags = (head->Flags & ~kWaveInQueue) | kWaveDone;
}

void WaveInputDevice::Start() {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || capturing_) return;
        // Set before the device starts, because Deliver drops bytes that arrive while this is
        // false.
        capturing_ = true;
    }
    StartCapture();
}

bool WaveInputDevice::EndCapture() {
    bool was;
    {
        std::lock_guard lock(mutex_);
        was = capturing_;
        capturing_ = false;
    }
    // The device's own stop outside the lock: a device may wait there for bytes under way.
    if (was) StopCapture();
    return was;
}

void WaveInputDevice::Stop() {
    EndCapture();
    std::lock_guard lock(mutex_);
    // Deliver fills strictly from the front, so only the head can be partly filled.
    if (!queue_.empty() && queue_.front()->BytesRecorded > 0) MarkHeadDone();
}

bool WaveInputDevice::Capturing() const {
    std::lock_guard lock(mutex_);
    return capturing_;
}

// Buffers that got no bytes come back done too, with BytesRecorded 0, so done does not mean full
// here.
void WaveInputDevice::Reset() {
    EndCapture();
    std::lock_guard lock(mutex_);
    while (!queue_.empty()) MarkHeadDone();
}

void WaveInputDevice::Close() {
    Reset();
    {
        std::lock_guard lock(mutex_);
        // A second Close ends here, so Release runs once.
        if (closed_) return;
        closed_ = true;
    }
    Release();
}

void WaveInputDevice::Deliver(const char* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (!capturing_ || closed_) return;
    // One delivery may span buffers: with 6 of 8 bytes recorded and 5 arriving, 2 complete the
    // head and 3 go to the next buffer, or are dropped if there is none.
    while (size > 0 && !queue_.empty()) {
        WaveHeader* head = queue_.front();
        // The min keeps the unsigned subtraction from wrapping below zero.
        const std::size_t room = head->BufferLength - std::min(head->BufferLength, head->BytesRecorded);
        const std::size_t n = std::min(room, size);
        std::memcpy(head->Data + head->BytesRecorded, data, n);
        head->BytesRecorded += static_cast<uint32_t>(n);
        data += n;
        size -= n;
        if (head->BytesRecorded >= head->BufferLength) MarkHeadDone();
    }
}

// ---- the fake system

class FakeWaveInputSystem::Device final : public WaveInputDevice {
public:
    explicit Device(FakeWaveInputSystem& system) : system_(&system) {}
    ~Device() override {
        if (system_ != nullptr && system_->open_ == this) system_->open_ = nullptr;
    }
    void Feed(const std::vector<uint8_t>& bytes) {
        Deliver(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

protected:
    void StartCapture() override { Log("start"); }
    void StopCapture() override { Log("stop"); }
    void Release() override {
        Log("close");
        // A device opened later may have taken this place, and closing the older one must not
        // clear it.
        if (system_ != nullptr && system_->open_ == this) system_->open_ = nullptr;
        system_ = nullptr;
    }

private:
    friend class FakeWaveInputSystem;
    void Log(const char* call) {
        if (system_ != nullptr) system_->Calls.emplace_back(call);
    }

    FakeWaveInputSystem* system_;
};

FakeWaveInputSystem::FakeWaveInputSystem() { SetWaveInputSystem(this); }

FakeWaveInputSystem::~FakeWaveInputSystem() {
    if (open_ != nullptr) open_->system_ = nullptr;
    SetWaveInputSystem(nullptr);
}

std::unique_ptr<WaveInputDevice> FakeWaveInputSystem::Open(int id, const WaveFormat& format, QString& error) {
    // Logged before the checks, so failed openings appear in Calls as well.
    Calls.push_back("open " + std::to_string(id));
    LastFormat = format;
    // Looked up before the range check, so an id without a name can still fail with its own text.
    for (const auto& [failing, text] : Failing) {
        if (failing == id) {
            error = text;
            return nullptr;
        }
    }
    if (id < 0 || id >= static_cast<int>(Names.size())) {
        error = QStringLiteral("Bad device id.");
        return nullptr;
    }
    auto device = std::make_unique<Device>(*this);
    // Only a plain pointer for Capture; the caller owns the device, which clears the pointer when
    // closed or destroyed.
    open_ = device.get();
    return device;
}

void FakeWaveInputSystem::Capture(const std::vector<uint8_t>& bytes) {
    if (open_ != nullptr) open_->Feed(bytes);
}

void FakeWaveInputSystem::CaptureFrames(const std::vector<std::pair<int16_t, int16_t>>& frames) {
    std::vector<uint8_t> bytes;
    bytes.reserve(frames.size() * 4);
    for (const auto& [left, right] : frames) {
        for (int16_t sample : {left, right}) {
            // Going through unsigned makes the shift well defined for negative samples; the frame
            // (1, -2) becomes the bytes 01 00 FE FF.
            const auto u = static_cast<uint16_t>(sample);
            bytes.push_back(static_cast<uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    Capture(bytes);
}

}  // namespace nemrix::platform
