#pragma once
// A serial device in memory: what is written is kept, what the test hands in is read, and every
// line call (escape function) is recorded. It serves ports that a pseudo-terminal cannot stand
// for (modem lines); installed through SerialDevice::SetOpenHook for one device path or more.
//
// The modem lines behave as with a loopback plug on the connector: RTS drives CTS, DTR drives
// DSR, DCD and RI. DTR and RTS start raised, as a real port opens; break starts cleared. As on a
// real port, writing the line settings raises or drops DTR and RTS as their flags say (RTS stays
// with the driver under hardware handshake), and reading them reports the lines as they stand.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SerialDevice.h"

namespace nemrix::platform {

class FakeSerialDevice final : public SerialDevice {
public:
    explicit FakeSerialDevice(std::string path);

    // The escape functions called so far (kSetRts, kClrDtr ...), in order.
    std::vector<uint32_t> EscapeCalls() const;
    void ClearEscapeCalls();
    // How often the modem status was read.
    int ModemStatusReads() const;
    // How often the line settings were written, and how often such a write moved DTR or RTS.
    int StateWrites() const;
    int LinesMovedByState() const;
    // The lines as last set by the escape functions or the line settings.
    bool Dtr() const;
    bool Rts() const;
    bool Break() const;
    // Bytes written so far.
    std::string Written() const;
    // Bytes for the receive queue.
    void Receive(const std::string& bytes);

    int GetState(SerialState& state) override;
    int SetState(const SerialState& state) override;
    int SetReadsReturnAtOnce() override { return 0; }
    int Read(void* buffer, uint32_t count, uint32_t& got) override;
    int GetStatus(SerialStatus& status) override;
    int Purge(uint32_t flags) override;
    int EscapeFunction(uint32_t function) override;
    int GetModemStatus(uint32_t& bits) override;
    SerialWriteResult Write(const void* buffer, uint32_t count, uint32_t timeoutMs) override;
    WaitResult WaitEvent(uint32_t mask, uint32_t& events) override;
    void CancelWait() override;
    void Shutdown() override;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    SerialState state_;
    std::string received_;
    std::string written_;
    std::vector<uint32_t> escapes_;
    int statusReads_ = 0;
    int stateWrites_ = 0;
    int linesMovedByState_ = 0;
    bool dtr_ = true;
    bool rts_ = true;
    bool break_ = false;
};

// Installs an open hook that hands out the device for its path for the lifetime of the guard (the
// device is shared: the port object closes and frees its own wrapper only).
class ScopedFakeSerialDevice {
public:
    explicit ScopedFakeSerialDevice(const std::string& path);
    // One device for each of the paths.
    explicit ScopedFakeSerialDevice(std::vector<std::string> paths);
    ~ScopedFakeSerialDevice();
    ScopedFakeSerialDevice(const ScopedFakeSerialDevice&) = delete;
    ScopedFakeSerialDevice& operator=(const ScopedFakeSerialDevice&) = delete;

    const std::string& Path() const { return path_; }
    // The device most recently opened (nullptr before the first open).
    FakeSerialDevice* Device() const { return device_; }
    // How often the path was opened.
    int Opens() const { return opens_; }
    // The same for one of the paths.
    FakeSerialDevice* Device(const std::string& path) const;
    int Opens(const std::string& path) const;
    // Every device opened so far, in the order of the opens.
    const std::vector<FakeSerialDevice*>& Devices() const { return all_; }

private:
    struct TOpened {
        FakeSerialDevice* device = nullptr;
        int opens = 0;
    };
    std::string path_;
    std::vector<std::string> paths_;
    std::vector<TOpened> opened_;  // by the index in paths_
    std::vector<FakeSerialDevice*> all_;
    FakeSerialDevice* device_ = nullptr;
    int opens_ = 0;
};

}  // namespace nemrix::platform
