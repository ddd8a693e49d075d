#pragma once
// USB controllers of the AN2131 kind (EZ-USB) that run no program of their own: such a controller
// presents its maker's default ids 0547:2131 and answers the vendor request A0 itself, whatever
// its processor does: A0 reads or writes the controller's memory at the request's value field
// (the address; index 0). Its register 0x7F92 holds the processor (1) or lets it run (0), so a
// program is loaded by holding the processor, writing the program into memory and releasing it.
//
// Controller n (counted from 0) is the n-th controller with those ids in bus order: by bus number,
// then by the chain of hub ports that leads to it.
//
// Linux: libusb. The user needs write access to the controller's node under /dev/bus/usb (a udev
// rule, see README.md). Tests install a FakeEzUsb with controllers in memory and a log of every
// request.
//
// GUI thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace nemrix::platform {

using EzUsbHandle = int32_t;
inline constexpr EzUsbHandle kNoEzUsbHandle = -1;

inline constexpr uint16_t kEzUsbVendorId = 0x0547;
inline constexpr uint16_t kEzUsbProductId = 0x2131;
inline constexpr uint8_t kEzUsbMemoryRequest = 0xA0;
inline constexpr uint16_t kEzUsbCpuControl = 0x7F92;

// What the choice of a controller needs to know of a device on the bus.
struct UsbDeviceId {
    uint8_t bus = 0;
    std::vector<uint8_t> ports;  // hub ports from the root to the device
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// The position in devices of controller n (0 = the first) with ids 0547:2131 in bus order; -1
// when there are not that many.
int ChooseEzUsbController(const std::vector<UsbDeviceId>& devices, int n);

class EzUsbService {
public:
    virtual ~EzUsbService() = default;
    // Opens controller n (0 = the first); kNoEzUsbHandle when there is none or it cannot be opened.
    virtual EzUsbHandle Open(int n) = 0;
    // Unknown handles: nothing.
    virtual void Close(EzUsbHandle handle) = 0;
    // length bytes of memory from address into buffer; false when the request failed.
    virtual bool ReadMemory(EzUsbHandle handle, uint16_t address, uint8_t* buffer, std::size_t length) = 0;
    // One byte into memory.
    virtual bool WriteMemory(EzUsbHandle handle, uint16_t address, uint8_t value) = 0;
    // A program image into memory from the start address.
    virtual bool Download(EzUsbHandle handle, uint16_t start, const uint8_t* data, std::size_t length) = 0;
};

// The service in force: the system's unless a test installed another.
EzUsbService& EzUsb();
// nullptr restores the system's. The caller keeps ownership.
void SetEzUsb(EzUsbService* service);

class ScopedEzUsb {
public:
    explicit ScopedEzUsb(EzUsbService& service) { SetEzUsb(&service); }
    ~ScopedEzUsb() { SetEzUsb(nullptr); }
    ScopedEzUsb(const ScopedEzUsb&) = delete;
    ScopedEzUsb& operator=(const ScopedEzUsb&) = delete;
};

// Controllers in memory for the tests.
class FakeEzUsb final : public EzUsbService {
public:
    enum class RequestKind { Open, Read, Write, Download, Close };
    struct Request {
        RequestKind kind = RequestKind::Open;
        int controller = 0;
        uint16_t address = 0;
        std::size_t length = 0;
        std::vector<uint8_t> data;  // what a write or download sent
    };
    struct Controller {
        std::array<uint8_t, 0x10000> memory{};
        bool failReads = false;
        bool failWrites = false;
        bool failDownloads = false;
        // Whether the processor is held (bit 0 of the control register).
        bool Held() const { return (memory[kEzUsbCpuControl] & 1) != 0; }
    };

    FakeEzUsb();

    // A controller on the bus; the first added is controller 0.
    Controller& AddController();
    Controller& ControllerAt(int n) { return controllers_.at(static_cast<std::size_t>(n)); }

    std::vector<Request> log;
    // The requests of one kind, in order.
    std::vector<Request> Requests(RequestKind kind) const;
    int OpenCount() const { return static_cast<int>(open_.size()); }

    EzUsbHandle Open(int n) override;
    void Close(EzUsbHandle handle) override;
    bool ReadMemory(EzUsbHandle handle, uint16_t address, uint8_t* buffer, std::size_t length) override;
    bool WriteMemory(EzUsbHandle handle, uint16_t address, uint8_t value) override;
    bool Download(EzUsbHandle handle, uint16_t start, const uint8_t* data, std::size_t length) override;

private:
    Controller* Find(EzUsbHandle handle, int& n);

    std::deque<Controller> controllers_;  // references stay valid as controllers are added
    std::map<EzUsbHandle, int> open_;
    EzUsbHandle next_ = 1;
};

}  // namespace nemrix::platform
