/*
 * Turns port grants into control calls on the platform's port device. SetPortAccess edits the
 * permission map through GetIopmByte and SetIopmByte, which both run through DeviceTransfer;
 * ActivateIopm is a separate call that SetPortAccess does not make. OpenDevice has to succeed
 * first, since a control call without it answers kDeviceNotOpen. The service calls change member
 * fields at most.
 */
#include "hardware/framework/DRV_NT40.h"

#include "platform/PortAccess.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

constexpr uint32_t kBuffered = 0;
constexpr uint32_t kAnyAccess = 0;

uint32_t Code(uint32_t function) { return CtlCode(platform::kPortDeviceType, function, kBuffered, kAnyAccess); }

// Stores the value low byte first on any host: word 1 fills bytes 4 to 7, so 0x0378 goes in as 78
// 03 00 00. The word must lie inside the block.
void PutWord(platform::ControlBlock& block, size_t word, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) block[word * 4 + i] = uint8_t(value >> (8 * i));
}

uint32_t GetWord(const platform::ControlBlock& block, size_t word) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= uint32_t(block[word * 4 + i]) << (8 * i);
    return value;
}

}  // namespace

TNT40::TNT40() : programFolder_(platform::ExecutableFolder()), driverName_("gwiopm") {}

uint32_t TNT40::OpenServiceManager() {
    serviceManager_ = true;
    return kOk;
}

uint32_t TNT40::CloseServiceManager() {
    serviceManager_ = false;
    return kOk;
}

uint32_t TNT40::InstallDriver() {
    // Only the bookkeeping: no driver file is ever installed as a service.
    driverFolder_ = programFolder_;
    driverName_ = "gwiopm";
    driverPath_ = driverFolder_ + driverName_ + ".sys";
    return kOk;
}

uint32_t TNT40::StartDriver() { return kOk; }
uint32_t TNT40::StopDriver() { return kOk; }

uint32_t TNT40::RemoveDriver() {
    StopDriver();
    return kOk;
}

uint32_t TNT40::OpenDevice() {
    platform::PortIoDevice& device = platform::GetPortIoDevice();
    // A second open closes the device before opening it again, and a failed open leaves device_ at
    // -1.
    if (device_ != -1) CloseDevice();
    const uint32_t result = device.Open();
    device_ = result == kOk ? 1 : -1;
    return result;
}

uint32_t TNT40::CloseDevice() {
    if (device_ != -1) platform::GetPortIoDevice().Close();
    device_ = -1;
    return kOk;
}

uint32_t TNT40::DeviceQuery(uint32_t function, uint32_t& value) {
    if (device_ == -1) return kDeviceNotOpen;
    platform::ControlBlock in{};
    platform::ControlBlock out{};
    const uint32_t result = platform::GetPortIoDevice().Control(Code(function), in, out);
    // Overwritten even when the call fails, unlike the byte in DeviceTransfer, so test the result
    // before using the value.
    value = GetWord(out, 0);
    return result;
}

uint32_t TNT40::DeviceTransfer(uint32_t function, uint16_t index, uint8_t& byte) {
    if (device_ == -1) return kDeviceNotOpen;
    platform::ControlBlock in{};
    platform::ControlBlock out{};
    PutWord(in, 0, index);
    PutWord(in, 1, byte);
    const uint32_t result = platform::GetPortIoDevice().Control(Code(function), in, out);
    if (result == kOk) byte = uint8_t(GetWord(out, 1));
    return result;
}

uint32_t TNT40::SetIopmByte(uint16_t index, uint8_t byte) {
    return DeviceTransfer(platform::kSetMapByteFunction, index, byte);
}

uint32_t TNT40::GetIopmByte(uint16_t index, uint8_t& byte) {
    return DeviceTransfer(platform::kGetMapByteFunction, index, byte);
}

uint32_t TNT40::ActivateIopm() {
    uint32_t value = 0;
    return DeviceQuery(platform::kActivateMapFunction, value);
}

uint32_t TNT40::SetPortAccess(uint32_t first, uint32_t last, bool grant) {
    if (last < first) return kOk;
    // One bit per port, a clear bit grants it; every map byte is read and written once.
    if (device_ == -1) return kDeviceNotOpen;
    // The limit also keeps port >> 3 at 0x1FFF or below, so the casts to uint16_t lose nothing.
    if (last > 0xFFFF) return platform::kPortInvalidParameter;  // beyond the I/O space
    uint8_t byte = 0;
    // Ports 0x3FE to 0x401 touch two map bytes: 0x7F is read at 0x3FE, has bits 6 and 7 changed
    // and is written at 0x3FF; 0x80 is read at 0x400, has bits 0 and 1 changed and is written at
    // 0x401.
    for (uint32_t port = first; port <= last; ++port) {
        const uint32_t bit = port & 7;
        if (port == first || bit == 0) {
            if (const uint32_t result = GetIopmByte(uint16_t(port >> 3), byte); result != kOk) return result;
        }
        if (grant) {
            byte &= uint8_t(~(1u << bit));
        } else {
            byte |= uint8_t(1u << bit);
        }
        if (port == last || bit == 7) {
            // An error ends the loop here, and map bytes written earlier keep their new bits.
            if (const uint32_t result = SetIopmByte(uint16_t(port >> 3), byte); result != kOk) return result;
        }
    }
    return kOk;
}

TNT40& NT40() {
    static auto* instance = new TNT40();  // alive until the program ends
    return *instance;
}

}  // namespace nemrix
