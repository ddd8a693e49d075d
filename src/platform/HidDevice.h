#pragma once
// USB human-interface devices: listing the present devices and exchanging reports with an open one.
//
// The drivers think in handles: Open answers a small non-negative number, -1 when the path cannot
// be opened, and every other call takes that number. Reports keep one layout in both directions:
// byte 0 is the report ID, 0 for a device that does not number its reports.
//
// Linux: hidapi's hidraw backend, loaded at run time (a machine without it starts and lists no
// devices). hidraw leaves the ID byte out of the input reports of an unnumbered device, so a 0 is
// put in front; whether a device numbers its reports comes from its report descriptor, read from
// the hidraw node. Each open device has a reader thread that drains the node (whose own queue
// holds 64 reports) into a ring of kInputRing reports; Read takes from that ring without waiting,
// ReadTimeout waits for a report up to its time-out. Output and feature reports go out as given.
// The "description" of a device is the manufacturer string hidapi reports (empty when none).
//
// Tests install a FakeHid that plays devices from a table, queues the input reports the test
// gives and records every output and feature report.
//
// Thread safety: every call may come from any thread; calls on one handle are serialised.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nemrix::platform {

using HidHandle = int32_t;
inline constexpr HidHandle kNoHidHandle = -1;

struct HidDeviceEntry {
    std::string path;
    std::string description;  // UTF-8
};

struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

class HidService {
public:
    // Input reports kept per open device; older ones are dropped when the ring is full.
    static constexpr std::size_t kInputRing = 100;

    virtual ~HidService() = default;
    // The HID library is there and initialised.
    virtual bool Loaded() = 0;
    // The present devices in the system's order; empty when the library is not loaded.
    virtual std::vector<HidDeviceEntry> PresentDevices() = 0;
    // Opens a device for reading and writing; kNoHidHandle when that fails.
    virtual HidHandle Open(const std::string& path) = 0;
    // Unknown handles: nothing.
    virtual void Close(HidHandle handle) = 0;
    virtual bool GetAttributes(HidHandle handle, HidAttributes& attributes) = 0;
    // The product string (UTF-8), at most maxChars characters.
    virtual bool GetProductString(HidHandle handle, std::string& text, std::size_t maxChars) = 0;
    // One input report (ID byte first) into buffer, cut to size. Bytes copied; 0 when none is
    // waiting (no wait), -1 for an unknown handle or a failed device.
    virtual int Read(HidHandle handle, uint8_t* buffer, std::size_t size) = 0;
    // As Read, waiting up to timeoutMs for a report.
    virtual int ReadTimeout(HidHandle handle, uint8_t* buffer, std::size_t size, int timeoutMs) = 0;
    // Output report, ID byte first. Bytes sent or -1.
    virtual int Write(HidHandle handle, const uint8_t* data, std::size_t size) = 0;
    // Feature report, ID byte first. Bytes sent or -1.
    virtual int SendFeature(HidHandle handle, const uint8_t* data, std::size_t size) = 0;
    // Feature report whose ID is buffer[0]; bytes read (ID byte included) or -1.
    virtual int GetFeature(HidHandle handle, uint8_t* buffer, std::size_t size) = 0;
    // Drops every input report waiting. False for an unknown handle.
    virtual bool FlushInput(HidHandle handle) = 0;
};

// The service in force: the system's unless a test installed another.
HidService& Hid();
// nullptr restores the system's. The caller keeps ownership.
void SetHid(HidService* service);

class ScopedHid {
public:
    explicit ScopedHid(HidService& service) { SetHid(&service); }
    ~ScopedHid() { SetHid(nullptr); }
    ScopedHid(const ScopedHid&) = delete;
    ScopedHid& operator=(const ScopedHid&) = delete;
};

// Loads and initialises the system's HID library (at program start); whether it is usable.
bool LoadHidLibrary();
// Closes every device the system's service still has open and unloads the library.
void UnloadHidLibrary();
bool HidLibraryLoaded();

// True when a report descriptor declares report IDs (then every report starts with its ID).
bool DescriptorUsesReportIds(const std::vector<uint8_t>& descriptor);

// A table of devices for the tests.
class FakeHid final : public HidService {
public:
    struct Device {
        std::string path;
        std::string description;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        std::string product;
        bool openable = true;
        bool numbered = false;       // reports carry their own ID byte
        bool failWrites = false;     // output reports are refused
    };
    // What one device received.
    struct Traffic {
        std::vector<std::vector<uint8_t>> outputs;
        std::vector<std::vector<uint8_t>> features;
        int flushes = 0;
    };

    bool loaded = true;

    void AddDevice(Device device);
    Device& DeviceAt(const std::string& path);
    // Queues an input report as the device sends it: an unnumbered device's report without ID byte.
    void QueueInput(const std::string& path, std::vector<uint8_t> report);
    // The answer to GetFeature for the report ID in its byte 0.
    void SetFeatureAnswer(const std::string& path, std::vector<uint8_t> report);
    Traffic& TrafficOf(const std::string& path);
    // The handles open now, by path.
    int OpenCount(const std::string& path) const;
    int OpenCountAll() const;
    std::string PathOf(HidHandle handle) const;

    bool Loaded() override { return loaded; }
    std::vector<HidDeviceEntry> PresentDevices() override;
    HidHandle Open(const std::string& path) override;
    void Close(HidHandle handle) override;
    bool GetAttributes(HidHandle handle, HidAttributes& attributes) override;
    bool GetProductString(HidHandle handle, std::string& text, std::size_t maxChars) override;
    int Read(HidHandle handle, uint8_t* buffer, std::size_t size) override;
    int ReadTimeout(HidHandle handle, uint8_t* buffer, std::size_t size, int timeoutMs) override;
    int Write(HidHandle handle, const uint8_t* data, std::size_t size) override;
    int SendFeature(HidHandle handle, const uint8_t* data, std::size_t size) override;
    int GetFeature(HidHandle handle, uint8_t* buffer, std::size_t size) override;
    bool FlushInput(HidHandle handle) override;

private:
    struct Slot {
        Device device;
        Traffic traffic;
        std::deque<std::vector<uint8_t>> input;
        std::map<uint8_t, std::vector<uint8_t>> featureAnswers;
    };
    Slot* SlotOf(HidHandle handle);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::map<HidHandle, Slot*> open_;
    HidHandle nextHandle_ = 1;
};

}  // namespace nemrix::platform
