#pragma once
// The CompuLAB USB interface as its vendor's kernel driver presents it: a device opened by name
// ("\\.\CompuLABusb_0", "\\.\CompuLABusb_1", ...) and device-control calls that each send 4 bytes
// and answer 8. The interface knows two calls:
//
//   code 4 (select):   in 0x17, 0x34, group, 0    the group the next exchange answers with:
//                                                  0x80 inputs A, B, C; 0x00 DI0-DI3; 0x40 DI4-DI7
//   code 8 (exchange): in 6, outputs, 0, 0        writes the eight digital outputs (bit n = DOn);
//                      out r0 .. r7               r1 the digital inputs (bit n = DIn), four 10-bit
//                                                  readings of the selected group: 4 * r2 + (r4 & 0x0F),
//                                                  4 * r3 + (r4 >> 4), 4 * r5 + (r7 & 0x0F), 4 * r6 + (r7 >> 4)
//
// Linux has no driver for the interface and nothing answers to those names: the system's service
// opens nothing. Tests install a FakeCompulabUsb that plays the interface from the layout above
// and logs every call.
//
// GUI thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace nemrix::platform {

using CompulabHandle = int32_t;
inline constexpr CompulabHandle kNoCompulabHandle = -1;

inline constexpr uint32_t kCompulabSelectCode = 4;
inline constexpr uint32_t kCompulabExchangeCode = 8;

using CompulabInput = std::array<uint8_t, 4>;
using CompulabAnswer = std::array<uint8_t, 8>;

class CompulabUsbService {
public:
    virtual ~CompulabUsbService() = default;
    // Whether the maker's driver is there to open devices at all (the system's: never on Linux).
    virtual bool DriverPresent() const = 0;
    // Opens the device of that name; kNoCompulabHandle when nothing answers to it.
    virtual CompulabHandle Open(const std::string& deviceName) = 0;
    // One device-control call; false when the handle is unknown or the device refused the call
    // (the answer is then left as it was).
    virtual bool Control(CompulabHandle handle, uint32_t code, const CompulabInput& in, CompulabAnswer& out) = 0;
    // Unknown handles: nothing.
    virtual void Close(CompulabHandle handle) = 0;
};

// The service in force: the system's unless a test installed another.
CompulabUsbService& CompulabUsb();
// nullptr restores the system's. The caller keeps ownership.
void SetCompulabUsb(CompulabUsbService* service);

class ScopedCompulabUsb {
public:
    explicit ScopedCompulabUsb(CompulabUsbService& service) { SetCompulabUsb(&service); }
    ~ScopedCompulabUsb() { SetCompulabUsb(nullptr); }
    ScopedCompulabUsb(const ScopedCompulabUsb&) = delete;
    ScopedCompulabUsb& operator=(const ScopedCompulabUsb&) = delete;
};

// Interfaces in memory for the tests.
class FakeCompulabUsb final : public CompulabUsbService {
public:
    enum class CallKind { Open, Control, Close };
    struct Call {
        CallKind kind = CallKind::Open;
        std::string device;      // the device's name
        uint32_t code = 0;       // Control only
        CompulabInput input{};   // Control only
    };
    struct Device {
        uint8_t digitalInputs = 0;
        // The four 10-bit readings each group answers with, by group byte (0x80, 0x00, 0x40).
        std::map<uint8_t, std::array<uint16_t, 4>> readings;
        bool failExchanges = false;
        // Answers given as they stand, one per exchange, before the played ones.
        std::deque<CompulabAnswer> scripted;
        // What the interface holds: the selected group and the outputs last written.
        uint8_t group = 0x80;
        uint8_t outputs = 0;
    };

    // An interface answering to the name.
    Device& AddDevice(const std::string& deviceName);
    Device& DeviceNamed(const std::string& deviceName);

    std::vector<Call> log;
    int OpenCount() const { return static_cast<int>(open_.size()); }

    // The answer of an exchange: digital inputs and four readings packed as the interface packs them.
    static CompulabAnswer Pack(uint8_t digitalInputs, const std::array<uint16_t, 4>& readings);

    // Set to false, the interface plays a system without the maker's driver.
    bool driverPresent = true;

    bool DriverPresent() const override { return driverPresent; }
    CompulabHandle Open(const std::string& deviceName) override;
    bool Control(CompulabHandle handle, uint32_t code, const CompulabInput& in, CompulabAnswer& out) override;
    void Close(CompulabHandle handle) override;

private:
    std::map<std::string, Device> devices_;
    std::map<CompulabHandle, std::string> open_;
    CompulabHandle next_ = 1;
};

}  // namespace nemrix::platform
