#pragma once
// Capturing sound from a wave-input device. The system lists its capture devices by their
// descriptions and opens one with a wave format. An open device fills a queue of buffers that the
// caller owns: the caller prepares a buffer, adds it to the queue, and the device fills the queued
// buffers in queue order, marking each one done when it is full (or when capture stops). The caller
// polls the done flags; no callback reaches it. Captured bytes may arrive on another thread, so the
// buffers' flags and fill levels change only under the device's lock and are read through it. With
// no buffer queued, captured bytes are dropped. After Close returns the device holds no reference
// to any buffer.
//
// Until a system is installed the null system answers, which has no devices; the program installs
// the Qt Multimedia one (platform/ui/QtWaveInput.h), tests a FakeWaveInputSystem.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nemrix::platform {

struct WaveFormat {
    uint16_t FormatTag = 1;  // PCM
    uint16_t Channels = 2;
    uint32_t SamplesPerSec = 44100;
    uint32_t AvgBytesPerSec = 176400;
    uint16_t BlockAlign = 4;
    uint16_t BitsPerSample = 16;
};

// Header flags.
inline constexpr uint32_t kWaveDone = 0x01;
inline constexpr uint32_t kWavePrepared = 0x02;
inline constexpr uint32_t kWaveInQueue = 0x10;

// One capture buffer: Data and BufferLength are the caller's; the device fills BytesRecorded and
// Flags (read them through the device while it is open).
struct WaveHeader {
    uint8_t* Data = nullptr;
    uint32_t BufferLength = 0;
    uint32_t BytesRecorded = 0;
    uint32_t Flags = 0;
    uint32_t Loops = 0;
};

class WaveInputDevice {
public:
    virtual ~WaveInputDevice() = default;
    WaveInputDevice(const WaveInputDevice&) = delete;
    WaveInputDevice& operator=(const WaveInputDevice&) = delete;

    // Marks the header prepared (a header in the queue stays as it is).
    void Prepare(WaveHeader& header);
    // Clears the prepared flag; false, and nothing changed, while the header is queued.
    bool Unprepare(WaveHeader& header);
    // Queues a prepared header: done flag cleared, nothing recorded yet. False for a header that is
    // not prepared, has no memory, or is queued already.
    bool AddBuffer(WaveHeader& header);
    uint32_t Flags(const WaveHeader& header) const;
    void ClearFlags(WaveHeader& header, uint32_t flags);
    uint32_t BytesRecorded(const WaveHeader& header) const;
    // Copies bytes out of a buffer (the part inside it), under the lock: a queued buffer may be
    // filled while it is read.
    void Read(const WaveHeader& header, std::size_t offset, void* out, std::size_t size) const;

    // Starts and stops capturing. Stop marks the buffer being filled done when it holds bytes; the
    // empty queued ones stay queued.
    void Start();
    void Stop();
    bool Capturing() const;
    // Stops capturing and hands back every queued buffer marked done.
    void Reset();
    // Resets and lets the device go; afterwards no captured byte reaches any buffer.
    void Close();

protected:
    WaveInputDevice() = default;
    // Captured bytes (from any thread): into the queued buffers in queue order; dropped without
    // one, or while not capturing.
    void Deliver(const char* data, std::size_t size);
    // The device's own start, stop (only while capturing) and release.
    virtual void StartCapture() = 0;
    virtual void StopCapture() = 0;
    virtual void Release() = 0;

private:
    void MarkHeadDone();  // under the lock
    bool EndCapture();    // capturing ends: whether it ran

    mutable std::mutex mutex_;
    std::deque<WaveHeader*> queue_;
    bool capturing_ = false;
    bool closed_ = false;
};

class WaveInputSystem {
public:
    virtual ~WaveInputSystem() = default;
    // The capture devices' descriptions, in device order.
    virtual std::vector<QString> DeviceNames() = 0;
    // Opens device `id` (0-based) with the format: the device, or nullptr with the error text.
    virtual std::unique_ptr<WaveInputDevice> Open(int id, const WaveFormat& format, QString& error) = 0;
};

// The system in force (the null system unless one was installed).
WaveInputSystem& GetWaveInputSystem();
// Installs a system; nullptr restores the null system. The caller keeps ownership.
void SetWaveInputSystem(WaveInputSystem* system);

class NullWaveInputSystem final : public WaveInputSystem {
public:
    std::vector<QString> DeviceNames() override { return {}; }
    std::unique_ptr<WaveInputDevice> Open(int id, const WaveFormat& format, QString& error) override;
};

// ---- for tests

// Devices the test names; opening one logs "open <id>" (and a failing one gives its error text),
// the devices log "start", "stop" (when capturing ends) and "close". Capture() hands bytes to the device open
// last, as a sound card would. Installs itself for its lifetime.
class FakeWaveInputSystem final : public WaveInputSystem {
public:
    FakeWaveInputSystem();
    ~FakeWaveInputSystem() override;
    FakeWaveInputSystem(const FakeWaveInputSystem&) = delete;
    FakeWaveInputSystem& operator=(const FakeWaveInputSystem&) = delete;

    std::vector<QString> DeviceNames() override { return Names; }
    std::unique_ptr<WaveInputDevice> Open(int id, const WaveFormat& format, QString& error) override;

    // Captured bytes for the device open last (dropped when none is open).
    void Capture(const std::vector<uint8_t>& bytes);
    // Captured stereo frames of 16-bit samples, left then right.
    void CaptureFrames(const std::vector<std::pair<int16_t, int16_t>>& frames);

    std::vector<QString> Names;
    // Error texts by device id: opening such a device fails with the text.
    std::vector<std::pair<int, QString>> Failing;
    std::vector<std::string> Calls;
    WaveFormat LastFormat;

private:
    class Device;
    friend class Device;
    Device* open_ = nullptr;
};

}  // namespace nemrix::platform
